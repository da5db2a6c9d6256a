"""方案 files and the command line through the real Ulmora.exe under Wine: a 方案 named on the command
line restores the window exactly, /start sends without a click (and nothing without a picked title),
saving through the system menu with real keys writes the format, Ctrl+S writes back to it and a new
Ulmora opens it to the same state, a bad file and an open while sending change nothing, a content
file named on the command line loads, and a dropped 方案 opens. Run by `run_suite.sh scheme`; prints "PASS name" or
"FAIL name: why" per case.
"""
import os
import subprocess
import sys
import time

from content_e2e import DropSource
from ulmora_driver import write_scheme
from ulmora_driver import (run_cases, ARTIFACTS, PROBE, WORK, Target, Ulmora, case, check, dialogs,
                           forget_settings, load_through_dialog, message_box, pick, press_first_button, probe,
                           stop_sending, tip_lines, wait_dialog, wait_for, wait_gone, wine, winpath, write_gbk, xdo)
from ulmora_driver import arm
from ulmora_driver import stored_settings as driver_stored_settings

APP_TITLE = "Ulmora"
MODES = ("顺序模式", "随机模式", "单句模式")


def stored_settings():
    """The settings under HKCU\\Software\\Ulmora: names to text (REG_SZ) or int (REG_DWORD). The list of
    recent 方案 kept beside them is no setting."""
    return {name: value for name, (_, value) in driver_stored_settings().items() if name != "RecentSchemes"}


def mode_of(app):
    checked = [m for m in MODES if app.checked(m) == 1]
    check(len(checked) == 1, f"modes selected: {checked}")
    return checked[0]


def state_of(app):
    return app.items(), app.text1(), mode_of(app)


def no_message_boxes():
    return [d for d in dialogs() if d["title"] in (APP_TITLE, "提示")]


def front(app):
    """Brings Ulmora's window to the front with a click on a label, clear of every control."""
    app.click("Static", "秒")
    wait_for("Ulmora in front", lambda: app.refresh().get("foreground"))


def open_through_dialog(app, path):
    """Ctrl+O in the window and the path typed into the open dialog."""
    front(app)
    xdo("key", "ctrl+o")
    dialog = wait_dialog(lambda d: d["title"] == "打开方案" and d["front"] and (d["focus"] or {}).get("class", "").lower() == "edit",
                         "the open dialog, in front with the focus in its name box")
    type_path(dialog, path)
    return dialog


def type_path(dialog, path):
    xdo("type", "--delay", "15", path)
    wait_for("the path in the name box", lambda: any(
        d["hwnd"] == dialog["hwnd"] and (d["focus"] or {}).get("text") == path for d in dialogs()))
    xdo("key", "Return")


def start_sending(app):
    app.click("Button", "自动喊话")
    wait_for("the box to be ticked", lambda: app.checked("自动喊话") == 1)


# ---- cases ------------------------------------------------------------------------------------

TRICKY = ["第一行 你好", "  前面有空格", "", "[Lines]", "Target=不是键", "末尾有空格  ", "表情 😀 结束"]


@case("a 方案 on the command line restores list, Text1 and mode exactly, its settings hold in the window and are not stored, ticking sends line 1")
def test_command_line_scheme():
    forget_settings()
    target = Target("方案 目标窗口")
    path = write_scheme("方案 目录/喊话 方案.ulmora", [
        ("Target", target.title), ("Interval", " 0.4 "), ("Mode", "Single"), ("Delivery", "SimulateKeys"),
        ("StopAfterLines", "0"), ("StopAfterMinutes", "600"), ("KeyDelay", "0"), ("AllWindows", "0"),
        ("NoRepeat", "1"), ("Next", "3"), ("Colour", "未知的键")], TRICKY)
    app = Ulmora(winpath(path))
    try:
        wait_for("the 方案's lines", lambda: app.items() == TRICKY or None)
        check(state_of(app) == (TRICKY, " 0.4 ", "单句模式"), f"the window holds {state_of(app)}")
        check(not no_message_boxes(), f"a message came up: {no_message_boxes()}")
        check(stored_settings() == {}, f"stored: {stored_settings()}")
        tip = tip_lines(app)
        check(tip[1:] == ["目标窗口：方案 目标窗口", "方案：喊话 方案.ulmora",
                          "发送方式：模拟按键；运行 600 分钟后停止；随机模式不连续重复同一行。"], f"tip {tip}")
        app.interval = 0.4
        start_sending(app)
        wait_for("a line at the target", lambda: target.lines() or None, timeout=15)
        got = stop_sending(app, target)
        check(got and all(line == TRICKY[0] for line in got), f"the target received {got}")
    finally:
        app.close()
        target.close()
        forget_settings()


@case("/start with a 方案 sends from its Next line with no click; without a picked title nothing is typed")
def test_start_switch():
    target = Target("开始 目标窗口")
    lines = ["一号", "二号", "三号"]
    path = write_scheme("开始.ulmora", [("Target", target.title), ("Interval", "0.4"), ("Next", "2")], lines,
                        mark=False, end="\n")
    with Ulmora(winpath(path), "/start") as app:
        wait_for("two lines at the target", lambda: len(target.lines()) >= 2 or None, timeout=20)
        got = stop_sending(app, target)
        check(got[:2] == ["二号", "三号"], f"the target received {got}")

    # The same 方案 without its Target: the box is ticked, the first tick stops, nothing is typed.
    before = len(target.lines())
    untargeted = write_scheme("无目标.ulmora", [("Interval", "0.4")], lines)
    app = Ulmora("/START", winpath(untargeted))
    try:
        wait_for("the automatic stop", lambda: app.checked("自动喊话") == 0 and app.items() == lines, timeout=15)
        check(len(target.lines()) == before, f"the target received {target.lines()[before:]}")
    finally:
        app.close()
        target.close()
        forget_settings()


def saved_bytes(interval):
    return ("\ufeff[Ulmora]\r\nTarget=保存 目标窗口\r\nInterval=" + interval +
            "\r\nMode=Random\r\nDelivery=TypeCharacters\r\n"
            "StopAfterLines=0\r\nStopAfterMinutes=0\r\nKeyDelay=0\r\nKeyHold=0\r\nWaitWhileTyping=3\r\nAllWindows=0\r\nNoRepeat=0\r\n"
            "ReturnFocus=1\r\nTitleContains=0\r\nBefore=\r\nBeforePause=0\r\nAfter={ENTER}\r\nMaxLength=0\r\nStartAt=\r\nStopAt=\r\nDaily=0\r\nNext=1\r\n"
            "[Lines]\r\n甲 行\r\n  乙 行\r\n丙 行\r\n").encode("utf-8")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def save_dialog(name_box=None):
    """The save dialog once it is in front with the focus in its name box, showing one of the texts
    `name_box` (the dialog may show a path it was given as the name alone, in its folder)."""
    return wait_dialog(lambda d: d["title"] == "保存方案" and d["front"] and (d["focus"] or {}).get("class", "").lower() == "edit"
                       and (name_box is None or d["focus"]["text"] in name_box),
                       "the save dialog, in front with the focus in its name box")


@case("saving through the system menu with real keys writes the format; then Ctrl+S replaces it whole without a dialog, "
      "Ctrl+Shift+S asks (replacing after a question, or a Chinese name); a new Ulmora opens it to the same state")
def test_save_and_reopen():
    forget_settings()
    target = Target("保存 目标窗口")
    lines = ["甲 行", "  乙 行", "丙 行"]
    app = Ulmora()
    folder = os.path.join(WORK, "saved schemes")
    saved = os.path.join(folder, "my scheme")  # typed: xdotool types ASCII only
    chinese = os.path.join(WORK, "中文 存档", "我的 方案.ulmora")
    os.makedirs(folder, exist_ok=True)
    os.makedirs(os.path.dirname(chinese), exist_ok=True)
    try:
        arm(app, target, "save content.txt", lines, "0.4")
        app.click("Button", "随机模式")
        wait_for("随机模式 selected", lambda: app.checked("随机模式") == 1)
        front(app)
        xdo("key", "alt+space")
        wait_for("the system menu", lambda: (probe("menuopen") or {}).get("open"), timeout=5)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "scheme-system-menu.png")])
        xdo("key", "v")
        dialog = save_dialog()
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "scheme-save-dialog.png")])
        type_path(dialog, winpath(saved))  # no extension: the dialog adds .ulmora
        wait_gone(dialog, "the save dialog to close")
        path = saved + ".ulmora"
        wait_for("the saved file", lambda: os.path.exists(path))
        check(not no_message_boxes(), f"a message came up: {no_message_boxes()}")
        check(read_bytes(path) == saved_bytes("0.4"), f"the file holds {read_bytes(path)!r}")

        # The window now comes from that file: Ctrl+S replaces it whole, with no dialog.
        app.set_interval("0.45")
        front(app)
        xdo("key", "ctrl+s")
        wait_for("the replaced file", lambda: read_bytes(path) == saved_bytes("0.45"))
        check(not [d for d in dialogs() if d["title"] in ("保存方案", APP_TITLE)], f"dialogs: {dialogs()}")

        # 另存方案 (Ctrl+Shift+S) asks, offering the name saved last; saving over it asks first.
        app.set_interval("0.5")
        front(app)
        xdo("key", "ctrl+shift+s")
        dialog = save_dialog((winpath(path), os.path.basename(path)))
        xdo("key", "Return")
        prompt = wait_dialog(lambda d: d["hwnd"] != dialog["hwnd"] and any(b["id"] == 6 for b in d["buttons"]),
                             "the question whether to replace the file")
        wine(PROBE, "press", str(prompt["hwnd"]), "6")
        wait_gone(dialog, "the save dialog to close")
        wait_for("the replaced file", lambda: read_bytes(path) == saved_bytes("0.5"))
        check(not [n for n in os.listdir(folder) if n != "my scheme.ulmora"], f"left in the folder: {os.listdir(folder)}")

        # A Chinese folder and name, pasted into the name box.
        front(app)
        xdo("key", "ctrl+shift+s")
        dialog = save_dialog()
        wine(PROBE, "setclip", winpath(chinese))
        xdo("key", "ctrl+a", "ctrl+v")
        wait_for("the Chinese path in the name box", lambda: any(
            d["hwnd"] == dialog["hwnd"] and (d["focus"] or {}).get("text") == winpath(chinese) for d in dialogs()))
        xdo("key", "Return")
        wait_gone(dialog, "the save dialog to close")
        wait_for("the file under its Chinese name", lambda: os.path.exists(chinese))
        check(read_bytes(chinese) == saved_bytes("0.5"), f"the file holds {read_bytes(chinese)!r}")
        before = state_of(app)
    finally:
        app.close()

    app = Ulmora(winpath(chinese))
    try:
        wait_for("the saved lines", lambda: app.items() == lines or None)
        check(state_of(app) == before == (lines, "0.5", "随机模式"), f"reopened: {state_of(app)}, saved: {before}")
        app.interval = 0.5
        start_sending(app)
        wait_for("a line at the target", lambda: target.lines() or None, timeout=15)
        got = stop_sending(app, target)
        check(got and all(line in lines for line in got), f"the target received {got}")
    finally:
        app.close()
        target.close()
        forget_settings()


@case("a title outside the code page (an emoji) is saved exactly in the 方案, and a new Ulmora that opens it finds that window")
def test_title_outside_code_page():
    forget_settings()
    target = Target("🎮开黑群 - 微信")
    lines = ["甲 行", "乙 行"]
    path = os.path.join(WORK, "emoji scheme.ulmora")
    if os.path.exists(path):
        os.remove(path)
    app = Ulmora()
    try:
        load_through_dialog(app, write_gbk("emoji content.txt", lines))
        press_first_button(pick(app, target))
        app.set_interval("0.5")
        front(app)
        xdo("key", "ctrl+shift+s")
        dialog = save_dialog()
        type_path(dialog, winpath(path))
        wait_gone(dialog, "the save dialog to close")
        wait_for("the saved file", lambda: os.path.exists(path))
        saved = read_bytes(path).decode("utf-8-sig")
        check("\r\nTarget=🎮开黑群 - 微信\r\n" in saved, f"the file holds {saved!r}")
    finally:
        app.close()

    app = Ulmora(winpath(path))
    try:
        wait_for("the saved lines", lambda: app.items() == lines or None)
        app.interval = 0.5
        start_sending(app)
        wait_for("two lines at the target", lambda: len(target.lines()) >= 2 or None, timeout=15)
        check(app.checked("自动喊话") == 1, "the sending stopped: the title was not found")
        got = stop_sending(app, target)
        check(got and got[0] == lines[0], f"the target received {got}")
    finally:
        app.close()
        target.close()
        forget_settings()


@case("a bad file and an open while sending (Ctrl+O or a drop) change nothing")
def test_refusals():
    forget_settings()
    target = Target("拒绝 目标窗口")
    lines = ["好的一行", "第二行"]
    good = write_scheme("好的.ulmora", [("Target", target.title), ("Interval", "300"), ("Mode", "Sequential")], lines)
    other = write_scheme("另一个.ulmora", [("Interval", "1"), ("Mode", "Random")], ["别的行"])
    bad = write_gbk("bad scheme.ulmora", ["不是方案", "[Ulmora]"])  # typed into the dialog
    app = Ulmora(winpath(good))
    source = None
    try:
        wait_for("the 方案's lines", lambda: app.items() == lines or None)
        state = state_of(app)

        dialog = open_through_dialog(app, winpath(bad))
        box = message_box(f"无法打开方案“{winpath(bad)}”：不是 Ulmora 方案文件", APP_TITLE)
        wait_gone(dialog, "the open dialog to close")
        check(state_of(app) == state, f"after the bad file: {state_of(app)}")
        press_first_button(box)

        start_sending(app)  # the first tick is five minutes away
        front(app)
        xdo("key", "ctrl+o")
        box = message_box("请先停止自动喊话，再打开方案。", APP_TITLE)
        check(not [d for d in dialogs() if d["title"] == "打开方案"], "the open dialog came up while sending")
        press_first_button(box)

        source = DropSource([other])
        listbox = next(c for c in app.refresh()["controls"] if c["class"].lower() == "listbox")
        result = source.drop_on(*app.screen_point(listbox))
        check(result.startswith("drop hr=0x40100"), f"the drag ended with {result}")
        box = message_box("请先停止自动喊话，再打开方案。", APP_TITLE)
        press_first_button(box)
        check(state_of(app) == state and app.checked("自动喊话") == 1, f"after the refusals: {state_of(app)}")
        app.click("Button", "自动喊话")
        wait_for("the box to be unticked", lambda: app.checked("自动喊话") == 0)
        check(target.lines() == [], f"the target received {target.lines()}")
    finally:
        if source:
            source.close()
        app.close()
        target.close()
        forget_settings()


@case("Ulmora.exe 内容.txt loads the lines, the path taken from the folder it starts in")
def test_content_on_command_line():
    folder = os.path.join(WORK, "命令行 目录")
    os.makedirs(folder, exist_ok=True)
    lines = ["命令行 第一行", "第二行", ""]
    write_gbk(os.path.join("命令行 目录", "内容.txt"), lines)
    with Ulmora("内容.txt", "/unknown", "缺少.txt", cwd=folder) as app:
        box = message_box(f"无法读取文件“{winpath(os.path.join(folder, '缺少.txt'))}”：文件不存在", APP_TITLE)
        check(app.items() == lines, f"List1 holds {app.items()}")
        press_first_button(box)
        check(state_of(app) == (lines, "5", "顺序模式"), f"the window holds {state_of(app)}")


@case("a dropped 方案 opens; a content file dropped with it is appended")
def test_drop_scheme():
    forget_settings()
    lines = ["拖进来的 方案", "第二行"]
    path = write_scheme("拖放 目录/拖放.ulmora", [("Interval", "7.5"), ("Mode", "Random")], lines)
    content = write_gbk("拖放 目录/之后.txt", ["内容文件的行"])
    app = Ulmora()
    source = DropSource([path, content])
    try:
        load_through_dialog(app, write_gbk("before drop.txt", ["原来的行"]))  # typed: ASCII
        listbox = next(c for c in app.refresh()["controls"] if c["class"].lower() == "listbox")
        result = source.drop_on(*app.screen_point(listbox))
        check(result.startswith("drop hr=0x40100"), f"the drag ended with {result}")
        expected = lines + ["内容文件的行"]
        wait_for("the dropped files", lambda: app.items() == expected or None)
        check(state_of(app) == (expected, "7.5", "随机模式"), f"the window holds {state_of(app)}")
        check(not no_message_boxes(), f"a message came up: {no_message_boxes()}")
    finally:
        source.close()
        app.close()
        forget_settings()


def temporary_folder():
    """The user's temporary folder in the Wine prefix: (Windows path, Linux path)."""
    _, out = wine("cmd", "/c", "echo", "%TEMP%")
    windows = out.strip().rstrip("\\")
    check(windows[1:3] == ":\\", f"TEMP is {windows!r}")
    drive = os.path.join(os.environ["WINEPREFIX"], "dosdevices", windows[0].lower() + ":")
    return windows, os.path.join(drive, *windows[3:].split("\\"))


@case("a restart 方案 in the temporary folder is opened with /start and deleted once read; the same name elsewhere is kept")
def test_restart_scheme_removed():
    forget_settings()
    target = Target("重启 目标窗口")
    name = "Ulmora-restart-77-5.ulmora"
    windows_temp, linux_temp = temporary_folder()
    os.makedirs(linux_temp, exist_ok=True)
    values = [("Target", target.title), ("Interval", "0.4")]
    lines = ["重新启动后的行"]
    temporary = write_scheme(os.path.join(linux_temp, name), values, lines)  # an absolute path stays as it is
    with Ulmora("/start", windows_temp + "\\" + name) as app:
        wait_for("a line at the target", lambda: target.lines() or None, timeout=20)
        got = stop_sending(app, target)
        check(got[0] == lines[0], f"the target received {got}")
        wait_for("the restart 方案 to be deleted", lambda: not os.path.exists(temporary))
    kept = write_scheme(os.path.join("别处", name), values, lines)
    app = Ulmora(winpath(kept))
    try:
        wait_for("the lines", lambda: app.items() == lines or None)
        check(os.path.exists(kept), "a 方案 outside the temporary folder was deleted")
    finally:
        app.close()
        target.close()
        forget_settings()


def main():
    forget_settings()
    cases = [test_command_line_scheme, test_start_switch, test_save_and_reopen, test_title_outside_code_page, test_refusals,
             test_content_on_command_line, test_drop_scheme, test_restart_scheme_removed]
    try:
        return run_cases(cases)
    finally:
        forget_settings()


if __name__ == "__main__":
    sys.exit(main())
