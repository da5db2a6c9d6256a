"""The target under Wine, through the real window: among two windows with one title the picked one
gets the lines, a title outside the code page (an emoji) is picked and found, also by 后台发送, a
title that changes while sending, and the 目标窗口 dialog opened and filled with real keys.
Run by `run_suite.sh target`; prints "PASS name" or "FAIL name: why" per case."""
import os
import subprocess
import sys

from background_e2e import edit_centre
from delivery_e2e import BACKGROUND, choose, forget_choice, stored_choice
from run_e2e import RunSettings, TIP, armed, lines_of, tip_text
from settings_dialog_e2e import set_dpi
from ulmora_driver import (run_cases, ARTIFACTS, AUTOMATIC_STOP_NOTICE, CAPTION, Target, Ulmora, balloons, case,
                           check, dialogs, drag_magnifier_to, load_through_dialog, message_box, pick, press_first_button, probe,
                           stop_sending, wait_dialog, wait_for, wait_gone, wait_quiet, wine, write_gbk, xdo)
from ulmora_driver import afterwards, arm
from ulmora_driver import PROBE

LINES = ["甲 one", "乙 two", "丙 three"]
TARGET_COMMAND = 0x0210  # the system-menu item 目标窗口(&W)...


def read(dialog):
    info = probe("handle", dialog["hwnd"])
    check(info and info.get("found"), "the dialog could not be read")
    return info


def by_id(info, control_id):
    return next(c for c in info["controls"] if c["id"] == control_id)


def open_target_dialog(app):
    """Opens 目标窗口 as a user does, with real keys: Alt+Space, then W. Returns the dialog once it
    is in front with the focus in its edit."""
    app.click("Static", "秒")  # brings the window to the front
    wait_for("Ulmora in front", lambda: app.refresh().get("foreground"))
    xdo("mousemove", 5, 5)  # the pointer out of the way of the menu and the dialog
    xdo("key", "alt+space")
    wait_for("the system menu", lambda: (probe("menuopen") or {}).get("open"), timeout=5)
    xdo("key", "w")
    return wait_dialog(lambda d: d["title"] == "目标窗口" and d["front"] and (d["focus"] or {}).get("class") == "Edit",
                       "目标窗口 in front with the focus in its edit")


@case("two windows with one title: the picked one gets every line though the other is above it; once it closes the other gets them")
def test_picked_look_alike():
    upper = Target("同名客户端", x=660, y=60)
    picked = Target("同名客户端", x=660, y=320)
    app = Ulmora()
    try:
        load_through_dialog(app, write_gbk("alike.txt", LINES))
        press_first_button(pick(app, picked))
        wine(PROBE, "raise", str(upper.hwnd))
        wait_for("the other window above the picked one", lambda: (upper.read() or {}).get("foreground"))
        app.set_interval("0.5")
        app.click("Button", "自动喊话")  # Ulmora comes up; the other window stays above the picked one
        wait_for("three lines in the picked window", lambda: len(picked.lines()) >= 3, timeout=20, step=0.05)
        check(upper.lines() == [], f"the other window received {upper.lines()}")

        picked.close()
        wait_for("two lines in the other window", lambda: len(upper.lines()) >= 2, timeout=20, step=0.05)
        got = stop_sending(app, upper)
        check(app.checked("自动喊话") == 0, "the sending did not stop")
        check(all(line in LINES for line in got + picked.lines()), f"lines {picked.lines()} then {got}")
    finally:
        app.close()
        upper.close()
        picked.close()


@case("a title outside the code page (an emoji) is picked exactly, shown so in the confirmation, and found by every tick")
def test_title_outside_code_page():
    RunSettings.forget()
    game = Target("🎮开黑群 - 微信", x=660, y=80)
    app = Ulmora()
    try:
        load_through_dialog(app, write_gbk("emoji.txt", LINES))
        box = pick(app, game)  # the confirmation names it exactly
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "target-emoji-confirmation.png")])
        press_first_button(box)
        app.set_interval("0.5")
        app.click("Button", "自动喊话")
        wait_for("two lines", lambda: len(game.lines()) >= 2, timeout=20, step=0.05)
        check(app.checked("自动喊话") == 1, "the sending stopped: the title was not found")
        got = stop_sending(app, game)
        check(got[:2] == LINES[:2], f"the target received {got}")
    finally:
        app.close()
        game.close()


@case("后台发送 with a title outside the code page: the confirmation names the window exactly and its box gets the lines")
def test_background_outside_code_page():
    RunSettings.forget()
    game = Target("🎮开黑群 - 微信", x=660, y=80)
    app = Ulmora()
    try:
        choose(app, BACKGROUND)
        wait_for("the choice stored", lambda: stored_choice() == "Background", timeout=5)
        load_through_dialog(app, write_gbk("emoji-background.txt", LINES))
        drag_magnifier_to(app, *edit_centre(game))
        # The confirmation names the window that holds the box, where the lines are posted.
        press_first_button(message_box("获取成功,目标窗口是:" + game.title, "Ulmora"))
        app.set_interval("0.5")
        app.click("Button", "自动喊话")
        wait_for("two lines", lambda: len(game.lines()) >= 2, timeout=20, step=0.05)
        check(app.checked("自动喊话") == 1, "the sending stopped: the window was not found")
        got = stop_sending(app, game)
        check(got[:2] == LINES[:2], f"the box received {got}")
    finally:
        app.close()
        game.close()
        forget_choice()


@case("TitleContains=1: the lines go on while the title changes and contains the text; a title without it stops the run")
def test_title_that_changes():
    with RunSettings(TitleContains=1):
        with Target("群聊 - Chat", x=660, y=80) as chat, Ulmora() as app:
            load_through_dialog(app, write_gbk("chat.txt", LINES))
            press_first_button(pick(app, chat))
            tip = tip_text(app)
            check(lines_of(tip) == [TIP, "目标窗口：群聊 - Chat（标题包含即可）"], f"tip {tip!r}")
            app.set_interval("0.5")
            app.click("Button", "自动喊话")
            wait_for("a line", lambda: len(chat.lines()) >= 1, timeout=20, step=0.05)
            wine(PROBE, "settitle", str(chat.hwnd), "(1) 群聊 - CHAT")  # ASCII letters in another case
            before = len(chat.lines())
            wait_for("two lines after the change", lambda: len(chat.lines()) >= before + 2, timeout=20, step=0.05)
            check(app.checked("自动喊话") == 1, "the sending stopped at the changed title")

            wine(PROBE, "settitle", str(chat.hwnd), "Chat")
            wait_for("the sending to stop by itself", lambda: app.checked("自动喊话") == 0, timeout=20)
            check([b["text"] for b in wait_for("the balloon", balloons)] == [AUTOMATIC_STOP_NOTICE], "the notice")
            wait_quiet(None, chat)


@case("without TitleContains a changed title stops the run")
def test_title_change_stops():
    RunSettings.forget()
    with Target("群聊 - Chat", x=660, y=80) as chat, Ulmora() as app:
        arm(app, chat, "chat.txt", LINES, "0.5")
        app.click("Button", "自动喊话")
        wait_for("a line", lambda: len(chat.lines()) >= 1, timeout=20, step=0.05)
        wine(PROBE, "settitle", str(chat.hwnd), "(1) 群聊 - Chat")
        wait_for("the sending to stop by itself", lambda: app.checked("自动喊话") == 0, timeout=20)
        wait_quiet(None, chat)


@case("stored while an Ulmora runs, TitleContains=1 leaves its next tick as it was (a title grown since the pick "
      "stops it) and holds in an Ulmora started after it (the lines go on)")
def test_title_contains_stored_late():
    RunSettings.forget()
    with Target("后来设置 包含", x=660, y=80) as target:
        app = armed(["一", "二", "三"], [target], "0.4")
        try:
            with RunSettings(TitleContains=1, StopAfterLines=2):
                wine(PROBE, "settitle", str(target.hwnd), "(1) 后来设置 包含")
                app.click("Button", "自动喊话")
                wait_for("the automatic stop", lambda: app.checked("自动喊话") == 0, timeout=30)
                check([b["text"] for b in wait_for("the balloon", lambda: balloons(app))] == [AUTOMATIC_STOP_NOTICE],
                      "the notice")
                got = wait_quiet(app, target)
            check(got == [], f"the target received {got}")
        finally:
            app.close()
        wine(PROBE, "settitle", str(target.hwnd), "后来设置 包含")
        with RunSettings(TitleContains=1, StopAfterLines=2):
            app = armed(["一", "二", "三"], [target], "0.4")
            try:
                wine(PROBE, "settitle", str(target.hwnd), "(1) 后来设置 包含")
                app.click("Button", "自动喊话")
                wait_for("the box ticked", lambda: app.checked("自动喊话") == 1, timeout=5)
                wait_for("the run's own stop", lambda: app.checked("自动喊话") == 0, timeout=30)
                got = wait_quiet(app, target)
            finally:
                app.close()
        check(got == ["一", "二"], f"the target received {got}")


@case("目标窗口 with real keys: its tab order, the list holds the target and not Ulmora, an empty title refused, a title typed in makes the target with no drag, TitleContains stored")
def test_dialog_with_keys():
    RunSettings.forget()
    with afterwards(RunSettings.forget), Target("Typed Target", x=660, y=80) as target, Ulmora() as app:
        tip = tip_text(app)
        check(lines_of(tip) == [TIP, "还没有选择目标窗口"], f"tip {tip!r}")
        load_through_dialog(app, write_gbk("typed.txt", LINES))
        dialog = open_target_dialog(app)
        info = read(dialog)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "target-dialog.png")])
        by_hwnd = {c["hwnd"]: c for c in info["controls"]}
        order = [(by_hwnd[h]["class"].lower(), by_hwnd[h]["id"]) for h in info["tab"]]
        check(order == [("edit", 301), ("listbox", 302), ("button", 303), ("button", 1), ("button", 2)],
              f"tab order {order}")
        check(by_id(info, 303)["text"] == "标题包含这些文字即可", "the box")
        rows = by_id(info, 302)["items"]
        check("Typed Target\te2e_target.exe" in rows, f"the list {rows}")
        check(not any(row.startswith(CAPTION) or row.startswith("目标窗口") for row in rows), f"Ulmora in the list {rows}")

        # Enter with nothing in the edit: refused, the dialog stays.
        xdo("key", "Return")
        box = message_box("请输入目标窗口的标题，或在列表里选一个窗口。", "Ulmora")
        xdo("key", "Return")
        wait_gone(box, "the message to close")
        check(any(d["hwnd"] == dialog["hwnd"] for d in dialogs()), "the dialog closed")

        # Down in the list selects a row: its title comes into the edit. Esc changes nothing.
        wait_for("the focus back in the edit", lambda: read(dialog)["focus"] == by_id(info, 301)["hwnd"])
        xdo("key", "Tab", "Down")
        first_title = rows[0].split("\t")[0]
        wait_for("the row's title in the edit", lambda: by_id(read(dialog), 301)["text"] == first_title)
        xdo("key", "Escape")
        wait_gone(dialog)
        check(lines_of(tip_text(app)) == [TIP, "还没有选择目标窗口"], "取消 changed the target")

        dialog = open_target_dialog(app)
        xdo("type", "Typed Target")
        xdo("key", "Tab", "Tab", "space")  # past the list to the box, ticked
        wait_for("the title typed and the box ticked", lambda: (
            by_id(read(dialog), 301)["text"] == "Typed Target" and by_id(read(dialog), 303)["checked"] == 1))
        xdo("key", "Return")
        wait_gone(dialog)
        check(wine("reg", "query", r"HKCU\Software\Ulmora", "/v", "TitleContains")[1].split()[-1] == "0x1",
              "TitleContains was not stored")
        check(lines_of(tip_text(app)) == [TIP, "目标窗口：Typed Target（标题包含即可）"], "the tip")

        app.set_interval("0.5")
        app.click("Button", "自动喊话")
        wait_for("two lines in the target", lambda: len(target.lines()) >= 2, timeout=20, step=0.05)

        # While sending the dialog does not open; the target stays.
        wine(PROBE, "syscommand", CAPTION, str(TARGET_COMMAND))
        press_first_button(message_box("请先停止自动喊话，再更改目标窗口。", "Ulmora"))
        check(not any(d["title"] == "目标窗口" for d in dialogs()), "the dialog opened while sending")
        count = len(target.lines())
        wait_for("a further line", lambda: len(target.lines()) > count, timeout=20, step=0.05)
        got = stop_sending(app, target)
        check(all(line in LINES for line in got), f"the target received {got}")


def dialog_size(name):
    with Ulmora() as app:
        dialog = open_target_dialog(app)
        info = read(dialog)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name)])
        xdo("key", "Escape")
        wait_gone(dialog)
        return info["client"][2:], by_id(info, 301)["rect"][3]


@case("at 144 dpi the dialog grows with the window's font as 运行设置 does")
def test_dpi():
    size96, edit96 = dialog_size("target-dialog-96dpi.png")
    set_dpi(144)
    try:
        size144, edit144 = dialog_size("target-dialog-144dpi.png")
    finally:
        set_dpi(None)
    for at96, at144 in zip(size96, size144):
        check(1.4 <= at144 / at96 <= 1.75, f"the dialog is {size96} at 96 dpi and {size144} at 144 dpi")
    check(1.4 <= edit144 / edit96 <= 1.75, f"its edit is {edit96} then {edit144} px tall")


def main():
    cases = [test_picked_look_alike, test_title_outside_code_page, test_background_outside_code_page,
             test_title_that_changes, test_title_change_stops, test_title_contains_stored_late,
             test_dialog_with_keys, test_dpi]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
