"""A pause between keys (the run setting KeyDelay) under Wine: the gaps between the characters a target
receives in every delivery, a target that drops characters coming too close together, a slow line
stopped part way by F10 or a click, and ticks that come while a slow line is still being typed.
Run by `run_suite.sh pace`; prints "PASS name" or "FAIL name: why" per case."""
import os
import statistics
import sys
import time

from run_e2e import RunSettings
from stop_key_e2e import keyboard_to, person_click, press_f10
from ulmora_driver import (run_cases, CAPTION, PROBE, SETTINGS_KEY, WORK, Target, Ulmora, case, check,
                           forget_settings, load_through_dialog, pick, press_first_button, probe, stop_sending,
                           store_settings, wait_for, wait_quiet, wine, winpath, write_gbk)
from ulmora_driver import afterwards, arm, reg_add

ENTER = 0x0D
CTRL_V = 0x16  # the character Ctrl+V makes: one per pasted run


def settings(key_delay, delivery="TypeCharacters"):
    """Stores the settings the next Ulmora starts with: this pause and delivery, every other run
    setting at 0."""
    RunSettings.forget()
    store_settings({"KeyDelay": key_delay})
    reg_add(SETTINGS_KEY, "Delivery", "REG_SZ", delivery)


class CharTarget(Target):
    """A target that logs every character it is sent (its key time on the system's tick count, in
    ms, and its arrival), optionally dropping those that come less than `min_gap` ms apart."""

    def __init__(self, title, min_gap=0, x=700, y=80):
        self.chars_file = os.path.join(WORK, f"chars{Target.count + 1}.log")
        if os.path.exists(self.chars_file):
            os.remove(self.chars_file)
        extra = ["--chars", winpath(self.chars_file)] + (["--min-gap", str(min_gap)] if min_gap else [])
        super().__init__(title, x=x, y=y, options=extra)

    def chars(self):
        """(key time ms, arrival s, kept, code) of each character so far."""
        if not os.path.exists(self.chars_file):
            return []
        with open(self.chars_file, encoding="ascii") as f:
            rows = [line.split() for line in f if line.endswith("\n")]
        return [(int(key), float(arrival), state == "kept", int(code, 16)) for key, arrival, state, code in rows]


def gaps(rows):
    return [b - a for a, b in zip(rows, rows[1:])]


def first_line_chars(target):
    """The characters of the first line, its Enter included, once that Enter has come."""
    rows = target.chars()
    ends = [i for i, row in enumerate(rows) if row[3] == ENTER]
    return rows[:ends[0] + 1] if ends else None


# ---- cases ------------------------------------------------------------------------------------

# The key times are the system's tick count at each key it was sent, in whole milliseconds: a
# pause of 40 ms may read a millisecond short, and the server's clock lags a little when it is
# busy.
AT_LEAST = 37

DELIVERIES = [
    # (stored name, line, what the target's edit holds, characters it reads)
    ("TypeCharacters", "慢慢打字 Abc 123", "慢慢打字 Abc 123", 12),
    ("SimulateKeys", "Slow keys 42!", "Slow keys 42!", 13),
    # Paste: two runs and a key between them; each run reaches the target as one Ctrl+V.
    ("Paste", "你好+a世界", "你好A世界", 3),
]


@case("KeyDelay 40 in every delivery: each character (a pasted run as one) and the Enter come at least 40 ms after the one before; a target that drops characters less than 25 ms apart gets every one")
def test_gaps_in_every_delivery():
    for delivery, line, arrives, reads in DELIVERIES:
        settings(40, delivery)
        target = CharTarget("按键间隔 " + delivery, min_gap=25)
        with afterwards(target.close), Ulmora() as app:
            arm(app, target, f"gap-{delivery}.txt", [line], "1")
            if delivery == "Paste":
                check(wine(PROBE, "setclip", "用户复制的 copied")[0] == 0, "the test could not set the clipboard")
            app.click("Button", "自动喊话")
            rows = wait_for("the line's Enter", lambda: first_line_chars(target), timeout=20, step=0.05)
            got = stop_sending(app, target, cut_short=True)
            codes = [code for _, _, _, code in rows]
            key_gaps = gaps([key for key, _, _, _ in rows])
            arrival_gaps = [round(g * 1000, 1) for g in gaps([arrival for _, arrival, _, _ in rows])]
            print(f"  {delivery}: key gaps {key_gaps} ms; arrival gaps median {statistics.median(arrival_gaps)} ms, "
                  f"min {min(arrival_gaps)} ms", flush=True)
            check(min(key_gaps) >= AT_LEAST, f"{delivery}: keys came {min(key_gaps)} ms apart: {key_gaps}")
            check(all(kept for _, _, kept, _ in rows), f"{delivery}: characters were dropped: {rows}")
            check(got[:1] == [arrives], f"{delivery}: the target received {got}")
            check(len(rows) == reads + 1, f"{delivery}: the target read {len(rows)} characters: {[hex(c) for c in codes]}")
            if delivery == "Paste":
                check(codes == [CTRL_V, ord("A"), CTRL_V, ENTER], f"paste: the target read {[hex(c) for c in codes]}")
                # Other programs could use the clipboard during the pauses; afterwards it holds the
                # user's text again.
                clip = probe("getclip") or {}
                check(clip.get("text") == "用户复制的 copied", f"the clipboard holds {clip}")


@case("with KeyDelay 0 the line comes all at once and a target that drops characters less than 25 ms apart loses it")
def test_dropping_target_at_full_speed():
    line = "一帧一个字 frame by frame"
    settings(0)
    target = CharTarget("丢字窗口", min_gap=25)
    with afterwards(target.close), Ulmora() as app:
        arm(app, target, "drop.txt", [line], "1")
        app.click("Button", "自动喊话")
        rows = wait_for("the line's Enter", lambda: first_line_chars(target), timeout=20, step=0.05)
        stop_sending(app, target, cut_short=True)
        dropped = [row for row in rows if not row[2]]
        target.close()
        got = target.lines()
        check(len(dropped) >= len(rows) // 2, f"{len(dropped)} of {len(rows)} characters dropped at full speed")
        check(line not in got, f"the whole line arrived at full speed: {got}")


def stop_part_way(app, target, stop):
    """Waits for a few characters of a slow line, stops it with `stop` and checks that nothing of
    it follows: no character, no Enter, nothing typed into Ulmora. Returns how many came."""
    before = len(target.chars())
    interval_before = app.text1()
    wait_for("five characters", lambda: len(target.chars()) >= before + 5, timeout=15, step=0.02)
    # The window answers while the line is typed.
    started = time.time()
    check(app.answers(timeout=1.0), "the window does not answer while a slow line is typed")
    print(f"  the window answered within {(time.time() - started) * 1000:.0f} ms", flush=True)
    stop(app, target)
    wait_for("the box unticked", lambda: app.checked("自动喊话") == 0, timeout=5)
    wait_quiet(app, target, cut_short=True)
    typed = len(target.chars())
    # Nothing more comes: watched for a few of the pauses that the rest would have taken.
    watch_until = time.time() + 1.0
    while time.time() < watch_until:
        check(len(target.chars()) == typed, f"characters came after the stop: {target.chars()[typed:]}")
        time.sleep(0.05)
    check(ENTER not in [code for _, _, _, code in target.chars()], "an Enter came")
    check(app.text1() == interval_before, f"keys reached Ulmora's own window: {app.text1()!r}")
    # A line cut short has not been sent: List1 does not show it.
    selected = (probe("items", CAPTION, 0) or {}).get("selected")
    check(selected == [], f"List1 shows a line as sent: {selected}")
    return typed - before


@case("F10 or a click on 自动喊话 part way through a slow line stops it: no further character, no Enter; the window answered meanwhile")
def test_slow_line_stopped_part_way():
    # KeyDelay 150 and 30 characters: 4.5 s a line.
    settings(150)
    lines = ["abcdefghijklmnopqrstuvwxyz0123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ4567"]
    target = CharTarget("慢速行")
    with afterwards(target.close), Ulmora() as app:
        arm(app, target, "slow.txt", lines, "6")
        person_click(app, "自动喊话")

        def by_f10(app, target):
            keyboard_to(target)
            press_f10()

        first = stop_part_way(app, target, by_f10)
        # Again, from the next line, stopped by a click this time.
        person_click(app, "自动喊话")
        second = stop_part_way(app, target, lambda app, target: person_click(app, "自动喊话"))
        target.close()
        got = target.lines()
        check(got == ["PENDING:" + lines[0][:first] + lines[1][:second]],
              f"the target logged {got} after {first} and {second} characters")


@case("ticks that come while a slow line is typed start nothing: the lines arrive whole, in order, none skipped")
def test_ticks_during_a_slow_line():
    settings(40)
    lines = ["第一行 aaaaaaaaaaaaaaa", "第二行 bbbbbbbbbbbbbbb", "第三行 ccccccccccccccc"]
    target = CharTarget("慢速多行")
    with afterwards(target.close), Ulmora() as app:
        # A line takes about 0.8 s, the interval is 0.3 s.
        arm(app, target, "ticks.txt", lines, "0.3")
        app.click("Button", "自动喊话")
        wait_for("five lines", lambda: len(target.lines()) >= 5, timeout=30, step=0.05)
        got = stop_sending(app, target, cut_short=True)
        whole = [l for l in got if not l.startswith("PENDING:")]
        expected = (lines * 3)[:len(whole)]
        check(whole == expected, f"the target logged {got}")
        rows = target.chars()
        key_gaps = gaps([key for key, _, _, _ in rows])
        close = [(i, key_gaps[i], hex(rows[i][3]), hex(rows[i + 1][3])) for i in range(len(key_gaps))
                 if key_gaps[i] < AT_LEAST]
        check(not close, f"keys came less than 40 ms apart (index, ms, codes): {close}")


@case("AllWindows with KeyDelay 40 and StopAfterLines 2: each line goes whole into one window after the other, paced in both, and the run stops once the second line is out in both")
def test_all_windows_paced():
    lines = ["甲 slow one", "乙 slow two", "丙 three"]
    with RunSettings(KeyDelay=40, AllWindows=1, StopAfterLines=2):
        first = CharTarget("多开 慢速", x=660, y=60)
        second = CharTarget("多开 慢速", x=660, y=300)
        app = Ulmora()
        try:
            # A line takes about half a second in each window: the ticks between start nothing.
            arm(app, first, "windows.txt", lines, "0.3")
            app.click("Button", "自动喊话")
            wait_for("the stop after two lines", lambda: app.checked("自动喊话") == 0, timeout=30, step=0.05)
            for target in (first, second):
                wait_quiet(None, target)
                check(target.lines() == lines[:2], f"a window got {target.lines()}")
                key_gaps = gaps([key for key, _, _, _ in target.chars()])
                check(min(key_gaps) >= AT_LEAST, f"keys came {min(key_gaps)} ms apart in a window: {key_gaps}")
            # One window at a time: the other's line begins only after this one's Enter.
            order = sorted([(key, name, code) for name, target in (("first", first), ("second", second))
                            for key, _, _, code in target.chars()])
            switches = [(a, b) for a, b in zip(order, order[1:]) if a[1] != b[1]]
            check(all(a[2] == ENTER and b[0] - a[0] >= AT_LEAST for a, b in switches),
                  f"the windows' keys were mixed: {switches}")
            check(len(switches) == 3, f"{len(switches)} switches between the windows: {switches}")
        finally:
            app.close()
            first.close()
            second.close()


@case("KeyHold 30 in the deliveries that type keys: a target that acts only on keys held at least 20 ms gets the "
      "line whole while the window answers; with KeyHold 0 it drops every key, the Enter included")
def test_keys_held():
    line = "hold 按住 Ab1"
    for delivery, hold in (("TypeCharacters", 30), ("SimulateKeys", 30), ("TypeCharacters", 0)):
        settings(0, delivery)
        store_settings({"KeyHold": hold})
        target = Target(f"按住 {delivery} {hold}", x=700, y=80, options=["--min-hold", "20"])
        with afterwards(target.close), Ulmora() as app:
            arm(app, target, f"hold-{delivery}-{hold}.txt", [line], "1")
            app.click("Button", "自动喊话")
            if hold:
                wait_for("part of the line in the edit", lambda: (target.drained() or (0, False))[1], timeout=20,
                         step=0.02)
                check(app.answers(timeout=1.0), "the window does not answer while keys are held")
                wait_for("the whole line", lambda: line in target.lines(), timeout=20, step=0.05)
            else:
                wait_for("the Enter dropped", lambda: "SHORT:{ENTER}" in target.lines(), timeout=20, step=0.05)
            got = stop_sending(app, target, cut_short=True)
            short = [row for row in got if row.startswith("SHORT:")]
            if hold:
                check(got[:1] == [line] and not short, f"{delivery}: the target received {got}")
            else:
                check(line not in got and len(short) >= len(line), f"without a hold the target received {got}")


def main():
    cases = [test_gaps_in_every_delivery, test_dropping_target_at_full_speed, test_slow_line_stopped_part_way,
             test_ticks_during_a_slow_line, test_all_windows_paced, test_keys_held]
    try:
        return run_cases(cases)
    finally:
        forget_settings()


if __name__ == "__main__":
    sys.exit(main())
