"""End-to-end tests of 后台发送 under Wine: lines posted as window messages to the box picked by
dragging the magnifier onto it, with the target covered or minimised. Run by run_background_e2e.sh;
prints "PASS name" or "FAIL name: why" per case."""
import os
import re
import statistics
import subprocess
import sys
import time

from delivery_e2e import BACKGROUND, choose, forget_choice, stored_choice
from ulmora_driver import (run_cases, WORK, Target, Ulmora, case, check, drag_magnifier_to, load_through_dialog,
                           message_box, press_first_button, wait_for, wine, winpath, write_bytes, xdo, PROBE)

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
    """Clicks the window's title bar, waits until it is in front and gives it the X keyboard focus
    (without a window manager the X focus stays where the last click put it)."""
    xdo("mousemove", *window.title_bar())
    time.sleep(0.05)
    xdo("click", 1)
    wait_for("the window in front", lambda: (window.read() or {}).get("foreground"), timeout=5)
    xid = wait_for("its X window", lambda: subprocess.run(
        ["xdotool", "search", "--name", "^" + re.escape(window.title) + "$"], capture_output=True,
        text=True).stdout.split(), timeout=5)[0]
    xdo("windowfocus", "--sync", xid)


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


def main():
    return run_cases([test_covered, test_minimised])


if __name__ == "__main__":
    sys.exit(main())
