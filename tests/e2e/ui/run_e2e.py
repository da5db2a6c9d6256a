"""The run settings under Wine, through the real window: a run that stops by itself after a number of
lines, one that types each line into every window with the picked title, and one that stops after a
minute on its own timer. The settings are stored in the registry before the program starts, as the
settings dialog stores them; stored while an Ulmora runs they leave that one as it was and hold in
the Ulmoras started after. Run by `run_suite.sh run`; prints "PASS name" or "FAIL name: why" per case."""
import os
import re
import subprocess
import sys
import time

from feedback_e2e import AttentionWatch, x_window
from ulmora_driver import (run_cases, ARTIFACTS, AUTOMATIC_STOP_NOTICE, CAPTION, SETTINGS_KEY, Target, Ulmora, balloons,
                           case, check, load_through_dialog, pick, press_first_button, probe, stop_sending,
                           store_settings, wait_for, wait_quiet, wine, write_gbk, xdo)
from ulmora_driver import afterwards, arm, reg_delete

RUN_KEYS = ("StopAfterLines", "StopAfterMinutes", "KeyDelay", "KeyHold", "AllWindows", "NoRepeat", "TitleContains")
TIP = "勾选后开始自动喊话；运行时按 F10 停止。"


class RunSettings:
    """Stores these run settings for the program started inside the block, and removes every run
    setting again afterwards: the Wine prefix, and with it the registry, serves the other suites
    too."""

    def __init__(self, **values):
        self.values = values

    @staticmethod
    def forget():
        for key in RUN_KEYS:
            reg_delete(SETTINGS_KEY, key)

    def __enter__(self):
        self.forget()
        store_settings(self.values)
        return self

    def __exit__(self, *exc):
        self.forget()
        return False


def tip_text(app, shot=None):
    """The hover tip of 自动喊话 of that Ulmora as it shows when the pointer rests on the box; `shot`
    keeps a picture of the screen with it in the artifacts."""
    x, y = app.screen_point(app.control("Button", "自动喊话"))
    xdo("mousemove", x - 20, y + 40)
    time.sleep(0.1)
    xdo("mousemove", x, y)
    tips = wait_for("the tooltip", lambda: [t for t in (probe("tips", app.name) or []) if t["text"] and not t["balloon"]],
                    timeout=5)
    if shot:
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, shot)])
    xdo("mousemove", x - 20, y + 40)  # away again, so the tip goes
    return tips[0]["text"]


def lines_of(text):
    return text.replace("\r\n", "\n").split("\n")


LINES = ["第一行", "", "第三行 three", "第四行", "第五行"]


@case("StopAfterLines=3: exactly three lines go out (the empty one counts), the box unticks, the balloon says so and the taskbar button flashes")
def test_stop_after_lines():
    with RunSettings(StopAfterLines=3):
        watch = AttentionWatch()
        with afterwards(watch.close), Target("三行后停止", x=660, y=80) as target, Ulmora() as app:
            xid = wait_for("Ulmora's X window", lambda: x_window(CAPTION))
            tip = tip_text(app, "run-tip.png")
            check(lines_of(tip) == [TIP, "还没有选择目标窗口", "发送 3 行后停止。"], f"tip {tip!r}")
            arm(app, target, "three.txt", LINES, "0.4")
            app.click("Button", "自动喊话")
            wait_for("the box unticked by itself", lambda: app.checked("自动喊话") == 0, timeout=20)
            got = wait_quiet(app, target)
            check(got == LINES[:3], f"the target received {got}")
            shown = wait_for("the balloon", lambda: balloons(), timeout=10)
            check([b["text"] for b in shown] == ["已发送 3 行，自动喊话已停止。"], f"balloon texts {[b['text'] for b in shown]}")
            wait_for("the flash request", lambda: "add" in watch.requests(xid))
            # Stopped: the tip names the target and the setting again, without a count.
            tip = tip_text(app)
            check(lines_of(tip) == [TIP, "目标窗口：三行后停止", "发送 3 行后停止。"], f"tip after the stop {tip!r}")

            # Ticked again, the count starts from 0: three more lines.
            app.click("Button", "自动喊话")
            wait_for("the box unticked by itself again", lambda: app.checked("自动喊话") == 0, timeout=20)
            got = wait_quiet(app, target)
            check(got == LINES[:3] + LINES[3:] + LINES[:1], f"after the second run the target has {got}")


def round_done(targets, interval):
    """The number of lines each target has when all have the same number and the last one came
    less than a quarter interval ago: the round of a tick is over and the next tick is most of an
    interval away. None otherwise."""
    counts = {len(t.times()) for t in targets}
    if len(counts) != 1 or not counts.pop():
        return None
    last = max(t.times()[-1][1] for t in targets)
    return len(targets[0].times()) if time.time() - last < interval / 4 else None


def close_between_rounds(targets, closing, interval, timeout=20):
    """Closes `closing` right after a round has reached every target, so no key is on its way."""
    count = wait_for("a round over every target", lambda: round_done(targets, interval), timeout=timeout, step=0.005)
    closing.close()
    return count


@case("AllWindows=1: two windows with one title both get each line in turn; closing one leaves the other going; closing both stops")
def test_all_windows():
    interval = 0.8
    with RunSettings(AllWindows=1):
        first = Target("多开的游戏", x=660, y=60)
        second = Target("多开的游戏", x=660, y=300)
        app = Ulmora()
        try:
            tip = tip_text(app)
            check(lines_of(tip) == [TIP, "还没有选择目标窗口", "发送到所有标题相同的窗口。"], f"tip {tip!r}")
            lines = ["甲 one", "乙 two", "丙 three"]
            arm(app, first, "windows.txt", lines, interval)
            app.click("Button", "自动喊话")
            # Three lines and the sequential mode's pause, then the first line again: each tick's
            # line reaches both windows, and the line advances once per tick, not per window.
            wait_for("four lines in each window",
                     lambda: min(len(first.lines()), len(second.lines())) >= 4, timeout=30, step=0.05)
            # While the sending runs the tip also says how many lines went out: one per tick.
            tip = lines_of(tip_text(app, "run-tip-sending.png"))
            check(tip[:3] == [TIP, "目标窗口：多开的游戏", "发送到所有标题相同的窗口。"] and len(tip) == 4
                  and re.fullmatch(r"已发送 \d+ 行", tip[3]), f"tip while sending {tip!r}")
            sent = int(tip[3].split()[1])
            check(4 <= sent <= len(second.lines()) + 1, f"{sent} lines counted, {len(second.lines())} in a window")
            both = [first, second]
            count = close_between_rounds(both, first, interval)
            check(first.lines() == (lines * 3)[:count], f"the first window got {first.lines()}")
            check(second.lines()[:count] == (lines * 3)[:count], f"the second window got {second.lines()}")

            wait_for("two more lines in the window left", lambda: len(second.lines()) >= count + 2,
                     timeout=interval * 6 + 10, step=0.05)
            check(app.checked("自动喊话") == 1, "the sending stopped with one window left")
            count = close_between_rounds([second], second, interval)
            check(second.lines() == (lines * 5)[:count], f"the second window got {second.lines()}")
            wait_for("the automatic stop", lambda: app.checked("自动喊话") == 0, timeout=interval * 3 + 10)
            shown = wait_for("the balloon", lambda: balloons(), timeout=10)
            check([b["text"] for b in shown] == [AUTOMATIC_STOP_NOTICE], f"balloon texts {[b['text'] for b in shown]}")
        finally:
            app.close()
            first.close()
            second.close()


@case("StopAfterMinutes=1 stored while an Ulmora runs: with an interval of 100 s the one started after it "
      "stops on its own timer a minute after its box was ticked, long before the first tick; the one that ran "
      "before goes on past the minute")
def test_stop_after_minutes():
    # The minute is waited once, by both windows side by side.
    RunSettings.forget()
    earlier_target = Target("一分钟 之前", x=660, y=60)
    later_target = Target("一分钟 之后", x=660, y=470)
    earlier = armed(["不会发出的一行"], [earlier_target], "100", at=(10, 10))
    later = None
    try:
        with RunSettings(StopAfterMinutes=1):
            later = armed(["不会发出的一行"], [later_target], "100", at=(10, 470))
            later.click("Button", "自动喊话")
            ticked = time.time()
            wait_for("the box ticked", lambda: later.checked("自动喊话") == 1, timeout=5)
            earlier.click("Button", "自动喊话")
            earlier_ticked = time.time()
            wait_for("the box ticked", lambda: earlier.checked("自动喊话") == 1, timeout=5)
            check(lines_of(tip_text(later))[1:3] == ["目标窗口：一分钟 之后", "运行 1 分钟后停止。"],
                  f"the later one's tip {tip_text(later)!r}")
            check(lines_of(tip_text(earlier))[1:] == ["目标窗口：一分钟 之前", "已发送 0 行"],
                  f"the earlier one's tip {tip_text(earlier)!r}")
            wait_for("the stop after a minute", lambda: later.checked("自动喊话") == 0, timeout=95, step=0.2)
            took = time.time() - ticked
            # Not before the minute; and well before the first tick at 100 s, which would have
            # typed a line.
            check(59.5 <= took < 95, f"stopped {took:.1f} s after the box was ticked")
            shown = wait_for("the balloon", lambda: balloons(later), timeout=10)
            check([b["text"] for b in shown] == ["已运行 1 分钟，自动喊话已停止。"], f"balloon texts {[b['text'] for b in shown]}")
            check(wait_quiet(later, later_target) == [], f"the target received {later_target.lines()}")
            # Past its own minute the earlier one is still sending.
            wait_for("a minute since the earlier one was ticked", lambda: time.time() - earlier_ticked > 61, timeout=10)
            check(earlier.checked("自动喊话") == 1 and not balloons(earlier), "the earlier one stopped")
            earlier.click("Button", "自动喊话")
            check(wait_quiet(earlier, earlier_target) == [], f"the target received {earlier_target.lines()}")
    finally:
        earlier.close()
        if later:
            later.close()
        earlier_target.close()
        later_target.close()


# ---- settings stored while an Ulmora runs -------------------------------------------------------
# Each Ulmora keeps the settings it started with, and what its own menu, dialogs and 方案 change:
# what another Ulmora (its 运行设置) or the user by hand stores meanwhile is the default of the
# Ulmoras started after it, not a change of those running.

def armed(lines, targets, interval, mode=None, at=None):
    """Ulmora started with the run settings stored now, loaded, picked and ready to tick; `at`
    moves its window there first (two Ulmoras open at the same place)."""
    app = Ulmora()
    try:
        if at:
            app.move(*at)
        load_through_dialog(app, write_gbk("later.txt", lines))
        press_first_button(pick(app, targets[0]))
        app.set_interval(interval)
        if mode:
            app.click("Button", mode)
            wait_for(mode + " selected", lambda: app.checked(mode) == 1)
    except BaseException:
        app.close()
        raise
    return app


@case("stored while an Ulmora runs, StopAfterLines, NoRepeat, AllWindows and KeyDelay leave its next tick of the "
      "box as it was: past the lines, to the picked window alone, the tip without them")
def test_running_window_keeps_its_settings():
    RunSettings.forget()
    first = Target("后来设置 运行中", x=660, y=60)
    second = Target("后来设置 运行中", x=660, y=300)
    app = armed(["甲", "乙"], [first], "0.4", mode="随机模式")
    try:
        with RunSettings(StopAfterLines=2, NoRepeat=1, AllWindows=1, KeyDelay=40):
            check(lines_of(tip_text(app)) == [TIP, "目标窗口：后来设置 运行中"], f"tip {tip_text(app)!r}")
            app.click("Button", "自动喊话")
            wait_for("five lines", lambda: len(first.lines()) >= 5 or app.checked("自动喊话") == 0, timeout=30,
                     step=0.05)
            check(app.checked("自动喊话") == 1, f"the run stopped after {first.lines()}")
            got = stop_sending(app, first)
            check(len(got) >= 5 and set(got) <= {"甲", "乙"}, f"the picked window received {got}")
            check(second.lines() == [], f"the other window with the title received {second.lines()}")
    finally:
        app.close()
        first.close()
        second.close()


def run_started_after(values, lines, targets, interval="0.4", mode=None, timeout=30):
    """Stores `values`, then starts an Ulmora, ticks its box and waits for the run to stop by itself."""
    with RunSettings(**values):
        app = armed(lines, targets, interval, mode)
        try:
            app.click("Button", "自动喊话")
            wait_for("the box ticked", lambda: app.checked("自动喊话") == 1, timeout=5)
            wait_for("the run's own stop", lambda: app.checked("自动喊话") == 0, timeout=timeout, step=0.1)
            return [wait_quiet(app, t) for t in targets]
        finally:
            app.close()


@case("stored while another Ulmora runs, StopAfterLines=2 holds in an Ulmora started after it: two lines and the stop")
def test_lines_stored_late():
    with Target("后来设置 行数", x=660, y=80) as target:
        got, = run_started_after({"StopAfterLines": 2}, ["一", "二", "三"], [target])
        check(got == ["一", "二"], f"the target received {got}")


@case("stored while another Ulmora runs, NoRepeat=1 holds in an Ulmora started after it: two texts at random alternate")
def test_no_repeat_stored_late():
    with Target("后来设置 不重复", x=660, y=80) as target:
        got, = run_started_after({"NoRepeat": 1, "StopAfterLines": 8}, ["甲", "乙"], [target], mode="随机模式")
        check(len(got) == 8 and all(a != b for a, b in zip(got, got[1:])), f"the target received {got}")


@case("stored while another Ulmora runs, AllWindows=1 holds in an Ulmora started after it: both windows with the title get each line")
def test_all_windows_stored_late():
    first = Target("后来设置 多开", x=660, y=60)
    second = Target("后来设置 多开", x=660, y=300)
    try:
        got = run_started_after({"AllWindows": 1, "StopAfterLines": 2}, ["一", "二", "三"], [first, second],
                                interval="0.8")
        check(got == [["一", "二"], ["一", "二"]], f"the windows received {got}")
    finally:
        first.close()
        second.close()


@case("stored while another Ulmora runs, KeyDelay=40 holds in an Ulmora started after it: a target that drops keys less than 25 ms apart gets the whole line")
def test_key_delay_stored_late():
    from pace_e2e import CharTarget
    target = CharTarget("后来设置 按键间隔", min_gap=25)
    try:
        line = "慢慢打字 Abc 123"
        got, = run_started_after({"KeyDelay": 40, "StopAfterLines": 1}, [line], [target], interval="1")
        check(got == [line], f"the target received {got}")
        check(all(kept for _, _, kept, _ in target.chars()), f"characters were dropped: {target.chars()}")
    finally:
        target.close()


def main():
    RunSettings.forget()
    return run_cases([test_stop_after_lines, test_all_windows, test_stop_after_minutes,
                      test_running_window_keeps_its_settings, test_lines_stored_late, test_no_repeat_stored_late,
                      test_all_windows_stored_late, test_key_delay_stored_late])


if __name__ == "__main__":
    sys.exit(main())
