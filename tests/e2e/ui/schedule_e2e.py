"""定时 end to end under Wine: the dialog driven with real keys through the system menu, a start a few
seconds ahead (the first line at that time, not before, by the target's own clock), a stop time, and
每天, which keeps the box ticked for the next day's start. Wine's local time is the machine's, so the
times typed are taken from Python's local clock. Run by `run_suite.sh schedule`; prints "PASS name"
or "FAIL name: why" per case."""
import math
import os
import subprocess
import sys
import time

from ulmora_driver import write_scheme, read_text
from ulmora_driver import (run_cases, ARTIFACTS, INTERVAL, WORK, Target, Ulmora, balloons, case, check, choose_from_system_menu,
                           dialogs, forget_settings,
                           message_box, probe, stop_sending, stored_settings, tip_lines, wait_for, wait_gone,
                           wait_quiet, winpath, drain, xdo)
from ulmora_driver import afterwards

LINES = ["定时 一", "定时 二", "定时 三"]
START_ON, START, STOP_ON, STOP, DAILY = 601, 602, 603, 604, 605
BAD_TIME = "请输入 0:00 到 23:59:59 之间的时间，例如 21:30。"
STOP_NOTICE = "已到定时停止的时间，自动喊话已停止。"
# How long after its time a start or a stop may be seen: the program keeps to the second; the rest
# is Wine bringing the target forward and typing on a loaded machine.
LATE = 2.0


def clock_text(at):
    """The local time of day of the epoch second `at`, as the dialog takes it: H:MM:SS."""
    t = time.localtime(at)
    return f"{t.tm_hour}:{t.tm_min:02}:{t.tm_sec:02}"


def seconds_ahead(n):
    """The epoch second n seconds from now, on a whole second."""
    return math.ceil(time.time()) + n


def open_schedule(app):
    """Opens 定时 with real keys: Alt+Space opens the system menu, D takes the item. Returns the dialog
    once it is in front with the focus on its first box."""
    choose_from_system_menu(app, "d")
    return wait_for("定时 in front with the focus on a control", lambda: next(
        (d for d in dialogs() if d["title"] == "定时" and d["front"] and d["focus"]), None))


def controls(dialog):
    info = probe("handle", dialog["hwnd"])
    check(info and info.get("found"), "the dialog could not be read")
    return info, {c["id"]: c for c in info["controls"]}


def fields(dialog):
    """(start ticked, start text, stop ticked, stop text, 每天 ticked) as the dialog shows them."""
    _, by_id = controls(dialog)
    return (by_id[START_ON]["checked"], by_id[START]["text"], by_id[STOP_ON]["checked"], by_id[STOP]["text"],
            by_id[DAILY]["checked"])


def fill(start=None, stop=None, daily=False):
    """With the focus on the first box of a dialog whose boxes are unticked: ticks and types what is
    given, then 确定 (Enter)."""
    for text in (start, stop):
        if text is None:
            xdo("key", "Tab", "Tab")
        else:
            xdo("key", "space", "Tab")
            xdo("type", text)
            xdo("key", "Tab")
    if daily:
        xdo("key", "space")
    xdo("key", "Return")


def schedule(app, start=None, stop=None, daily=False):
    dialog = open_schedule(app)
    fill(start, stop, daily)
    wait_gone(dialog)


def ready(target, name):
    """Ulmora with the lines and the target from a 方案 on its command line, ready to tick."""
    return Ulmora(winpath(write_scheme(name, [("Target", target.title), ("Interval", str(INTERVAL))], LINES)))


def first_keys(target):
    return [first for first, _ in target.times()]


@case("定时 opens with Alt+Space, D, its controls in the given order; a bad time is refused with its message and "
      "the cursor back in that box; an unticked box keeps its text; nothing is stored in the registry")
def test_dialog():
    forget_settings()
    with afterwards(forget_settings), Ulmora() as app:
        dialog = open_schedule(app)
        info, by_id = controls(dialog)
        by_hwnd = {c["hwnd"]: c for c in info["controls"]}
        order = [by_hwnd[h]["id"] for h in info["tab"]]
        check(order == [START_ON, START, STOP_ON, STOP, DAILY, 1, 2], f"tab order {order}")
        check([by_hwnd[h]["text"] for h in info["tab"] if by_hwnd[h]["class"].lower() == "button"] ==
              ["在", "在", "每天", "确定", "取消"], "the boxes and buttons")
        check(info["focus"] == by_id[START_ON]["hwnd"], "the focus is not on the first box")
        check(fields(dialog) == (0, "", 0, "", 0), f"a new window's schedule {fields(dialog)}")

        # A ticked box with no time of the day, and then one with a stop time out of range.
        for start, stop, bad in (("25:00", None, START), ("21:30", "8:60", STOP)):
            fill(start, stop)
            box = message_box(BAD_TIME, "Ulmora")
            xdo("key", "Return")
            wait_gone(box, "the message to close")
            wait_for("the cursor back in the box", lambda: controls(dialog)[0]["focus"] == controls(dialog)[1][bad]["hwnd"])
            edit = controls(dialog)[1][bad]
            check(edit["sel"] == [0, len(edit["text"])], f"{edit['text']!r} with {edit['sel']} selected")
            xdo("key", "Escape")
            wait_gone(dialog)
            dialog = open_schedule(app)

        # 每天 and a start; a stop time typed with its box left unticked.
        xdo("key", "space", "Tab")
        xdo("type", "21:30")
        xdo("key", "Tab", "Tab")
        xdo("type", "8:00")
        xdo("key", "Tab", "space", "Return")
        wait_gone(dialog)
        dialog = open_schedule(app)
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "schedule.png")], check=False)
        check(fields(dialog) == (1, "21:30:00", 0, "8:00", 1), f"the dialog shows {fields(dialog)}")
        xdo("key", "Escape")
        wait_gone(dialog)
        check(not any(k in stored_settings() for k in ("StartAt", "StopAt", "Daily")), f"stored {stored_settings()}")


@case("a start a few seconds ahead (H:MM:SS): the box stays ticked and nothing goes, the notice and the tip say when; "
      "the first line comes at that time, not before, then one every interval; unticking ends it")
def test_start_ahead():
    forget_settings()
    with afterwards(forget_settings), Target("定时 开始", x=660, y=80) as target, ready(target, "定时开始.ulmora") as app:
        # The lead leaves room for reading the notice and the tip before the start.
        start = seconds_ahead(8)
        schedule(app, start=clock_text(start))
        app.click("Button", "自动喊话")
        notice = f"将在 {clock_text(start)} 开始喊话。"
        shown = wait_for("the notice", lambda: [b["text"] for b in balloons(app)], timeout=5)
        check(shown == [notice], f"balloons {shown}")
        check(app.checked("自动喊话") == 1 and target.lines() == [], f"before the time: {target.lines()}")
        check(tip_lines(app)[-1] == notice, f"the tip {tip_lines(app)}")

        wait_for("two lines", lambda: len(target.times()) >= 2, timeout=start - time.time() + 10, step=0.05)
        first, second = first_keys(target)[:2]
        check(start <= first <= start + LATE, f"the first line at {first - start:+.3f} s from its time")
        check(second - first >= INTERVAL / 2, f"the second {second - first:.3f} s after the first")
        check(target.lines()[:2] == LINES[:2], f"the target got {target.lines()}")
        stop_sending(app, target)


@case("a stop time: the lines go until it, then the box is unticked with its notice")
def test_stop_time():
    forget_settings()
    with afterwards(forget_settings), Target("定时 停止", x=660, y=80) as target, ready(target, "定时停止.ulmora") as app:
        stop = seconds_ahead(4)
        schedule(app, stop=clock_text(stop))
        app.click("Button", "自动喊话")
        got = wait_quiet(app, target, timeout=stop - time.time() + 15)
        check(time.time() >= stop, "unticked before the stop time")
        check([b["text"] for b in balloons(app)] == [STOP_NOTICE], f"balloons {[b['text'] for b in balloons(app)]}")
        firsts = first_keys(target)
        check(got and firsts, "no line went out")
        check(firsts[-1] <= stop + LATE, f"a line began {firsts[-1] - stop:+.3f} s from the stop")
        check(firsts[-1] >= stop - INTERVAL - LATE, f"the last line {firsts[-1] - stop:+.3f} s from the stop")


@case("每天 with a start and a stop: lines from the start to the stop, then the box stays ticked, the notice "
      "says 明天 and the tip names the start again")
def test_daily():
    forget_settings()
    with afterwards(forget_settings), Target("定时 每天", x=660, y=80) as target, ready(target, "定时每天.ulmora") as app:
        start = seconds_ahead(4)
        stop = start + 3
        schedule(app, start=clock_text(start), stop=clock_text(stop), daily=True)
        app.click("Button", "自动喊话")
        again = f"明天 {clock_text(start)} 再开始喊话。"
        wait_for("the notice of the next day", lambda: again in [b["text"] for b in balloons(app)],
                 timeout=stop - time.time() + 10)
        check(app.checked("自动喊话") == 1, "the box was unticked")
        drain(target)
        wait_for("the target to read every key", lambda: target.quiet() is not None)
        firsts = first_keys(target)
        check(firsts, "no line went out")
        check(start <= firsts[0] <= start + LATE, f"the first line {firsts[0] - start:+.3f} s from the start")
        check(firsts[-1] <= stop + LATE, f"a line began {firsts[-1] - stop:+.3f} s from the stop")
        check(tip_lines(app)[-1] == f"将在 {clock_text(start)} 开始喊话。", f"the tip {tip_lines(app)}")
        app.click("Button", "自动喊话")
        wait_for("the box unticked", lambda: app.checked("自动喊话") == 0)
        check(all(not line.startswith("将在") for line in tip_lines(app)), f"the tip {tip_lines(app)}")


@case("a 方案 with StartAt opened with /start: the box ticked, nothing sent, the tip names the start; the dialog "
      "shows it, a change there holds at once and Ctrl+S writes it back; unticking ends the wait; an unticked box is "
      "written as an empty value and keeps its text in the dialog")
def test_scheme_start_switch():
    forget_settings()
    with afterwards(forget_settings), Target("定时 方案", x=660, y=80) as target:
        start = time.time() + 3600
        path = write_scheme("定时.ulmora", [("Target", target.title), ("Interval", "0.4"),
                                            ("StartAt", clock_text(start)), ("StopAt", ""), ("Daily", "0")], LINES)
        with Ulmora(winpath(path), "/start") as app:
            wait_for("自动喊话 ticked by /start", lambda: app.checked("自动喊话") == 1, timeout=10)
            check(tip_lines(app)[-1] == f"将在 {clock_text(start)} 开始喊话。", f"the tip {tip_lines(app)}")
            dialog = open_schedule(app)
            check(fields(dialog) == (1, clock_text(start), 0, "", 0), f"the dialog shows {fields(dialog)}")
            # The start an hour later still, and a stop time: the wait moves at once.
            later = start + 3600
            xdo("key", "Tab")
            xdo("type", clock_text(later))
            xdo("key", "Tab", "space", "Tab")
            xdo("type", "0:00:05")
            xdo("key", "Return")
            wait_gone(dialog)
            check(tip_lines(app)[-1] == f"将在 {clock_text(later)} 开始喊话。", f"the tip {tip_lines(app)}")
            check(target.lines() == [], f"the target got {target.lines()}")
            app.click("Static", "秒")
            wait_for("Ulmora in front", lambda: app.refresh().get("foreground"))
            xdo("key", "ctrl+s")
            wait_for("the 方案 written back", lambda: f"StartAt={clock_text(later)}\r\n" in read_text(path))
            check("StopAt=0:00:05\r\nDaily=0\r\n" in read_text(path), f"the 方案 holds {read_text(path)!r}")
            # Unticking ends the wait. An unticked box is written as an empty value; its text stays in
            # the dialog.
            app.click("Button", "自动喊话")
            wait_for("the box unticked", lambda: app.checked("自动喊话") == 0)
            dialog = open_schedule(app)
            xdo("key", "space", "Return")
            wait_gone(dialog)
            app.click("Static", "秒")
            wait_for("Ulmora in front", lambda: app.refresh().get("foreground"))
            xdo("key", "ctrl+s")
            wait_for("the 方案 written back", lambda: "StartAt=\r\n" in read_text(path))
            dialog = open_schedule(app)
            check(fields(dialog) == (0, clock_text(later), 1, "0:00:05", 0), f"the dialog shows {fields(dialog)}")
            xdo("key", "Escape")
            wait_gone(dialog)
            check(wait_quiet(app, target) == [], f"the target got {target.lines()}")


def main():
    return run_cases([test_dialog, test_start_ahead, test_stop_time, test_daily, test_scheme_start_switch])


if __name__ == "__main__":
    sys.exit(main())
