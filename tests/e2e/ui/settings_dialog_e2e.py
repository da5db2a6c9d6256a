"""End-to-end tests of the 运行设置 dialog under Wine, driven with real keys through the system menu.
What it stored is read back from the registry with `wine reg query`. Run by
`run_suite.sh settings_dialog`; prints "PASS name" or "FAIL name: why" per case."""
import os
import subprocess
import sys

from ulmora_driver import (run_cases, ARTIFACTS, Target, Ulmora, case, check, dialogs, forget_settings,
                           load_through_dialog, message_box, open_run_settings, pick, press_first_button, probe,
                           store_settings, stored_settings, wait_for, wait_gone, wait_quiet, wine, write_gbk, xdo)
from ulmora_driver import afterwards, arm, reg_add, reg_delete, writes_refused

REPO = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools"))

NAMES = ["StopAfterLines", "StopAfterMinutes", "KeyDelay", "KeyHold", "WaitWhileTyping", "AllWindows", "NoRepeat",
         "ReturnFocus"]
FIELDS = ["行后停止（0 表示不限）", "分钟后停止（0 表示不限）", "毫秒（0 表示一次送出）", "毫秒", "秒后再发送（0 表示不等）"]
CHECKS = ["发送到所有标题相同的窗口（多开）", "随机模式不连续重复同一行", "发送后回到原来的窗口"]


def read_dialog(dialog):
    """The dialog as the probe reads it: its controls, the focused one and the tab order."""
    info = probe("handle", dialog["hwnd"])
    check(info and info.get("found"), "the dialog could not be read")
    return info


def shown(info):
    """(the five edits' texts, the three boxes' ticks), in the dialog's order."""
    edits = [c["text"] for c in info["controls"] if c["class"].lower() == "edit"]
    ticks = [c["checked"] for c in info["controls"] if c["text"] in CHECKS]
    return edits, ticks


def focused(info):
    return next((c for c in info["controls"] if c["hwnd"] == info["focus"]), None)


def edit(info, n):
    return [c for c in info["controls"] if c["class"].lower() == "edit"][n]


def dwords():
    """The run settings stored now: name -> number, for those stored as REG_DWORD."""
    return {name: value for name, (kind, value) in stored_settings().items() if kind == "REG_DWORD" and name in NAMES}


def check_stored(expected, what):
    """The run settings stored now are `expected`; the message shows the very reading compared."""
    now = dwords()
    check(now == expected, f"{what}{now}")


def refused(dialog, problem, field):
    """After 确定 with a bad number: the message names the range; once it is closed with Enter, the
    dialog is still open with the focus in that field's edit and all its text selected."""
    box = message_box(problem, "Ulmora")
    check(box["front"], "the message is not in front")
    xdo("key", "Return")
    wait_gone(box, "the message to close")

    def focus_back():
        info = read_dialog(dialog)
        now = focused(info)
        return info if now and now["hwnd"] == edit(info, field)["hwnd"] else None

    info = wait_for("the focus back in the edit", focus_back)
    bad = edit(info, field)
    check(bad["sel"] == [0, len(bad["text"])], f"the edit holds {bad['text']!r} with {bad['sel']} selected")
    check(any(d["hwnd"] == dialog["hwnd"] and d["front"] for d in dialogs()), "the dialog is not in front")


@case("运行设置 opens with Alt+Space, T and shows the window's values: the stored ones it started with (with "
      "nothing stored, the wait 3 and the give-back ticked), not those stored while it runs; its fields in the "
      "given tab order")
def test_opens_with_stored_values():
    forget_settings()
    app = Ulmora()
    try:
        dialog = open_run_settings(app)
        check(shown(read_dialog(dialog)) == (["0", "0", "0", "0", "3"], [0, 0, 1]),
              f"with nothing stored the dialog shows {shown(read_dialog(dialog))}")
        xdo("key", "Escape")
        wait_gone(dialog)
        # Stored while the program runs: they are the defaults of the Ulmoras started later.
        store_settings({"StopAfterLines": 10, "StopAfterMinutes": 30, "KeyDelay": 0, "KeyHold": 20, "WaitWhileTyping": 7,
                        "AllWindows": 1, "NoRepeat": 0, "ReturnFocus": 0})
        dialog = open_run_settings(app)
        check(shown(read_dialog(dialog)) == (["0", "0", "0", "0", "3"], [0, 0, 1]),
              f"the running one's dialog shows {shown(read_dialog(dialog))}")
        xdo("key", "Escape")
        wait_gone(dialog)
        app.close()
        app = Ulmora()
        dialog = open_run_settings(app)
        info = read_dialog(dialog)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "run-settings.png")])
        check(shown(info) == (["10", "30", "0", "20", "7"], [1, 0, 0]), f"the dialog shows {shown(info)}")
        by_hwnd = {c["hwnd"]: c for c in info["controls"]}
        order = [(by_hwnd[h]["class"].lower(), by_hwnd[h]["id"]) for h in info["tab"]]
        check(order == [("edit", 201), ("edit", 202), ("edit", 203), ("edit", 204), ("edit", 205),
                        ("button", 206), ("button", 207), ("button", 208), ("button", 1), ("button", 2)], f"tab order {order}")
        check([by_hwnd[h]["text"] for h in info["tab"][5:]] == CHECKS + ["确定", "取消"], "the boxes and buttons")
        first = edit(info, 0)
        check(info["focus"] == first["hwnd"] and first["sel"] == [0, 2], f"focus {focused(info)}")
        # Each edit stands between the words of its sentence.
        for n, after in enumerate(FIELDS):
            label = next(c for c in info["controls"] if c["text"] == after)
            box = edit(info, n)
            check(box["rect"][0] + box["rect"][2] <= label["rect"][0] and abs(box["rect"][1] - label["rect"][1]) < 8,
                  f"{after!r} at {label['rect']}, its edit at {box['rect']}")
        xdo("key", "Escape")
        wait_gone(dialog)
    finally:
        app.close()
        forget_settings()


@case("a bad number is refused with its range, the focus back in its edit and nothing stored; good ones are "
      "stored as DWORDs; 取消 stores nothing")
def test_refuses_and_stores():
    forget_settings()
    before = {"StopAfterLines": 10, "StopAfterMinutes": 30, "KeyDelay": 0, "AllWindows": 1, "NoRepeat": 0}
    store_settings(before)
    with afterwards(forget_settings), Ulmora() as app:
        dialog = open_run_settings(app)
        # Typing replaces the selected text; Tab moves on and selects the next edit's text.
        xdo("type", "abc")
        xdo("key", "Tab", "Tab")
        xdo("type", "1001")
        wait_for("the typed values", lambda: shown(read_dialog(dialog))[0] == ["abc", "30", "1001", "0", "3"])
        xdo("key", "Return")
        refused(dialog, "请输入 0 到 1000000 之间的整数。", 0)
        check_stored(before, "stored after a refusal: ")

        xdo("type", " 5 ")
        xdo("key", "Return")
        refused(dialog, "请输入 0 到 1000 之间的整数。", 2)
        check_stored(before, "stored after a refusal: ")

        xdo("type", "30")
        xdo("key", "Tab")
        xdo("type", "201")
        wait_for("the typed hold", lambda: shown(read_dialog(dialog))[0][3] == "201")
        xdo("key", "Return")
        refused(dialog, "请输入 0 到 200 之间的整数。", 3)
        check_stored(before, "stored after a refusal: ")

        xdo("type", "25")
        xdo("key", "Tab")
        xdo("type", "61")
        wait_for("the typed wait", lambda: shown(read_dialog(dialog))[0][4] == "61")
        xdo("key", "Return")
        refused(dialog, "请输入 0 到 60 之间的整数。", 4)
        check_stored(before, "stored after a refusal: ")

        xdo("type", "0")
        xdo("key", "Tab", "space", "Tab", "space", "Tab", "space")  # unticks 多开, ticks 不连续重复, unticks 回到
        wait_for("the boxes changed", lambda: shown(read_dialog(dialog)) == ([" 5 ", "30", "30", "25", "0"], [0, 1, 0]))
        xdo("key", "Return")
        wait_gone(dialog)
        after = {"StopAfterLines": 5, "StopAfterMinutes": 30, "KeyDelay": 30, "KeyHold": 25, "WaitWhileTyping": 0, "AllWindows": 0,
                 "NoRepeat": 1, "ReturnFocus": 0}
        stored = stored_settings()
        check(all(stored.get(name, (None,))[0] == "REG_DWORD" for name in NAMES), f"stored {stored}")
        check_stored(after, "stored ")

        # Opened again it shows what is in force; 取消 (Esc) keeps it.
        dialog = open_run_settings(app)
        check(shown(read_dialog(dialog)) == (["5", "30", "30", "25", "0"], [0, 1, 0]), f"shows {shown(read_dialog(dialog))}")
        xdo("type", "7")
        wait_for("the typed value", lambda: shown(read_dialog(dialog))[0][0] == "7")
        xdo("key", "Escape")
        wait_gone(dialog)
        check_stored(after, "stored after 取消: ")


@case("a registry write that fails says so, and the new values hold for the rest of the run: "
      "the next sending stops after the lines set")
def test_failed_write():
    forget_settings()
    store_settings({"StopAfterLines": 10})
    target = Target("两行后停止", x=660, y=80)
    app = Ulmora()
    key = r"Software\Ulmora"
    try:
        dialog = open_run_settings(app)
        xdo("type", "2")
        wait_for("the typed value", lambda: shown(read_dialog(dialog))[0][0] == "2")
        with writes_refused(key):
            xdo("key", "Return")
            box = message_box("运行设置已更改，但无法保存：下次启动时仍是原来的设置。", "Ulmora")
        wait_gone(dialog)
        xdo("key", "Return")
        wait_gone(box, "the message to close")
        check_stored({"StopAfterLines": 10}, "stored ")
        dialog = open_run_settings(app)
        check(shown(read_dialog(dialog))[0][0] == "2", f"shows {shown(read_dialog(dialog))}")
        xdo("key", "Escape")
        wait_gone(dialog)

        lines = ["一", "二", "三", "四"]
        arm(app, target, "four.txt", lines, "0.4")
        app.click("Button", "自动喊话")
        wait_for("the box unticked by itself", lambda: app.checked("自动喊话") == 0, timeout=20)
        got = wait_quiet(app, target)
        check(got == lines[:2], f"the target received {got}")
    finally:
        app.close()
        target.close()
        forget_settings()


def set_dpi(value):
    if value:
        reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", value)
    else:
        reg_delete(r"HKCU\Control Panel\Desktop", "LogPixels")
    # The DPI is read when Wine starts: a new server picks the setting up.
    server = os.environ["E2E_WINESERVER"]
    subprocess.run([server, "-k"], check=False)
    subprocess.run([server, "-w"], check=False)


def dialog_and_window(name):
    """(the dialog's client size, the height of its first edit, the height of the window's interval
    box), with a screenshot of the screen."""
    with Ulmora() as app:
        interval = next(c for c in app.read["controls"] if c["class"].lower() == "edit")
        dialog = open_run_settings(app)
        info = read_dialog(dialog)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name)])
        xdo("key", "Escape")
        wait_gone(dialog)
        return info["client"][2:], edit(info, 0)["rect"][3], interval["rect"][3]


@case("at 144 dpi the dialog grows with the window's font, its edits about as tall as the interval box")
def test_dpi():
    forget_settings()
    size96, edit96, interval96 = dialog_and_window("run-settings-96dpi.png")
    set_dpi(144)
    try:
        size144, edit144, interval144 = dialog_and_window("run-settings-144dpi.png")
    finally:
        set_dpi(None)
    # Dialog units follow the font's average width and height, which grow a little faster than
    # the DPI at the larger size.
    for at96, at144 in zip(size96, size144):
        check(1.4 <= at144 / at96 <= 1.75, f"the dialog is {size96} at 96 dpi and {size144} at 144 dpi")
    check(interval96 <= edit96 <= interval96 * 1.2 and interval144 <= edit144 <= interval144 * 1.2,
          f"edits {edit96}/{edit144} px tall, the interval box {interval96}/{interval144} px")


@case("the guide's picture of the dialog is made by tools/screenshot.py and matches the dialog as it is now")
def test_readme_picture():
    import screenshot
    fresh = os.path.join(ARTIFACTS, "readme-run-settings.png")
    screenshot.run_settings_picture(fresh)
    problem = screenshot.differences(fresh, os.path.join(REPO, "docs", "run-settings.png"))
    check(problem is None, f"the dialog's picture: {problem}")


def main():
    cases = [test_opens_with_stored_values, test_refuses_and_stores, test_failed_write, test_dpi, test_readme_picture]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
