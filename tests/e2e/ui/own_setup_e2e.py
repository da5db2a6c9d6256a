"""Each Ulmora its own setup, with two Ulmoras at once under Wine: a 运行设置 change in one leaves the
other's run and its next run as they were and is what an Ulmora started afterwards begins with; a
方案 opened in one changes no other; Ctrl+S writes back to the 方案 the window came from without a
dialog; 最近的方案 in the system menu, chosen with real keys, shared by the Ulmoras, with a file
that is gone taken off. Run by `run_suite.sh own_setup`; prints "PASS name" or "FAIL name: why" per
case."""
import os
import subprocess
import sys

from ulmora_driver import write_scheme, read_text, reg_delete
from ulmora_driver import (run_cases, ARTIFACTS, PROBE, WORK, Target, Ulmora, case, check, dialogs, forget_settings,
                           load_through_dialog, message_box, open_run_settings, pick, press_first_button, probe,
                           stored_settings, tip_lines, wait_dialog, wait_for, wait_gone, wait_quiet, wine, winpath,
                           write_gbk, xdo)
from ulmora_driver import arm as driver_arm

TIP = "勾选后开始自动喊话；运行时按 F10 停止。"
RUN_NAMES = ("StopAfterLines", "StopAfterMinutes", "KeyDelay", "KeyHold", "WaitWhileTyping", "AllWindows", "NoRepeat",
             "ReturnFocus", "TitleContains", "Delivery")
LINES = ["第一行 one", "第二行 two", "第三行 three", "第四行 four"]


def stored_run_settings():
    return {name: value for name, (_, value) in stored_settings().items() if name in RUN_NAMES}


def recent():
    """最近的方案 as stored: a list of Windows paths (None when nothing is stored)."""
    return probe("multisz", r"Software\Ulmora", "RecentSchemes")


def forget_recent():
    reg_delete(r"HKCU\Software\Ulmora", "RecentSchemes")


def front(app):
    """Brings that Ulmora's window to the front with a click on a label clear of every control."""
    app.click("Static", "秒")
    wait_for("Ulmora in front", lambda: app.refresh().get("foreground"))


def system_menu(app, shot=None):
    """Opens the system menu of that Ulmora with Alt+Space; `shot` keeps a picture of it."""
    # Real keys go where X has its focus, which the other Ulmora's window can keep after a click
    # here (wine-notes): when Alt+Space opened no menu, the window is clicked again and it is
    # pressed once more.
    for attempt in range(2):
        front(app)
        xdo("mousemove", 5, 5)
        xdo("key", "alt+space")
        try:
            wait_for("the system menu", lambda: (probe("menuopen") or {}).get("open"), timeout=3)
            break
        except AssertionError:
            if attempt == 1:
                raise
    if shot:
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, shot)])


def choose_recent(app, number):
    """Opens the system menu and takes the recent 方案 with this number, as a user does."""
    system_menu(app)
    xdo("key", str(number))
    wait_for("the system menu to close", lambda: not (probe("menuopen") or {}).get("open"), timeout=5)


def shown_run_settings(app):
    """(the five edits, the three boxes) of that Ulmora's 运行设置 dialog, closed again with Esc."""
    dialog = open_run_settings(app)
    info = probe("handle", dialog["hwnd"])
    xdo("key", "Escape")
    wait_gone(dialog)
    edits = [c["text"] for c in info["controls"] if c["class"].lower() == "edit"]
    boxes = [c["checked"] for c in info["controls"] if c["class"].lower() == "button" and c["text"] not in ("确定", "取消")]
    return edits, boxes


def arm(app, target, name, interval):
    driver_arm(app, target, name, LINES, interval)


def tick(app):
    app.click("Button", "自动喊话")
    wait_for("the box ticked", lambda: app.checked("自动喊话") == 1, timeout=5)


def stop(app, target):
    """F10 as the person presses it; the target's lines once nothing is on its way to it."""
    if app.checked("自动喊话"):
        xdo("key", "F10")
    return wait_quiet(app, target)


def runs_on(app, target, count, timeout=20):
    """Waits until the target has `count` more lines than now, the box ticked all along."""
    start = len(target.lines())
    wait_for(f"{count} more lines at {target.title}", lambda: len(target.lines()) >= start + count or (
        app.checked("自动喊话") == 0 and "stopped"), timeout=timeout, step=0.05)
    check(app.checked("自动喊话") == 1, f"the run stopped after {len(target.lines()) - start} lines")


def two_ulmoras():
    """Two Ulmoras side by side: they open at the same place."""
    first = Ulmora()
    first.move(10, 10)
    second = Ulmora()
    second.move(10, 470)
    return first, second


@case("a 运行设置 change in one Ulmora leaves the other's run and its next run as they were; an Ulmora "
      "started afterwards begins with the values of the dialog")
def test_run_settings_change():
    forget_settings()
    ta = Target("甲 的目标", x=660, y=60)
    tb = Target("乙 的目标", x=660, y=470)
    a, b = two_ulmoras()
    c = None
    try:
        arm(a, ta, "a.txt", "0.4")
        arm(b, tb, "b.txt", "2")
        tick(b)
        # Right after one of B's lines the next is two seconds away; from the first key on, B holds
        # its lines back while the person types (the wait of 3 seconds), so no line of B meets the keys.
        # The first key is a Shift (it types nothing) at once, and another once A is in front, just
        # before the system menu: however long bringing A forward takes on a loaded machine, the
        # keys that follow come within the 3 seconds of the last.
        wait_for("a line of B", lambda: tb.lines(), timeout=10, step=0.05)
        wait_for("a fresh line of B", lambda: len(tb.lines()) > 1, timeout=10, step=0.02)
        xdo("key", "shift")
        front(a)
        xdo("key", "shift")
        dialog = open_run_settings(a)
        xdo("type", "2")
        xdo("key", "Tab", "Tab")
        xdo("type", "20")
        xdo("key", "Return")
        wait_gone(dialog)
        stored = stored_run_settings()
        check(stored.get("StopAfterLines") == 2 and stored.get("KeyDelay") == 20, f"stored: {stored}")
        check(tip_lines(a)[1:] == ["目标窗口：甲 的目标", "发送 2 行后停止；每个按键之间等待 20 毫秒。"], f"A's tip {tip_lines(a)}")

        # B's run goes on past two lines, and so does its next one.
        runs_on(b, tb, 3, timeout=30)
        stop(b, tb)
        b.set_interval("0.4")
        tick(b)
        runs_on(b, tb, 4)
        got = stop(b, tb)
        check(all(line in LINES for line in got), f"B's target received {got}")
        check(tip_lines(b)[1:] == ["目标窗口：乙 的目标"], f"B's tip {tip_lines(b)}")

        # A runs with its own: two lines and the stop.
        tick(a)
        wait_for("A's own stop", lambda: a.checked("自动喊话") == 0, timeout=20)
        got = wait_quiet(a, ta)
        check(got == LINES[:2], f"A's target received {got}")

        c = Ulmora()
        check(shown_run_settings(c) == (["2", "0", "20", "0", "3"], [0, 0, 1]), f"C's dialog {shown_run_settings(c)}")
    finally:
        for app in (a, b, c):
            if app:
                app.close()
        ta.close()
        tb.close()
        forget_settings()


@case("a 方案 opened in one Ulmora changes no other and stores nothing: the other's next run is as it was")
def test_scheme_opened_in_other():
    forget_settings()
    ta = Target("甲 方案之外", x=660, y=60)
    tb = Target("乙 方案之内", x=660, y=470)
    a = Ulmora()
    a.move(10, 10)
    b = None
    try:
        arm(a, ta, "a.txt", "0.4")
        path = write_scheme("乙 方案.ulmora", [("Target", tb.title), ("Interval", "0.4"), ("Delivery", "Paste"),
                                             ("StopAfterLines", "1"), ("WaitWhileTyping", "0"), ("ReturnFocus", "0")],
                            LINES)
        b = Ulmora(winpath(path))
        b.move(10, 470)
        wait_for("the 方案's lines in B", lambda: b.items() == LINES or None)
        check(stored_run_settings() == {}, f"stored: {stored_run_settings()}")
        check(tip_lines(b)[1:] == ["目标窗口：乙 方案之内", "方案：乙 方案.ulmora",
                                   "发送方式：粘贴；发送 1 行后停止；有人打字时不等待；发送后不回到原来的窗口。"],
              f"B's tip {tip_lines(b)}")

        tick(a)
        runs_on(a, ta, 3)
        got = stop(a, ta)
        check(got[:3] == LINES[:3], f"A's target received {got}")
        check(tip_lines(a)[1:] == ["目标窗口：甲 方案之外"], f"A's tip {tip_lines(a)}")

        tick(b)
        wait_for("B's own stop", lambda: b.checked("自动喊话") == 0, timeout=20)
        check(wait_quiet(b, tb) == LINES[:1], f"B's target received {tb.lines()}")
    finally:
        a.close()
        if b:
            b.close()
        ta.close()
        tb.close()
        forget_settings()


def save_dialog():
    return wait_dialog(lambda d: d["title"] == "保存方案" and d["front"] and (d["focus"] or {}).get("class", "").lower() == "edit",
                       "the save dialog, in front with the focus in its name box")


def paste_path(dialog, path):
    """Puts a path (Chinese too, which xdotool cannot type) into the dialog's name box and presses Enter."""
    wine(PROBE, "setclip", path)
    xdo("key", "ctrl+a", "ctrl+v")
    wait_for("the path in the name box", lambda: any(
        d["hwnd"] == dialog["hwnd"] and (d["focus"] or {}).get("text") == path for d in dialogs()))
    xdo("key", "Return")


@case("Ctrl+S after an open writes back to that 方案 without a dialog; 另存方案 (Ctrl+Shift+S) asks; "
      "最近的方案 with real keys, shared by the Ulmoras, a gone file taken off")
def test_scheme_file_and_recent():
    forget_settings()
    forget_recent()
    folder = os.path.join(WORK, "最近 方案")
    first = write_scheme(os.path.join(folder, "甲.ulmora"), [("Interval", "5")], ["甲 的行"])
    second = write_scheme(os.path.join(folder, "乙.ulmora"), [("Interval", "6")], ["乙 的行"])
    third = os.path.join(folder, "丙.ulmora")
    a = Ulmora()
    a.move(10, 10)
    b = None
    try:
        system_menu(a, "recent-none.png")  # "（没有最近的方案）", grayed
        xdo("key", "Escape")
        wait_for("the system menu to close", lambda: not (probe("menuopen") or {}).get("open"), timeout=5)
        check(recent() in (None, []), f"recent: {recent()}")

        b = Ulmora(winpath(first))  # another Ulmora opens 甲
        b.move(10, 470)
        wait_for("甲 in B", lambda: b.items() == ["甲 的行"] or None)
        wait_for("甲 on the list", lambda: recent() == [winpath(first)])

        choose_recent(a, 1)  # in A, the entry B added
        wait_for("甲 in A", lambda: a.items() == ["甲 的行"] or None)
        check(a.text1() == "5" and tip_lines(a)[1:] == ["还没有选择目标窗口", "方案：甲.ulmora"],
              f"A: {a.text1()!r}, tip {tip_lines(a)}")

        # Ctrl+S writes straight back to 甲, replacing it whole.
        a.set_interval("2.5")
        front(a)
        xdo("key", "ctrl+s")
        wait_for("甲 written back", lambda: "Interval=2.5\r\n" in read_text(first))
        check(not [d for d in dialogs() if d["title"] in ("保存方案", "Ulmora")], f"dialogs: {dialogs()}")
        check(read_text(first).endswith("[Lines]\r\n甲 的行\r\n"), f"甲 holds {read_text(first)!r}")

        # Ctrl+Shift+S asks, and the window then comes from the new file.
        xdo("key", "ctrl+shift+s")
        paste_path(save_dialog(), winpath(third))
        wait_for("丙 saved", lambda: os.path.exists(third))
        check(recent() == [winpath(third), winpath(first)], f"recent: {recent()}")
        a.set_interval("3")
        front(a)
        xdo("key", "ctrl+s")
        wait_for("丙 written back", lambda: "Interval=3\r\n" in read_text(third))
        check("Interval=2.5\r\n" in read_text(first), f"甲 holds {read_text(first)!r}")

        choose_recent(b, 1)  # B, started before A saved 丙, sees the list as it is now
        wait_for("丙 in B", lambda: b.text1() == "3" or None)
        check(recent() == [winpath(third), winpath(first)], f"recent: {recent()}")

        # 乙 opened by Ctrl+O goes on top; then its file goes away.
        front(a)
        xdo("key", "ctrl+o")
        dialog = wait_dialog(lambda d: d["title"] == "打开方案" and d["front"], "the open dialog")
        paste_path(dialog, winpath(second))
        wait_for("乙 in A", lambda: a.items() == ["乙 的行"] or None)
        check(recent() == [winpath(second), winpath(third), winpath(first)], f"recent: {recent()}")
        system_menu(a, "recent-three.png")
        xdo("key", "Escape")
        os.remove(second)
        choose_recent(a, 1)
        box = message_box(f"无法打开方案“{winpath(second)}”：文件不存在", "Ulmora")
        press_first_button(box)
        check(a.items() == ["乙 的行"], f"A holds {a.items()}")
        check(recent() == [winpath(third), winpath(first)], f"recent: {recent()}")

        # While sending an entry is refused as Ctrl+O is.
        tick(a)  # no target: the first tick, 6 s away, would stop it
        choose_recent(a, 2)
        press_first_button(message_box("请先停止自动喊话，再打开方案。", "Ulmora"))
        check(a.items() == ["乙 的行"], f"A holds {a.items()}")
        a.click("Button", "自动喊话")
        wait_for("the box unticked", lambda: a.checked("自动喊话") == 0)
    finally:
        a.close()
        if b:
            b.close()
        forget_settings()


def main():
    forget_settings()
    try:
        return run_cases([test_run_settings_change, test_scheme_opened_in_other, test_scheme_file_and_recent])
    finally:
        forget_settings()


if __name__ == "__main__":
    sys.exit(main())
