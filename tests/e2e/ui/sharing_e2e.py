"""Ulmora.exe sharing the computer under Wine, with every sharing setting at its default (nothing
stored): the window the person uses comes back in front after each line, real keys typed into it
(xdotool, not injected) hold the next line back until the keyboard has been still for 3 seconds,
and two Ulmoras with a 方案 each type one line at a time. Run by `run_suite.sh sharing`; prints
"PASS name" or "FAIL name: why" per case."""
import os
import re
import subprocess
import sys
import time

from ulmora_driver import write_scheme
from ulmora_driver import (run_cases, CAPTION, PROBE, WORK, Target, Ulmora, case, check, forget_settings,
                           load_through_dialog, pick, press_first_button, store_settings, wait_for, wait_quiet, wine,
                           winpath, write_gbk, xdo)
from ulmora_driver import keyboard_to

LINES = ["第一行 one", "第二行 two", "第三行 three"]


def in_front(target):
    return (target.read() or {}).get("foreground")


def next_line(target, count, timeout=15):
    """Waits until the target has logged more than `count` lines; returns the number it has."""
    return wait_for(f"line {count + 1} at {target.title}", lambda: len(target.lines()) > count and len(target.lines()),
                    timeout=timeout, step=0.02)


def bring_to_front_after_a_line(sent_to, other):
    """Right after `sent_to` has logged a line (the next tick is most of an interval away), clicks
    the title bar of `other` and waits until it is in front."""
    xdo("mousemove", *other.title_bar())
    next_line(sent_to, len(sent_to.lines()))
    xdo("click", 1)
    wait_for(f"{other.title} in front", lambda: in_front(other), timeout=5)


def start_sending(name, target, interval):
    path = write_scheme(name, [("Target", target.title), ("Interval", interval), ("Mode", "Sequential")], LINES)
    return Ulmora(winpath(path), "/start")


def stop(app, target):
    """F10 as the person presses it; the lines of the target once nothing is on its way to it."""
    if app.checked("自动喊话"):
        xdo("key", "F10")
    return wait_quiet(app, target)


def whole_and_in_order(lines):
    return all(line == LINES[n % len(LINES)] for n, line in enumerate(lines))


@case("the window in front when a tick began comes back in front after its line, which arrives whole")
def test_front_comes_back():
    forget_settings()
    chat = Target("回到 喊话窗口", x=660, y=60)
    used = Target("正在用的窗口", x=660, y=860)
    app = start_sending("回到.ulmora", chat, "1")
    try:
        next_line(chat, 0)
        check(in_front(chat), "after the first line, ticked in Ulmora's own window, the target stays in front")
        bring_to_front_after_a_line(chat, used)
        for _ in range(3):
            count = next_line(chat, len(chat.lines()))
            wait_for(f"{used.title} in front again after line {count}", lambda: in_front(used), timeout=3, step=0.02)
        got = stop(app, chat)
        check(whole_and_in_order(got), f"the target received {got}")
        check(used.lines() == [], f"the window in use received {used.lines()}")
    finally:
        app.close()
        chat.close()
        used.close()


@case("real keys typed into another window hold the next line back until the keyboard has been still "
      "for 3 seconds, and stay in that window")
def test_waits_while_typing():
    forget_settings()
    chat = Target("等待 喊话窗口", x=660, y=60)
    used = Target("打字的窗口", x=660, y=860)
    app = start_sending("等待.ulmora", chat, "1.5")
    try:
        next_line(chat, 0)
        bring_to_front_after_a_line(chat, used)
        count = next_line(chat, len(chat.lines()))
        wait_for("the window in use in front again", lambda: in_front(used), timeout=3, step=0.02)
        keyboard_to(used)
        typed = "abcdefgh"
        first = time.time()
        for n, key in enumerate(typed):
            if n:
                time.sleep(0.4)  # a person typing, a key every 0.4 s: longer than the interval
            xdo("key", key)
        last = time.time()
        next_line(chat, count, timeout=15)
        # The target writes a line's times just after the line itself.
        times = wait_for("the held line's times", lambda: len(chat.times()) > count and chat.times(), timeout=5,
                         step=0.02)
        held = [start for start, _ in times[count:] if first + 0.3 < start < last + 2.8]
        check(not held, f"a line began {held[0] - last:+.2f} s after the last key" if held else "")
        went = times[count][0]
        check(went >= last + 2.8, f"the held line began {went - last:.2f} s after the last key")
        got = stop(app, chat)
        check(whole_and_in_order(got), f"the target received {got}")
        wait_for("the window in use in front", lambda: in_front(used), timeout=3)
        keyboard_to(used)
        xdo("key", "Return")
        wait_for("the typed keys logged", lambda: used.lines() or None, timeout=5)
        check(used.lines() == [typed], f"the window in use logged {used.lines()}")
    finally:
        app.close()
        chat.close()
        used.close()


@case("two Ulmoras with a 方案 each, paced lines at short intervals: each target gets only its own lines, whole")
def test_two_ulmoras():
    forget_settings()
    first = Target("甲 目标窗口", x=660, y=60)
    second = Target("乙 目标窗口", x=660, y=860)
    digits = ["1111111111", "2222222222"]
    letters = ["aaaaaaaaaa", "bbbbbbbbbb"]
    common = [("Mode", "Sequential"), ("KeyDelay", "60")]
    one = write_scheme("甲.ulmora", [("Target", first.title), ("Interval", "1.2")] + common, digits)
    two = write_scheme("乙.ulmora", [("Target", second.title), ("Interval", "1.3")] + common, letters)
    # Lines of about 0.7 s every 1.2 and 1.3 s: the two keep wanting the keyboard at once.
    apps = [Ulmora(winpath(one), "/start"), Ulmora(winpath(two), "/start")]
    try:
        wait_for("six lines at each target", lambda: len(first.lines()) >= 6 and len(second.lines()) >= 6,
                 timeout=60, step=0.1)
    finally:
        close_all(apps)
    got1, got2 = first.lines(), second.lines()
    first.close()
    second.close()
    check(all(line in digits for line in got1 if not line.startswith("PENDING:")), f"{first.title} got {got1}")
    check(all(line in letters for line in got2 if not line.startswith("PENDING:")), f"{second.title} got {got2}")


@case("ReturnFocus=0 stored while an Ulmora runs leaves its next tick as it was (the window in use comes back), "
      "and holds in an Ulmora started after it: the target stays in front")
def test_return_focus_stored_late():
    forget_settings()
    chat = Target("不回 喊话窗口", x=660, y=60)
    used = Target("不回 正在用的窗口", x=660, y=860)
    path = write_scheme("不回.ulmora", [("Target", chat.title), ("Interval", "1"), ("Mode", "Sequential")], LINES)
    with Ulmora(winpath(path)) as app:
        wait_for("the 方案's lines", lambda: app.items() == LINES or None)
        store_settings({"ReturnFocus": 0})
        app.click("Button", "自动喊话")
        next_line(chat, 0)
        bring_to_front_after_a_line(chat, used)
        count = next_line(chat, len(chat.lines()))
        wait_for(f"{used.title} in front again after line {count}", lambda: in_front(used), timeout=3, step=0.02)
        got = stop(app, chat)
        check(whole_and_in_order(got), f"the target received {got}")

    # Started after the value was stored, and not from a 方案 (whose settings would be its own).
    app = Ulmora()
    try:
        load_through_dialog(app, write_gbk("return focus.txt", LINES))  # typed: ASCII only
        press_first_button(pick(app, chat))
        app.set_interval("1")
        before = len(chat.lines())
        app.click("Button", "自动喊话")
        next_line(chat, before)
        bring_to_front_after_a_line(chat, used)
        count = next_line(chat, len(chat.lines()))
        # Up to two lines later the window in use has not come back once.
        while len(chat.lines()) < count + 2:
            check(not in_front(used), f"{used.title} came back in front after line {len(chat.lines())}")
            time.sleep(0.05)
        got = stop(app, chat)
        check(whole_and_in_order(got[before:]), f"the target received {got[before:]}")
    finally:
        app.close()
        chat.close()
        used.close()
        forget_settings()


def close_all(apps):
    # The windows have the same title: each close reaches one of those still open.
    while any(app.process.poll() is None for app in apps):
        open_now = sum(app.process.poll() is None for app in apps)
        wine(PROBE, "close", CAPTION)
        wait_for("an Ulmora to end", lambda: sum(app.process.poll() is None for app in apps) < open_now, timeout=20)


@case("an Ulmora that dies part way through a line does not hold the other one up")
def test_dead_ulmora():
    forget_settings()
    first = Target("死 目标窗口", x=660, y=60)
    second = Target("活 目标窗口", x=660, y=860)
    slow = write_scheme("死.ulmora", [("Target", first.title), ("Interval", "0.5"), ("Mode", "Sequential"),
                                      ("KeyDelay", "80")], ["x" * 40])
    quick = write_scheme("活.ulmora", [("Target", second.title), ("Interval", "0.5"), ("Mode", "Sequential")],
                         ["y"])
    dying = Ulmora(winpath(slow), "/start")
    living = Ulmora(winpath(quick), "/start")
    try:
        wait_for(f"a line at {second.title}", lambda: second.lines(), timeout=20)
        # A line of 40 keys 80 ms apart is on its way: the dying one has the turn.
        wait_for(f"a line part way at {first.title}", lambda: first.receiving(), timeout=20, step=0.02)
        dying.process.kill()
        dying.process.wait()
        count = len(second.lines())
        wait_for(f"two more lines at {second.title}", lambda: len(second.lines()) >= count + 2, timeout=15)
        check(all(line == "y" for line in second.lines()), f"{second.title} got {second.lines()}")
    finally:
        close_all([dying, living])
        first.close()
        second.close()


def main():
    return run_cases([test_front_comes_back, test_waits_while_typing, test_return_focus_stored_late, test_two_ulmoras,
                      test_dead_ulmora])


if __name__ == "__main__":
    sys.exit(main())
