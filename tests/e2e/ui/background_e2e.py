"""End-to-end tests of 后台发送 under Wine: lines posted as window messages to the box picked by
dragging the magnifier onto it, with the target covered or minimised. Run by `run_suite.sh background`;
prints "PASS name" or "FAIL name: why" per case."""
import os
import re
import statistics
import subprocess
import sys
import time

from delivery_e2e import BACKGROUND, TYPE_CHARACTERS, choose, forget_choice, stored_choice
from ulmora_driver import (run_cases, ARTIFACTS, WORK, Target, Ulmora, balloons, case, check, drag_magnifier_to,
                           load_through_dialog, message_box, pick, press_first_button, stop_sending, wait_for,
                           wait_quiet, wine, winpath, write_bytes, xdo, PROBE)
from ulmora_driver import keyboard_to as driver_keyboard_to

LINES = ["出售屠龙刀 100W 带价私聊", "WTS sword x1 {(}8888{)}", "全角，标点！ 😀 emoji", "abc{BS}d{HOME}Go ~"]
# As the box logs them: {(} and {)} are the parentheses; named keys edit the line; the ~ at the end
# is an Enter of its own, which submits the line there and then, so the line's own Enter submits an
# empty line after it.
ARRIVED = ["出售屠龙刀 100W 带价私聊", "WTS sword x1 (8888)", "全角，标点！ 😀 emoji", "Go abd", ""]
HAND_TYPED = "typed by hand 42"
INTERVAL = 0.3


def activations(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="ascii") as f:
        return f.read().split()


def edit_centre(target):
    """The screen point in the middle of the target's chat box (its first edit)."""
    info = wait_for("the target's window", target.read)
    edit = next(c for c in info["controls"] if c["class"].lower() == "edit")
    x, y, w, h = edit["rect"]
    return info["client"][0] + x + w // 2, info["client"][1] + y + h // 2


def decoy_text(target):
    info = target.read() or {}
    return [c["text"] for c in info.get("controls", []) if c["class"].lower() == "edit"][1:]


def keyboard_to(window):
    """Clicks the window's title bar, waits until it is in front and gives it the X keyboard focus."""
    driver_keyboard_to(window, click_title_bar=True)


def arm(app, target, name):
    """后台发送 chosen in the system menu, the lines loaded, the box picked by dragging onto it."""
    choose(app, BACKGROUND)
    wait_for("the choice stored", lambda: stored_choice() == "Background", timeout=5)
    load_through_dialog(app, write_bytes(name, ("\ufeff" + "\r\n".join(LINES) + "\r\n").encode("utf-8")))
    drag_magnifier_to(app, *edit_centre(target))
    # The confirmation names the window that holds the box, where the lines are posted.
    press_first_button(message_box("获取成功,目标窗口是:" + target.title, "Ulmora"))
    app.set_interval(str(INTERVAL))


def expected_prefix(got):
    """The lines the sequential mode posts, round after round, as many as arrived."""
    rounds = ARRIVED * (len(got) // len(ARRIVED) + 1)
    return rounds[:len(got)]


def tick_gaps(times):
    """The time between one tick's lines and the next tick's, from the Enters the target logged: a
    tick's lines come within a tenth of a second (the ~ line makes two)."""
    starts = []
    for enter in sorted(t[1] for t in times):
        if not starts or enter - last > 0.1:
            starts.append(enter)
        last = enter
    return [b - a for a, b in zip(starts, starts[1:])]


def stop(app, target):
    """Unticks 自动喊话 with a click (no key: the window in front would get it) and returns the
    target's lines once it has read everything posted to it."""
    app.click("Button", "自动喊话")
    wait_for("自动喊话 unticked", lambda: app.checked("自动喊话") == 0, timeout=10)
    wait_for("the target to read every message", lambda: target.quiet() is not None, timeout=15)
    return target.lines()


@case("后台发送 into a covered target's box: lines whole and in order, the target never in front, the person's keys stay in the window in front")
def test_covered():
    forget_choice()
    seen = os.path.join(WORK, "covered.activations")
    target = Target("后台目标", x=640, y=80, options=["--decoy", "--activations", winpath(seen)])
    front = None
    app = Ulmora()
    try:
        arm(app, target, "covered.txt")
        # Another program opens over the target, where the person works all along.
        front = Target("前台窗口", x=640, y=80)
        before = len(activations(seen))
        app.click("Button", "自动喊话")
        keyboard_to(front)
        wait_for("two lines", lambda: len(target.lines()) >= 2, timeout=10, step=0.05)
        xdo("type", "--delay", "30", HAND_TYPED)
        xdo("key", "Return")
        wait_for("the hand-typed line in the window in front", lambda: front.lines(), timeout=10)

        def more_lines():
            check((front.read() or {}).get("foreground"), "the window in front lost the front while lines were posted")
            return len(target.lines()) >= 2 * len(ARRIVED)
        wait_for("two rounds of lines", more_lines, timeout=30, step=0.05)
        got = stop(app, target)
        check(got == expected_prefix(got), f"the target logged {got}")
        # Each tick posts its line: a line is over once the target has read it, long before the
        # next tick (the sequential mode's empty tick after each round is one gap of two intervals).
        gaps = tick_gaps(target.times())
        check(len(gaps) >= 6 and statistics.median(gaps) <= 1.5 * INTERVAL,
              f"the ticks' lines came {[round(g, 2) for g in gaps]} s apart at an interval of {INTERVAL} s")
        check(front.lines() == [HAND_TYPED], f"the window in front logged {front.lines()}")
        check(activations(seen)[before:] == [], f"the target came to the front: {activations(seen)[before:]}")
        check(decoy_text(target) == [""], f"the other box got {decoy_text(target)}")
    finally:
        app.close()
        target.close()
        if front:
            front.close()
        forget_choice()


@case("后台发送 into a minimised target: lines whole and in order, the target stays minimised")
def test_minimised():
    forget_choice()
    seen = os.path.join(WORK, "minimised.activations")
    target = Target("最小化目标", x=640, y=80, options=["--activations", winpath(seen)])
    app = Ulmora()
    try:
        arm(app, target, "minimised.txt")
        wine(PROBE, "minimize", str(target.hwnd))
        wait_for("the target minimised", lambda: (target.read() or {}).get("iconic"), timeout=5)
        before = len(activations(seen))
        app.click("Button", "自动喊话")

        def more_lines():
            check((target.read() or {}).get("iconic"), "the target was restored")
            return len(target.lines()) >= len(ARRIVED) + 2
        wait_for("a round of lines", more_lines, timeout=30, step=0.05)
        got = stop(app, target)
        check(got == expected_prefix(got), f"the target logged {got}")
        check((target.read() or {}).get("iconic"), "the target is no longer minimised")
        check(activations(seen)[before:] == [], f"the target was shown or activated: {activations(seen)[before:]}")
    finally:
        app.close()
        target.close()
        forget_choice()


# The notice beside 自动喊话 when 后台发送 meets a window that drops posted keys.
NO_POSTED_KEYS = "这个窗口（基于 Chromium 的程序，例如新版 QQ、Discord、浏览器）收不到后台发送的按键，请在系统菜单里换一种发送方式。"
CHROMIUM_LINES = ["Chromium 聊天 你好 abc", "第二行 123 😀"]
BACKGROUND_COMMAND = 0x0140  # the system menu's 后台发送（不切换窗口）


def chromium_box(target):
    """The Chromium-like target's page (class Chrome_RenderWidgetHostHWND): its handle and the screen
    point in its middle."""
    info = wait_for("the target's window", target.read)
    box = next(c for c in info["controls"] if c["class"] == "Chrome_RenderWidgetHostHWND")
    x, y, w, h = box["rect"]
    return box["hwnd"], (info["client"][0] + x + w // 2, info["client"][1] + y + h // 2)


def load_chromium_lines(app, name):
    load_through_dialog(app, write_bytes(name, ("\ufeff" + "\r\n".join(CHROMIUM_LINES) + "\r\n").encode("utf-8")))
    app.set_interval(str(INTERVAL))


def notice_shown(app):
    return [b["text"] for b in balloons(app)] == [NO_POSTED_KEYS]


@case("a window of class Chrome_WidgetWin_1 drops posted keys; 后台发送 into its page, picked by dragging, refuses "
      "with the notice and posts nothing; 逐字输入 types every line into it whole")
def test_chromium_refused():
    forget_choice()
    target = Target("Chromium 聊天", x=640, y=80, options=["--chromium"])
    app = Ulmora()
    try:
        # The target is like the real ones: keys posted to its page reach it and are dropped.
        box, centre = chromium_box(target)
        code, _ = wine(PROBE, "postkeys", str(box), "ab")
        check(code == 0, "could not post to the target's page")
        dropped = ["POSTED:WM_CHAR 0061", "POSTED:WM_CHAR 0062", "POSTED:WM_KEYDOWN 000D"]
        wait_for("the posted keys dropped", lambda: len(target.lines()) >= len(dropped), timeout=10, step=0.05)
        wait_for("the target to read them", lambda: target.quiet() is not None, timeout=10)
        check(target.lines() == dropped, f"the target logged {target.lines()} for posted keys")

        choose(app, BACKGROUND)
        wait_for("the choice stored", lambda: stored_choice() == "Background", timeout=5)
        load_chromium_lines(app, "chromium.txt")
        drag_magnifier_to(app, *centre)
        press_first_button(message_box("获取成功,目标窗口是:" + target.title, "Ulmora"))
        app.click("Button", "自动喊话")
        wait_for("the notice at 自动喊话", lambda: notice_shown(app), timeout=10)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "chromium-notice.png")])
        check(app.checked("自动喊话") == 0, "自动喊话 stayed ticked")
        check(target.quiet() == 0 and target.lines() == dropped, f"the target got {target.lines()[len(dropped):]}")

        # The deliveries that bring the window forward type into it as into any other.
        choose(app, TYPE_CHARACTERS)
        wait_for("the choice stored", lambda: stored_choice() == "TypeCharacters", timeout=5)
        press_first_button(pick(app, target))
        app.click("Button", "自动喊话")
        wait_for("both lines", lambda: len(target.lines()) >= len(dropped) + 2, timeout=20, step=0.05)
        got = stop_sending(app, target)[len(dropped):]
        check(got[:2] == CHROMIUM_LINES and all(line in CHROMIUM_LINES for line in got),
              f"逐字输入: the target logged {got}")
    finally:
        app.close()
        target.close()
        forget_choice()


@case("后台发送 chosen while 逐字输入 sends into a Chromium window: the sending stops with the notice, nothing is posted")
def test_chromium_switched_while_sending():
    forget_choice()
    target = Target("Chromium 切换", x=640, y=80, options=["--chromium"])
    app = Ulmora()
    try:
        load_chromium_lines(app, "chromium-switch.txt")
        press_first_button(pick(app, target))
        app.click("Button", "自动喊话")
        wait_for("a line", lambda: target.lines(), timeout=20, step=0.05)
        code, _ = wine(PROBE, "syscommand", app.name, str(BACKGROUND_COMMAND))
        check(code == 0, "could not choose 后台发送")
        wait_for("自动喊话 unticked", lambda: app.checked("自动喊话") == 0, timeout=10)
        wait_for("the notice at 自动喊话", lambda: notice_shown(app), timeout=10)
        # A line on its way when the sending stopped may stay in the box without its Enter.
        got = wait_quiet(app, target, cut_short=True)
        check(all(line in CHROMIUM_LINES for line in got), f"the target logged {got}")
    finally:
        app.close()
        target.close()
        forget_choice()


def main():
    return run_cases([test_covered, test_minimised, test_chromium_refused, test_chromium_switched_while_sending])


if __name__ == "__main__":
    sys.exit(main())
