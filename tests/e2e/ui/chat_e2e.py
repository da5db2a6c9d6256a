"""The format of a message under Wine (发送格式): targets that behave like the boxes people shout
into. A game's chat opens on Enter, loses what comes within 100 ms of opening, sends and closes on
Enter and takes letters typed while it is closed as actions; a chat program sends on Ctrl+Enter and
makes a new line on Enter. With the right format every line arrives whole; without it each target
shows its fault. Then the 发送格式 dialog with real keys. Run by `run_suite.sh chat`; prints "PASS
name" or "FAIL name: why" per case."""
import os
import subprocess
import sys

from ulmora_driver import (run_cases, ARTIFACTS, PROBE, SETTINGS_KEY, Target, Ulmora, case, check, dialogs,
                           forget_settings, message_box, probe, reg_add, stop_sending, store_settings, stored_settings,
                           wait_dialog, wait_for, wait_gone, wine, xdo)
from ulmora_driver import (afterwards, arm, choose_from_system_menu, drag_magnifier_to, load_through_dialog,
                           press_first_button, write_gbk, writes_refused)
from background_e2e import edit_centre, stop as background_stop

LINES = ["大家好 hello", "second 第二句"]


def store_format(before=None, pause=None, after=None, delivery="TypeCharacters"):
    """Stores the format (and the delivery) the next Ulmora starts with; None leaves a value unstored."""
    forget_settings()
    reg_add(SETTINGS_KEY, "Delivery", "REG_SZ", delivery)
    for name, text in (("Before", before), ("After", after)):
        if text is not None:
            reg_add(SETTINGS_KEY, name, "REG_SZ", text)
    if pause is not None:
        store_settings({"BeforePause": pause})


def shout(target, name, until, what, background=False):
    """An Ulmora sends LINES to `target` until the target's log satisfies `until`; returns the
    lines the target logged once the sending has stopped and it has read every key. With 后台发送
    the box is picked by dragging onto it, and the sending stopped with a click."""
    with Ulmora() as app:
        if background:
            load_through_dialog(app, write_gbk(name, LINES))
            drag_magnifier_to(app, *edit_centre(target))
            press_first_button(message_box("获取成功,目标窗口是:" + target.title, "Ulmora"))
            app.set_interval("1")
        else:
            arm(app, target, name, LINES, "1")
        app.click("Button", "自动喊话")
        try:
            wait_for(what, lambda: until(target.lines()), timeout=30, step=0.05)
        except AssertionError:
            check(False, f"{target.title}: waited for {what}; the target logged {target.lines()}")
        if background:
            return background_stop(app, target)
        return stop_sending(app, target, cut_short=True)


def messages(got):
    """The messages the target sent, without what it logged besides."""
    return [line for line in got if not line.startswith(("ACTION:", "LOST:", "KEY", "PENDING:"))]


def whole_and_in_order(got):
    sent = messages(got)
    return len(sent) >= 2 and sent[:2] == LINES


# ---- a game's chat -----------------------------------------------------------------------------

@case("a game's chat that opens on Enter and loses what comes within 100 ms: with 每行之前按 {ENTER} and "
      "200 ms every line arrives whole in 逐字输入, 模拟按键 and 后台发送, nothing lost, no action taken")
def test_game_chat_with_its_format():
    for delivery in ("TypeCharacters", "SimulateKeys", "Background"):
        store_format("{ENTER}", 200, delivery=delivery)
        target = Target(f"游戏聊天 {delivery}", options=["--game-chat", "100"])
        with afterwards(target.close):
            got = shout(target, f"chat-{delivery}.txt", whole_and_in_order, "two whole messages",
                        background=delivery == "Background")
            extra = [line for line in got if line.startswith(("ACTION:", "LOST:"))]
            check(whole_and_in_order(got) and not extra, f"{delivery}: the game received {got}")


@case("the same game without the pause loses the start of every message (逐字输入 and 后台发送), and without "
      "每行之前按 it takes the letters of the lines as actions: the target shows each fault")
def test_game_chat_without_its_format():
    for delivery in ("TypeCharacters", "Background"):
        store_format("{ENTER}", 0, delivery=delivery)
        target = Target(f"游戏聊天 不等待 {delivery}", options=["--game-chat", "100"])
        with afterwards(target.close):
            got = shout(target, f"chat-no-pause-{delivery}.txt", lambda lines: any(l.startswith("LOST:") for l in lines),
                        "characters lost while the chat opened", background=delivery == "Background")
            check(not whole_and_in_order(got) and any(line.startswith("LOST:") for line in got),
                  f"{delivery} without the pause: the game received {got}")
    store_format()
    target = Target("游戏聊天 无格式", options=["--game-chat", "100"])
    with afterwards(target.close):
        got = shout(target, "chat-plain.txt", lambda lines: any(l.startswith("ACTION:") for l in lines),
                    "letters taken as actions")
        check(LINES[0] not in got and any(line.startswith("ACTION:") for line in got),
              f"without 每行之前按 the game received {got}")


@case("two games with one title and AllWindows: each chat opens with the Before keys and gets every line whole")
def test_game_chat_all_windows():
    store_format("{ENTER}", 200)
    store_settings({"AllWindows": 1, "StopAfterLines": 2})
    first = Target("游戏聊天 多开", x=660, y=60, options=["--game-chat", "100"])
    second = Target("游戏聊天 多开", x=660, y=300, options=["--game-chat", "100"])
    with afterwards(first.close), afterwards(second.close), Ulmora() as app:
        arm(app, first, "chat-windows.txt", LINES, "1")
        app.click("Button", "自动喊话")
        wait_for("the stop after two lines", lambda: app.checked("自动喊话") == 0, timeout=40, step=0.05)
        for target in (first, second):
            wait_for("the window to read its keys", lambda: target.drained() is not None, timeout=15)
            check(target.lines() == LINES, f"a window got {target.lines()}")


# ---- a chat program that sends with Ctrl+Enter -------------------------------------------------

@case("a chat program that sends on Ctrl+Enter: with 每行之后按 ^{ENTER} every line arrives whole in 逐字输入, "
      "模拟按键 and 粘贴; with the Enter of before, nothing is sent and the lines pile up as new lines in its box")
def test_ctrl_enter():
    for delivery in ("TypeCharacters", "SimulateKeys", "Paste"):
        store_format(after="^{ENTER}", delivery=delivery)
        target = Target(f"聊天 Ctrl+Enter {delivery}", options=["--ctrl-enter"])
        with afterwards(target.close):
            got = shout(target, f"ctrl-enter-{delivery}.txt", whole_and_in_order, "two whole messages")
            check(whole_and_in_order(got), f"{delivery}: the chat program received {got}")
            check(target.drained() == (len(got), False), f"text left in its box: {target.drained()}")
    store_format()
    target = Target("聊天 回车换行", options=["--ctrl-enter"])
    with afterwards(target.close):
        newline = "\u21b5"
        with Ulmora() as app:
            arm(app, target, "ctrl-enter-plain.txt", LINES, "1")
            app.click("Button", "自动喊话")
            wait_for("two lines in its box", lambda: (probe("handle", target.hwnd) or {}).get("controls") and
                     any(c["text"].count(newline) >= 2 for c in probe("handle", target.hwnd)["controls"]),
                     timeout=30, step=0.05)
            got = stop_sending(app, target, cut_short=True)
        check(messages(got) == [], f"with Enter after each line the chat program sent {got}")
        target.close()
        pending = [line for line in target.lines() if line.startswith("PENDING:")]
        check(pending and pending[0].startswith("PENDING:" + LINES[0] + newline + LINES[1] + newline),
              f"its box held {pending}")


# ---- the dialog ----------------------------------------------------------------------------------

def open_send_format(app):
    """Opens 发送格式 as a user does, with real keys: Alt+Space opens the system menu on Ulmora's
    window, F takes the item. Returns the dialog once it is in front with the focus in an edit."""
    choose_from_system_menu(app, "f")
    return wait_dialog(lambda d: d["title"] == "发送格式" and d["front"] and (d["focus"] or {}).get("class") == "Edit",
                       "发送格式 in front with the focus in an edit")


def read_dialog(dialog):
    info = probe("handle", dialog["hwnd"])
    check(info and info.get("found"), "the dialog could not be read")
    return info


def edits(info):
    return [c for c in info["controls"] if c["class"].lower() == "edit"]


def shown(dialog):
    return [c["text"] for c in edits(read_dialog(dialog))]


def format_stored():
    names = ("Before", "BeforePause", "After", "MaxLength")
    return {name: value for name, value in stored_settings().items() if name in names}


def refused(dialog, problem, field):
    """After 确定 with a wrong field: the message says what is wrong; once it is closed, the dialog is
    still open with the focus in that field's edit and its text selected."""
    box = message_box(problem, "Ulmora")
    xdo("key", "Return")
    wait_gone(box, "the message to close")

    def focus_back():
        info = read_dialog(dialog)
        edit = edits(info)[field]
        return edit if info["focus"] == edit["hwnd"] else None

    edit = wait_for("the focus back in the edit", focus_back)
    check(edit["sel"] == [0, len(edit["text"])], f"the edit holds {edit['text']!r} with {edit['sel']} selected")
    check(any(d["hwnd"] == dialog["hwnd"] and d["front"] for d in dialogs()), "the dialog is not in front")


@case("发送格式 opens with Alt+Space, F and shows the defaults; a bad number, {ENTR} and an open brace are "
      "refused with their messages, the focus back in their box and nothing stored; 取消 and Esc change "
      "nothing; 确定 stores the four values, texts as REG_SZ and numbers as REG_DWORD")
def test_dialog_with_real_keys():
    forget_settings()
    with afterwards(forget_settings), Ulmora() as app:
        dialog = open_send_format(app)
        check(shown(dialog) == ["", "0", "{ENTER}", "0"], f"with nothing stored the dialog shows {shown(dialog)}")
        info = read_dialog(dialog)
        by_hwnd = {c["hwnd"]: c for c in info["controls"]}
        order = [by_hwnd[h]["text"] if by_hwnd[h]["class"].lower() == "button" else by_hwnd[h]["id"] for h in info["tab"]]
        check(order == [501, 502, 503, 504, "确定", "取消"], f"tab order {order}")
        for label in ("每行之前按", "然后等待", "毫秒", "每行之后按", "每条最多", "个字（0 表示不限）"):
            check(any(c["text"] == label for c in info["controls"]), f"no label {label!r}")

        xdo("type", "{ENTR}")
        xdo("key", "Tab")
        xdo("type", "5001")
        wait_for("the typed values", lambda: shown(dialog)[:2] == ["{ENTR}", "5001"])
        xdo("key", "Return")
        refused(dialog, "“每行之前按”不是正确的按键写法。", 0)
        xdo("type", "{ENTER}")
        xdo("key", "Return")
        refused(dialog, "请输入 0 到 5000 之间的整数。", 1)
        xdo("type", "200")
        xdo("key", "Tab")
        xdo("type", "^{ENTER")
        wait_for("the open brace", lambda: shown(dialog)[2] == "^{ENTER")
        xdo("key", "Return")
        refused(dialog, "“每行之后按”不是正确的按键写法。", 2)
        xdo("type", "^{ENTER}")
        xdo("key", "Tab")
        xdo("type", "10001")
        wait_for("the typed length", lambda: shown(dialog)[3] == "10001")
        xdo("key", "Return")
        refused(dialog, "请输入 0 到 10000 之间的整数。", 3)
        check(format_stored() == {}, f"stored after the refusals: {format_stored()}")

        # 取消 with everything right stores nothing.
        xdo("type", "30")
        wait_for("every box right", lambda: shown(dialog) == ["{ENTER}", "200", "^{ENTER}", "30"])
        info = read_dialog(dialog)
        x, y, w, h = next(c for c in info["controls"] if c["text"] == "取消")["rect"]
        xdo("mousemove", info["client"][0] + x + w // 2, info["client"][1] + y + h // 2)
        xdo("click", 1)
        wait_gone(dialog)
        check(format_stored() == {}, f"stored after 取消: {format_stored()}")

        dialog = open_send_format(app)
        check(shown(dialog) == ["", "0", "{ENTER}", "0"], f"after 取消 the dialog shows {shown(dialog)}")
        xdo("type", "{ENTER}")
        xdo("key", "Tab")
        xdo("type", "200")
        xdo("key", "Tab")
        xdo("type", "^{ENTER}")
        xdo("key", "Tab")
        xdo("type", "30")
        wait_for("the typed format", lambda: shown(dialog) == ["{ENTER}", "200", "^{ENTER}", "30"])
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "send-format.png")])
        xdo("key", "Return")
        wait_gone(dialog)
        expected = {"Before": ("REG_SZ", "{ENTER}"), "BeforePause": ("REG_DWORD", 200),
                    "After": ("REG_SZ", "^{ENTER}"), "MaxLength": ("REG_DWORD", 30)}
        check(format_stored() == expected, f"stored {format_stored()}")

        # Opened again it shows what is in force; Esc keeps it.
        dialog = open_send_format(app)
        check(shown(dialog) == ["{ENTER}", "200", "^{ENTER}", "30"], f"shows {shown(dialog)}")
        xdo("type", "x")
        wait_for("the typed text", lambda: shown(dialog)[0] == "x")
        xdo("key", "Escape")
        wait_gone(dialog)
        check(format_stored() == expected, f"stored after Esc {format_stored()}")
        dialog = open_send_format(app)
        check(shown(dialog) == ["{ENTER}", "200", "^{ENTER}", "30"], f"after Esc shows {shown(dialog)}")
        xdo("key", "Escape")
        wait_gone(dialog)


@case("a format set in the dialog holds from the next tick of the box: the game's chat then gets every line whole")
def test_dialog_format_in_force():
    store_format()
    target = Target("游戏聊天 对话框", options=["--game-chat", "100"])
    with afterwards(target.close), afterwards(forget_settings), Ulmora() as app:
        arm(app, target, "chat-dialog.txt", LINES, "1")
        dialog = open_send_format(app)
        xdo("type", "{ENTER}")
        xdo("key", "Tab")
        xdo("type", "200")
        wait_for("the typed format", lambda: shown(dialog)[:2] == ["{ENTER}", "200"])
        xdo("key", "Return")
        wait_gone(dialog)
        app.click("Button", "自动喊话")
        wait_for("two whole messages", lambda: whole_and_in_order(target.lines()), timeout=30, step=0.05)
        got = stop_sending(app, target, cut_short=True)
        check(whole_and_in_order(got) and not any(l.startswith(("ACTION:", "LOST:")) for l in got),
              f"the game received {got}")


SEND_FORMAT_COMMAND = 0x0240  # 发送格式(&F)... in the system menu
IDC_FORMAT_BEFORE = 501


@case("a format changed while the sending runs holds from the next tick of the box: the lines of the run "
      "keep the format they started with, those after the box is ticked again have the new one")
def test_format_changed_while_sending():
    store_format()
    target = Target("聊天 发送中改格式")
    with afterwards(target.close), afterwards(forget_settings), Ulmora() as app:
        arm(app, target, "chat-while.txt", LINES, "1")
        app.click("Button", "自动喊话")
        wait_for("a first line", lambda: messages(target.lines()), timeout=15)
        # Set through the dialog's own controls, not typed: a tick may bring the target to the
        # front while the dialog is open.
        wine(PROBE, "syscommand", app.name, SEND_FORMAT_COMMAND)
        dialog = wait_dialog(lambda d: d["title"] == "发送格式", "the 发送格式 dialog")
        code, _ = wine(PROBE, "settext", dialog["hwnd"], IDC_FORMAT_BEFORE, "/s ")
        check(code == 0, "the 每行之前按 box could not be set")
        wine(PROBE, "press", dialog["hwnd"], 1)  # 确定
        wait_gone(dialog)
        changed_at = len(target.lines())
        wait_for("two lines after the change", lambda: len(messages(target.lines()[changed_at:])) >= 2, timeout=15)
        got = stop_sending(app, target, cut_short=True)
        check(got and all(not line.startswith("/s") for line in messages(got)),
              f"a line of the run took the new format: {got}")

        ticked_at = len(got)
        app.click("Button", "自动喊话")
        wait_for("two lines of the next run", lambda: len(messages(target.lines()[ticked_at:])) >= 2, timeout=15)
        again = messages(stop_sending(app, target, cut_short=True)[ticked_at:])
        check(again and all(line in ["/s " + l for l in LINES] for line in again),
              f"the next run sent {again}")


@case("a registry write that fails says so, and the format chosen holds in the window all the same")
def test_failed_write():
    forget_settings()
    key = r"Software\Ulmora"
    with afterwards(forget_settings), Ulmora() as app:
        dialog = open_send_format(app)
        xdo("type", "/y ")
        wait_for("the typed keys", lambda: shown(dialog)[0] == "/y ")
        with writes_refused(key):
            xdo("key", "Return")
            box = message_box("发送格式已更改，但无法保存：下次启动时仍是原来的格式。", "Ulmora")
        wait_gone(dialog)
        xdo("key", "Return")
        wait_gone(box, "the message to close")
        check(format_stored() == {}, f"stored {format_stored()}")
        dialog = open_send_format(app)
        check(shown(dialog)[0] == "/y ", f"shows {shown(dialog)}")
        xdo("key", "Escape")
        wait_gone(dialog)


def main():
    cases = [test_game_chat_with_its_format, test_game_chat_without_its_format, test_game_chat_all_windows,
             test_ctrl_enter,
             test_dialog_with_real_keys, test_dialog_format_in_force, test_format_changed_while_sending,
             test_failed_write]
    try:
        return run_cases(cases)
    finally:
        forget_settings()


if __name__ == "__main__":
    sys.exit(main())
