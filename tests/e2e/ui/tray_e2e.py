"""Ulmora.exe out of the way under Wine. With no X system tray, Wine shows a small window of its own
(class __winex11_standalone_tray) holding one window per icon; a mouse message posted to an icon's
window reaches its owner as the icon's callback, as a click on it would. The icon's picture is read
from the screen (the sending mark is green). The hotkey is pressed with real keys (xdotool); Wine's
server turns a held combination into WM_HOTKEY for its holder whatever window has the keyboard.
Run by `run_suite.sh tray`; prints "PASS name" or "FAIL name: why" per case."""
import os
import subprocess
import sys

from ulmora_driver import (run_cases, start, ARTIFACTS, PROBE, ULMORA, WORK, Target, Ulmora, case, check, dialogs, forget_settings,
                           message_box, popups, press_first_button, probe, store_settings, stored_settings,
                           wait_dialog, wait_for, wait_gone, wine, winpath, xdo)
from ulmora_driver import afterwards

LINES = ["托盘 一", "托盘 二"]
VK_DOWN, VK_RETURN = 0x28, 0x0D
SC_MINIMIZE = 0xF020
HOTKEY_COMMAND = 0x0220  # 热键(&K)... in the system menu
IDC_HOTKEY, HKM_GETHOTKEY = 401, 0x0402


def write_scheme(name, target, interval="0.5", lines=LINES):
    path = os.path.join(WORK, name)
    text = "\r\n".join(["[Ulmora]", f"Target={target.title}", f"Interval={interval}", "Mode=Sequential",
                        "[Lines]"] + lines) + "\r\n"
    with open(path, "wb") as f:
        f.write(b"\xef\xbb\xbf" + text.encode("utf-8"))
    return path


def ulmoras():
    return probe("ulmoras") or []


def the_ulmora():
    found = ulmoras()
    check(len(found) == 1, f"{len(found)} Ulmora windows")
    return found[0]


def icons():
    return probe("tray") or []


def the_icon():
    return wait_for("Ulmora's icon in the tray", lambda: icons()[0] if len(icons()) == 1 else None)


def sending_mark():
    # The stopped picture has no green at all; the mark leaves a few pixels even at 16 x 16.
    return the_icon()["green"] > 4


def lines(target):
    # A hotkey's F10 release reaches the window in front; the target logs it beside the lines.
    return [line for line in target.lines() if not line.startswith("KEYUP:")]


def more_lines(target, count, timeout=15):
    return wait_for(f"line {count + 1} at {target.title}", lambda: len(lines(target)) > count and len(lines(target)),
                    timeout=timeout, step=0.05)


def screenshot(name):
    """The whole display, for a look at the tray window, the menu and the dialog."""
    subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name)], check=False)


def menu_choose(downs, shot=None):
    """Opens the icon's menu with a right click and takes its item `downs` steps down."""
    wine(PROBE, "trayclick", the_icon()["hwnd"], "right")
    wait_for("the icon's menu", lambda: (probe("menuopen") or {}).get("open"), timeout=5)
    if shot:
        screenshot(shot)
    for _ in range(downs):
        wine(PROBE, "menukey", VK_DOWN)
    wine(PROBE, "menukey", VK_RETURN)
    wait_for("the menu to close", lambda: not (probe("menuopen") or {}).get("open"), timeout=5)


def ticked():
    return the_ulmora()["ticked"]


def press(keys):
    """A real key combination: Wine's server hands a held one to its holder, whatever window has the focus."""
    xdo("key", keys)


@case("the icon is there from the start; a click on it brings back a minimized window; with MinimizeToTray a "
      "minimized window hides while the lines go on, and the icon shows the sending and brings it back")
def test_icon_and_putting_away():
    forget_settings()
    with (afterwards(forget_settings),
          Target("托盘 放好", x=660, y=400) as target,
          Ulmora(winpath(write_scheme("放好.ulmora", target))) as app):
        check(not sending_mark(), "the stopped icon carries the sending mark")
        hwnd = app.read["hwnd"]
        wine(PROBE, "minimize", hwnd)
        wait_for("the window minimized", lambda: the_ulmora()["iconic"], timeout=5)
        wine(PROBE, "trayclick", the_icon()["hwnd"], "left")
        wait_for("the window restored", lambda: not the_ulmora()["iconic"] and the_ulmora()["visible"], timeout=5)

        store_settings({"MinimizeToTray": 1})
        app.click("Button", "自动喊话")
        count = more_lines(target, 0)
        wait_for("the sending mark on the icon", sending_mark, timeout=5)
        wine(PROBE, "syscommand", app.read["caption"], SC_MINIMIZE)
        wait_for("the window hidden", lambda: not the_ulmora()["visible"], timeout=5)
        count = more_lines(target, more_lines(target, count))  # two more lines while hidden
        check(lines(target) == [LINES[n % 2] for n in range(len(lines(target)))], f"the target got {lines(target)}")
        wine(PROBE, "trayclick", the_icon()["hwnd"], "left")
        wait_for("the window back", lambda: the_ulmora()["visible"] and not the_ulmora()["iconic"], timeout=5)
        check(ticked() == 1, "the sending stopped while the window was hidden")


@case("the icon's menu starts and stops as the box does, shows the window and ends the program")
def test_menu():
    forget_settings()
    with Target("托盘 菜单", x=660, y=400) as target, Ulmora(winpath(write_scheme("菜单.ulmora", target))) as app:
        menu_choose(1)  # 开始喊话
        wait_for("the box ticked", lambda: ticked() == 1, timeout=5)
        more_lines(target, 0)
        menu_choose(1, "tray-menu.png")  # 停止喊话
        wait_for("the box unticked", lambda: ticked() == 0, timeout=5)
        # The picture is not read here: the menu opens over the icon, and Wine's tray window does not
        # always paint that corner again when the menu has gone.
        wine(PROBE, "minimize", app.read["hwnd"])
        wait_for("the window minimized", lambda: the_ulmora()["iconic"], timeout=5)
        menu_choose(3)  # 显示窗口
        wait_for("the window restored", lambda: not the_ulmora()["iconic"], timeout=5)
        menu_choose(5)  # 退出
        app.process.wait(timeout=10)
        wait_for("the icon gone", lambda: not icons(), timeout=5)


@case("/tray /start 方案: no window shows, the lines go out, the icon carries the sending mark")
def test_tray_start():
    forget_settings()
    target = Target("托盘 计划", x=660, y=400)
    process = start(ULMORA, "/tray", "/start", winpath(write_scheme("计划.ulmora", target)))
    try:
        wait_for("the Ulmora window", lambda: ulmoras(), timeout=20)
        wait_for("自动喊话 ticked by /start", lambda: ticked() == 1, timeout=10)
        more_lines(target, more_lines(target, 0))
        check(not the_ulmora()["visible"], "the window showed")
        check(sending_mark(), "the icon shows no sending")
        menu_choose(1)  # 停止喊话
        wait_for("the box unticked", lambda: ticked() == 0, timeout=5)
        check(not the_ulmora()["visible"], "the window showed")
    finally:
        if process.poll() is None:
            wine(PROBE, "closehwnd", the_ulmora()["hwnd"])
            process.wait(timeout=10)
        target.close()


def close_by_handle(app, hwnd):
    wine(PROBE, "closehwnd", hwnd)
    app.process.wait(timeout=10)


@case("the hotkey Ctrl+F10 with real keys starts and stops two Ulmoras at once, once each press; when the "
      "Ulmora that holds it ends, the other takes it over")
def test_hotkey_two_and_hand_over():
    forget_settings()
    first = Target("热键 甲", x=660, y=60)
    second = Target("热键 乙", x=660, y=560)
    apps = [Ulmora(winpath(write_scheme("甲.ulmora", first, "0.6")))]
    holder = ulmoras()[0]["hwnd"]  # the first one takes the key
    apps.append(Ulmora(winpath(write_scheme("乙.ulmora", second, "0.6"))))
    try:
        wait_for("two Ulmoras", lambda: len(ulmoras()) == 2)
        press("ctrl+F10")
        wait_for("both ticked", lambda: [u["ticked"] for u in ulmoras()] == [1, 1], timeout=5)
        more_lines(first, 0)
        more_lines(second, 0)
        press("ctrl+F10")  # F10 reaches a sending Ulmora's stop key first: one stop for all
        wait_for("both unticked", lambda: [u["ticked"] for u in ulmoras()] == [0, 0], timeout=5)
        # Not stopped and started again: a line of each target comes from before the press only.
        counts = len(lines(first)), len(lines(second))
        for target in (first, second):
            wait_for(f"{target.title} quiet", lambda: target.quiet() is not None, timeout=10)
        check([u["ticked"] for u in ulmoras()] == [0, 0], "a press started the sending again")

        close_by_handle(apps[0], holder)
        wait_for("one Ulmora left", lambda: len(ulmoras()) == 1, timeout=10)
        count = len(lines(second))
        press("ctrl+F10")
        wait_for("the other one started by the key it took over", lambda: ticked() == 1, timeout=5)
        more_lines(second, count)
        press("ctrl+F10")
        wait_for("it stopped", lambda: ticked() == 0, timeout=5)
        check(len(lines(first)) == counts[0], f"{first.title} got lines after the stop")
    finally:
        for app in apps:
            app.close()
        first.close()
        second.close()


@case("a hotkey held by another program: said beside 自动喊话 at the start; the dialog refuses it and stays "
      "open, takes a free one, which then starts and stops the sending")
def test_hotkey_taken():
    forget_settings()
    held = os.path.join(WORK, "held.txt")
    holder = subprocess.Popen([os.environ["E2E_WINE"], PROBE, "holdhotkey", "2", str(0x79), winpath(held)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    target = Target("热键 占用", x=660, y=400)
    app = None
    try:
        wait_for("the other program holding Ctrl+F10", lambda: os.path.exists(held) and open(held).read().strip())
        check(open(held).read().strip() == "held", "the helper could not hold Ctrl+F10")
        app = Ulmora(winpath(write_scheme("占用.ulmora", target)))
        notice = "开始/停止热键 Ctrl+F10 已被其他程序占用，可以在系统菜单的“热键”里换一个。"
        wait_for("the notice beside 自动喊话", lambda: any(p["text"] == notice for p in popups()), timeout=5)

        wine(PROBE, "syscommand", app.read["caption"], HOTKEY_COMMAND)
        dialog = wait_dialog(lambda d: d["title"] == "开始/停止热键" and d["front"], "the hotkey dialog")
        wine(PROBE, "press", dialog["hwnd"], 1)  # 确定 with Ctrl+F10, held by the other program
        press_first_button(message_box("这个热键已被其他程序占用，请换一个。", "Ulmora"))
        wait_for("the dialog still open, in front, the focus in its hotkey control", lambda: any(
            d["hwnd"] == dialog["hwnd"] and d["front"] and (d["focus"] or {}).get("class") == "msctls_hotkey32"
            for d in dialogs()), timeout=5)
        press("ctrl+F9")
        wait_for("Ctrl+F9 in the control", lambda: (probe("dlgsend", dialog["hwnd"], IDC_HOTKEY, HKM_GETHOTKEY) or {})
                 .get("answer") == 0x278, timeout=5)
        screenshot("hotkey-dialog.png")
        wine(PROBE, "press", dialog["hwnd"], 1)
        wait_gone(dialog)
        check(stored_settings().get("Hotkey") == ("REG_DWORD", 0x278), f"stored {stored_settings().get('Hotkey')}")
        press("ctrl+F9")
        wait_for("the sending started by Ctrl+F9", lambda: ticked() == 1, timeout=5)
        more_lines(target, 0)
        press("ctrl+F9")
        wait_for("the sending stopped by Ctrl+F9", lambda: ticked() == 0, timeout=5)
    finally:
        if app:
            app.close()
        holder.kill()
        holder.wait()
        target.close()
        forget_settings()


def main():
    return run_cases([test_icon_and_putting_away, test_menu, test_tray_start, test_hotkey_two_and_hand_over,
                      test_hotkey_taken])


if __name__ == "__main__":
    sys.exit(main())
