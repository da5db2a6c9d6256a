"""Stopping the sending under Wine: the stop key F10 pressed at the (virtual) keyboard, which xdotool
sends as real X key events, and a person's click on 自动喊话 at the shortest interval. Run by
`run_suite.sh stop_key`; prints "PASS name" or "FAIL name: why" per case."""
import os
import re
import subprocess
import sys
import time

from ulmora_driver import (run_cases, CAPTION, Target, Ulmora, case, check, load_through_dialog, message_box, pick, probe,
                           press_first_button, wait_for, wait_quiet, write_gbk, xdo)
from ulmora_driver import arm, keyboard_to

TIP = "勾选后开始自动喊话；运行时按 F10 停止。"
F10_LINES = ("KEY:F10", "KEYUP:F10")  # what the target logs when F10 reaches it


def press_f10():
    """F10 as a person presses it: down, held a moment, up."""
    xdo("keydown", "F10")
    time.sleep(0.08)
    xdo("keyup", "F10")


def person_click(app, text, point=None):
    """A click as a person makes it: the button held about 80 ms between press and release. `point`,
    the control's place on the screen, spares reading the window again."""
    xdo("mousemove", *(point or app.screen_point(app.control("Button", text))))
    time.sleep(0.05)
    xdo("mousedown", 1)
    time.sleep(0.08)
    xdo("mouseup", 1)


def sending(app, target, more=3, timeout=10):
    """Waits until the target has received `more` lines beyond what it has, with the box ticked."""
    start = len(target.lines())
    wait_for(f"{more} more lines", lambda: len(target.lines()) >= start + more, timeout=timeout, step=0.02)
    check(app.checked("自动喊话") == 1, "the box is not ticked while lines arrive")


def to_front(target):
    """Clicks the target's title bar, waits until it is the foreground window and gives it the
    keyboard."""
    xdo("mousemove", *target.title_bar())
    time.sleep(0.05)
    xdo("click", 1)
    wait_for("the target in front", lambda: (target.read() or {}).get("foreground"), timeout=5)
    keyboard_to(target)


def f10_reaches(target):
    """Presses F10 with the target in front and waits until the target has logged both its press and
    its release: nothing watches the key any more."""
    to_front(target)
    before = len(target.lines())
    press_f10()
    try:
        wait_for("F10 in the target", lambda: list(F10_LINES) == [l for l in target.lines()[before:] if l in F10_LINES],
                 timeout=5)
    except AssertionError:
        raise AssertionError(f"F10 did not reach the target; it logged {target.lines()[before:][-6:]}") from None


def no_f10_in(target):
    got = [l for l in target.lines() if l in F10_LINES]
    check(not got, f"the stop key reached the window in front: {got}")


# ---- cases ------------------------------------------------------------------------------------

@case("F10 at the keyboard stops the sending at the 10 ms interval; neither its press nor its release reaches the window in front")
def test_f10_stops_fast():
    with Target("停止键 快") as target, Ulmora() as app:
        arm(app, target, "fast.txt", ["x"], "0.01")
        person_click(app, "自动喊话")
        sending(app, target, more=10)
        keyboard_to(target)
        sending(app, target, more=3)
        press_f10()
        wait_for("the box unticked", lambda: app.checked("自动喊话") == 0, timeout=5)
        after = wait_quiet(app, target)
        no_f10_in(target)
        check(all(l == "x" for l in after), f"the target received {sorted(set(after))}")
        check(app.answers(), "the window does not answer")
        # The key is no longer watched: F10 reaches the window in front.
        f10_reaches(target)
        check(len([l for l in target.lines() if l == "x"]) == len(after), "typing went on after the stop")


@case("F10 stops the sending at 5 s before the next line; afterwards F10 reaches the window in front")
def test_f10_stops_slow():
    with Target("停止键 慢") as target, Ulmora() as app:
        arm(app, target, "slow.txt", ["第一行", "第二行"], "5")
        # Before the first tick, with Ulmora itself in front: F10 must not open its menu either.
        person_click(app, "自动喊话")
        wait_for("the box ticked", lambda: app.checked("自动喊话") == 1, timeout=5)
        press_f10()
        wait_for("the box unticked", lambda: app.checked("自动喊话") == 0, timeout=5)
        before = len(wait_quiet(app, target))  # no line, unless the machine took 5 s for the above
        # Then with the target in front after a tick's line.
        person_click(app, "自动喊话")
        wait_for("a line", lambda: len(target.lines()) > before, timeout=15)
        first = time.time()
        check((target.read() or {}).get("foreground"), "the target is not in front after its tick")
        keyboard_to(target)
        press_f10()
        wait_for("the box unticked", lambda: app.checked("自动喊话") == 0, timeout=5)
        no_f10_in(target)
        f10_reaches(target)  # once F10 is the target's again, the earlier releases have been handled
        check(not app.refresh()["menu"], "F10 opened Ulmora's menu")
        # The tick that would have come 5 s after that line does not come.
        while time.time() < first + 6.5:
            got = [l for l in target.lines() if l not in F10_LINES]
            check(len(got) == before + 1, f"received {got}")
            time.sleep(0.1)


@case("a line with {F10} in it is typed whole, its F10 reaches the target, and the sending goes on")
def test_typed_f10_does_not_stop():
    with Target("停止键 输入") as target, Ulmora() as app:
        arm(app, target, "typed.txt", ["abc{F10}def", "next"], "0.4")
        person_click(app, "自动喊话")
        wait_for("two rounds", lambda: target.lines().count("next") >= 2, timeout=15, step=0.05)
        check(app.checked("自动喊话") == 1, "the typed F10 unticked the box")
        got = target.lines()
        first_round = got[:got.index("next") + 1]
        check(first_round == ["KEY:F10", "KEYUP:F10", "abcdef", "next"], f"first round {first_round}")
        person_click(app, "自动喊话")
        wait_for("the box unticked", lambda: app.checked("自动喊话") == 0, timeout=5)


@case("after each way the sending stops (box, refused interval, target gone, window closed), F10 belongs to the window in front again")
def test_every_stop_releases_f10():
    target = Target("停止键 各种停止")
    other = None
    app = Ulmora()
    try:
        arm(app, target, "stops.txt", ["y"], "0.2")
        # Unticked with the mouse.
        person_click(app, "自动喊话")
        sending(app, target)
        person_click(app, "自动喊话")
        wait_for("the box unticked", lambda: app.checked("自动喊话") == 0, timeout=5)
        wait_quiet(app, target)
        f10_reaches(target)
        # An interval refused with a message never starts the watch.
        app.set_interval("abc")
        person_click(app, "自动喊话")
        press_first_button(message_box("间隔时间必须是以秒为单位的数字，例如 5 或 2.5。", "Ulmora"))
        check(app.checked("自动喊话") == 0, "the box stayed ticked")
        f10_reaches(target)
        # The automatic stop when the target goes away.
        app.set_interval("0.2")
        person_click(app, "自动喊话")
        sending(app, target)
        target.close()
        wait_for("the automatic stop", lambda: app.checked("自动喊话") == 0, timeout=5)
        other = Target("停止键 另一个窗口")
        f10_reaches(other)
        check(other.lines() == list(F10_LINES), f"the other window received {other.lines()}")
        # The window closed while the sending runs.
        press_first_button(pick(app, other))
        person_click(app, "自动喊话")
        sending(app, other)
        app.close()
        check(app.process.poll() is not None, "the program did not end")
        wait_quiet(None, other)
        f10_reaches(other)
    finally:
        app.close()
        target.close()
        if other:
            other.close()


@case("at 0.001 s one person's click on 自动喊话 unticks it, ten times in a row")
def test_click_at_shortest_interval():
    with Target("点击停止") as target, Ulmora() as app:
        arm(app, target, "click.txt", ["w"], "0.001")
        box = app.screen_point(app.control("Button", "自动喊话"))
        for attempt in range(1, 11):
            person_click(app, "自动喊话", box)
            sending(app, target, more=5)
            person_click(app, "自动喊话", box)
            try:
                wait_for("the box unticked", lambda: app.checked("自动喊话") == 0, timeout=3)
            except AssertionError:
                raise AssertionError(f"try {attempt}: one click did not untick the box") from None
        wait_quiet(app, target)
        f10_reaches(target)


@case("自动喊话 shows its tooltip when the pointer rests on it")
def test_tooltip():
    with Ulmora() as app:
        x, y = app.screen_point(app.control("Button", "自动喊话"))
        xdo("mousemove", x - 20, y + 40)
        time.sleep(0.1)
        xdo("mousemove", x, y)
        tips = wait_for("the tooltip", lambda: [t for t in (probe("tips", CAPTION) or []) if t["text"]], timeout=5)
        check([t["text"] for t in tips] == [TIP + "\r\n还没有选择目标窗口"], f"tooltips {tips}")
        check(not tips[0]["balloon"], "the tooltip is a balloon")


def main():
    cases = [test_f10_stops_fast, test_f10_stops_slow, test_typed_f10_does_not_stop, test_every_stop_releases_f10,
             test_click_at_shortest_interval, test_tooltip]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
