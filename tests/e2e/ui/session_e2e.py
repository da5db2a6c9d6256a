"""Ulmora.exe and the session under Wine: the screen locked and unlocked, the computer waking, and
现在发送一行. Wine never sends a session message itself, so the lock and the unlock are posted to
the window as the system would send them (WM_WTSSESSION_CHANGE); a sleep is every thread of Ulmora
stopped for a while, with the wake's WM_POWERBROADCAST posted just before they go on. Times are the
target's own (when a line's first key and its Enter arrived). Run by `run_suite.sh session`; prints
"PASS name" or "FAIL name: why" per case."""
import contextlib
import json
import sys
import time

from background_e2e import ARRIVED, arm as arm_background, stop as stop_background
from delivery_e2e import forget_choice
from own_setup_e2e import write_scheme
from tray_e2e import menu_choose, screenshot
from ulmora_driver import (run_cases, PROBE, Target, Ulmora, balloons, case, check, forget_settings, probe, stop_sending,
                           wait_for, wait_quiet, wine, winpath)

WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, WTS_SESSION_UNLOCK = 0x02B1, 7, 8
WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC = 0x0218, 0x12
SEND_LINE_NOW = 0x0240  # 现在发送一行(&P) in the system menu
LOCKED_NOTICE = "电脑已锁定，暂停喊话；解锁后继续。"
LINES = ["锁屏 一", "锁屏 二", "锁屏 三", "锁屏 四"]


def scheme(name, title, interval):
    """A 方案 of LINES to the window `title` at `interval` seconds, sequential; its path for Ulmora."""
    return winpath(write_scheme(name + ".ulmora", [("Target", title), ("Interval", interval), ("Mode", "Sequential")],
                                LINES))


def post(app, message, wparam, lparam=0):
    code, _ = wine(PROBE, "post", app.hwnd, message, wparam, lparam)
    check(code == 0, f"could not post message {message:#x} to Ulmora")


def session(app, wparam):
    post(app, WM_WTSSESSION_CHANGE, wparam, 1)


def send_line_now(app):
    code, _ = wine(PROBE, "syscommand", app.name, SEND_LINE_NOW)
    check(code == 0, "could not choose 现在发送一行")


def notice(app):
    return [b["text"] for b in balloons(app)]


def more_lines(target, count, timeout=15):
    """The target's lines once it has logged more than `count`."""
    return wait_for(f"line {count + 1} at {target.title}", lambda: len(target.times()) > count and target.lines(),
                    timeout=timeout, step=0.02)


def ticked(app):
    return app.checked("自动喊话")


@contextlib.contextmanager
def sending(name, interval):
    """A target named `name` and an Ulmora ticked to send LINES to it at `interval` seconds: (app,
    target, when the first line's first key arrived), once it has."""
    with Target(name, x=660, y=400) as target, Ulmora(scheme(name, name, interval)) as app:
        app.click("Button", "自动喊话")
        more_lines(target, 0)
        yield app, target, target.times()[0][0]


@case("a locked screen holds the lines that bring the target forward (none typed while locked), the notice "
      "says so; the unlock sends the held line at once, the notice goes and the run goes on in order")
def test_lock_and_unlock():
    interval = 2.0
    with sending("锁屏 目标", interval) as (app, target, _):
        session(app, WTS_SESSION_LOCK)
        wait_for("the notice of the lock", lambda: LOCKED_NOTICE in notice(app), timeout=5)
        screenshot("session-locked.png")
        check(ticked(app) == 1, "the lock stopped the sending")
        # The lines typed before the lock took hold (one, unless the machine was slow), read whole.
        count = wait_for("the target to read its lines", target.quiet, timeout=10)
        last = target.times()[-1][0]
        # The next tick, one interval after the last line, holds its line: nothing reaches the target
        # until well past it.
        while time.time() < last + interval + 0.7:
            check(len(target.lines()) == count, f"a line was typed while the screen was locked: {target.lines()}")
            time.sleep(0.05)
        session(app, WTS_SESSION_UNLOCK)
        unlocked = time.time()
        more_lines(target, count)
        held = target.times()[count][0]
        # The next tick would have come a full interval after the held one, 1.3 s after the unlock.
        check(held - unlocked < 0.9, f"the held line came {held - unlocked:.2f} s after the unlock")
        wait_for("the notice gone", lambda: LOCKED_NOTICE not in notice(app), timeout=5)
        more_lines(target, count + 1, timeout=interval + 10)
        got = stop_sending(app, target)
        check(got[:count + 2] == LINES[:count + 2], f"the target logged {got}: a line skipped or repeated over the lock")


@case("后台发送 goes on while the screen is locked: lines keep arriving, whole and in order, and no notice")
def test_background_while_locked():
    forget_choice()
    target = Target("后台锁屏", x=640, y=80, options=["--decoy"])
    app = Ulmora()
    try:
        arm_background(app, target, "locked.txt")
        app.click("Button", "自动喊话")
        wait_for("a line", lambda: target.lines(), timeout=10, step=0.05)
        session(app, WTS_SESSION_LOCK)
        count = len(target.lines())
        wait_for("three lines more while locked", lambda: len(target.lines()) >= count + 3, timeout=15, step=0.05)
        check(LOCKED_NOTICE not in notice(app), "the notice of the lock showed for 后台发送")
        session(app, WTS_SESSION_UNLOCK)
        got = stop_background(app, target)
        rounds = ARRIVED * (len(got) // len(ARRIVED) + 1)
        check(got == rounds[:len(got)], f"the target logged {got}")
    finally:
        app.close()
        target.close()
        forget_choice()


@case("现在发送一行 with the box unticked, from the system menu and from the icon's: each sends the next line at "
      "once and the box stays unticked; with no target or no lines it sends nothing and the notice says why")
def test_line_now_stopped():
    forget_settings()
    with Target("现在 目标", x=660, y=400) as target, Ulmora(scheme("现在", target.title, 1)) as app:
        send_line_now(app)
        more_lines(target, 0)
        menu_choose(2)  # the icon's 现在发送一行, after 开始喊话
        more_lines(target, 1)
        got = wait_quiet(app, target)
        check(got == LINES[:2], f"the target logged {got}")
        check(ticked(app) == 0, "现在发送一行 ticked the box")
        # Then the run starts where the two left off.
        app.click("Button", "自动喊话")
        more_lines(target, 2)
        got = stop_sending(app, target)
        check(got[2] == LINES[2], f"the run went on with {got[2:]}")
    with Ulmora() as empty:
        send_line_now(empty)
        wait_for("the notice of no lines", lambda: "还没有加载内容" in notice(empty), timeout=5)
    with Target("现在 没选", x=660, y=400) as target:
        # The lines of a 方案 with no target: an empty Target= names no window.
        with Ulmora(scheme("没选", "", 1)) as app:
            send_line_now(app)
            wait_for("the notice of no target", lambda: "还没有选择目标窗口" in notice(app), timeout=5)
            check(target.lines() == [], f"the target got {target.lines()}")


@case("现在发送一行 while sending: the next line of the run goes at once and the next tick comes one interval "
      "after it, not at the tick's old time")
def test_line_now_while_sending():
    interval = 4.0
    with sending("发送中 目标", interval) as (app, target, first):
        # Half an interval on: the tick's old time is two seconds away.
        while time.time() < first + interval / 2:
            time.sleep(0.05)
        send_line_now(app)
        more_lines(target, 1)
        now = target.times()[1][0]
        more_lines(target, 2, timeout=interval + 10)
        after = target.times()[2][0]
        check(after - now > interval - 0.6,
              f"the next tick came {after - now:.2f} s after the line sent now, at an interval of {interval} s")
        got = stop_sending(app, target)
        check(got[:3] == LINES[:3], f"the target logged {got}")


@case("after a wake the next line comes one interval later: a tick that came due while asleep is not sent at once")
def test_wake():
    interval = 2.0
    with sending("唤醒 目标", interval) as (app, target, _):
        pid = next(u["pid"] for u in probe("ulmoras") or [] if u["hwnd"] == app.hwnd)
        # Asleep for longer than an interval, so that a tick is due when it wakes.
        code, out = wine(PROBE, "pausepost", pid, int(interval * 1000 * 1.5), app.hwnd, WM_POWERBROADCAST,
                         PBT_APMRESUMEAUTOMATIC, 0)
        check(code == 0, f"Ulmora was not paused: {out}")
        woke = json.loads(out)["resumed"]
        count = len([t for t in target.times() if t[0] < woke])
        more_lines(target, count, timeout=interval + 10)
        next_line = [t for t in target.times() if t[0] >= woke][0][0]
        check(next_line - woke > interval - 0.6,
              f"the first line after the wake came {next_line - woke:.2f} s after it, at an interval of {interval} s")
        stop_sending(app, target)


def main():
    return run_cases([test_lock_and_unlock, test_background_while_locked, test_line_now_stopped,
                      test_line_now_while_sending, test_wake])


if __name__ == "__main__":
    sys.exit(main())
