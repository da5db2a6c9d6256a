"""Soak of the real Ulmora.exe under Wine: many ticks at the shortest interval against a logging
target in sequential mode, then the program's handles, GDI and USER objects and private memory
compared with the same figures after the first ticks. Run by `tests/e2e/run_suite.sh soak` (short) and
bench/soak.sh (long), which set up the Wine test bed; prints the figures and "PASS name" or
"FAIL name: why".

    soak.py [--ticks N] [--baseline N] [--interval SECONDS]

Where Wine leaves a system figure unimplemented the nearest real count stands in, and the table says
which: GetProcessHandleCount answers 0 under Wine, so the handles come from the system's handle
list; GetGuiResources is not implemented, so the GDI objects come from the process's GDI handle
table and the USER objects are its windows; PrivateUsage is 0, so the private memory is the committed
private part of the process's address space, added up region by region (the same figure Windows calls
private bytes). The Linux resident pages are printed beside it but not judged: they move when the
host pages memory out and back in, which a busy machine does at any time.
"""
import argparse
import os
import sys
import time

from ulmora_driver import (Target, Ulmora, case, check, load_through_dialog, pick, press_first_button, stop_sending,
                           results, wait_for, write_gbk)

# Short lines keep a tick well inside 10 ms; one is Chinese, typed as Unicode keys.
LINES = ["L1 一", "L2 two", "L3 三", "L4", "L5 五", "L6", "L7 七", "L8", "L9 九"]

# Allowed growth between the figures after the first ticks and those at the end. Nothing a tick
# does creates a lasting object, so the counts must not move; the few handles allow for what Wine
# opens lazily on its own (a registry key, an event) the first time some call needs it. The
# process heap may still settle a little after the first 100 ticks (a free-list bucket, the
# keyboard-layout cache), which 256 KiB covers; a leak of 32 bytes a tick over 10,000 ticks is
# more than that.
TOLERANCE = {"handles": 4, "gdi": 0, "user": 0, "private": 256 * 1024}


def linux_private_bytes(pid):
    """Private resident memory of a Linux process (Private_Clean + Private_Dirty), in bytes."""
    total = 0
    with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as f:
        for line in f:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1]) * 1024
    return total


def settled_figures(app, reads=3):
    """The figures, each the lowest of a few reads. While the sending runs, the program is caught now
    and then in the middle of a repaint, with a region or device context it frees a moment later;
    an object that is really kept shows in every read."""
    taken = [figures(app) for _ in range(reads)]
    return {key: min((t[key] for t in taken), key=lambda figure: figure[0]) for key in taken[0]}


def figures(app):
    """The four figures with where each came from."""
    raw = app.figures()
    check(raw and raw.get("found"), "the program's process could not be read")
    out = {}
    handles = raw["handles"]["value"]
    if handles:
        out["handles"] = (handles, "GetProcessHandleCount")
    else:
        check(raw["listed_handles"] is not None, "no handle count at all")
        out["handles"] = (raw["listed_handles"], "system handle list")
    if raw["gdi"]["value"] is not None:
        out["gdi"] = (raw["gdi"]["value"], "GetGuiResources")
    else:
        check(raw["tabled_gdi"] is not None, "no GDI count at all")
        out["gdi"] = (raw["tabled_gdi"], "GDI handle table")
    if raw["user"]["value"] is not None:
        out["user"] = (raw["user"]["value"], "GetGuiResources")
    else:
        out["user"] = (raw["windows"], "windows of the process")
    if raw["private"]["value"]:
        out["private"] = (raw["private"]["value"], "PrivateUsage")
    else:
        check(raw["committed_private"] is not None, "no private memory figure at all")
        out["private"] = (raw["committed_private"], "committed private regions")
    out["resident"] = (linux_private_bytes(app.process.pid), "Linux private resident, not judged")
    out["working_set"] = (raw["working_set"]["value"], "WorkingSetSize")
    return out


class LogCounter:
    """Counts the target's logged lines without reading the whole log every time."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.count = 0

    def update(self):
        if os.path.exists(self.path):
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                chunk = f.read()
            # Only whole lines count; a line still being written is taken next time.
            end = chunk.rfind(b"\n") + 1
            self.count += chunk[:end].count(b"\n")
            self.offset += end
        return self.count


def ticks_for(lines_received, n):
    # Each round is n lines and one empty tick; r lines took at least this many ticks.
    return lines_received + max(0, lines_received - 1) // n


def run(ticks, baseline, interval):
    n = len(LINES)
    target = Target("浸泡测试目标", x=840, y=80)
    app = Ulmora()
    points = {}
    try:
        load_through_dialog(app, write_gbk("soak.txt", LINES))
        wait_for("the lines in List1", lambda: app.items() == LINES)
        press_first_button(pick(app, target))
        app.set_interval(f"{interval:g}")
        counter = LogCounter(target.log)
        app.click("Button", "自动喊话")
        started = time.time()
        # The end figures are read once the sending has stopped and the program is idle, so nothing
        # still being painted counts there; a figure that grows with the ticks still shows.
        marks = [(baseline, "first"), (ticks // 2, "middle"), (ticks, "stopped")]
        last_count, last_change = 0, time.time()
        for mark, name in marks:
            while ticks_for(counter.update(), n) < mark:
                if counter.count != last_count:
                    last_count, last_change = counter.count, time.time()
                check(time.time() - last_change < 15, f"no line for 15 s after {counter.count} lines")
                time.sleep(0.05)
            if name != "stopped":
                points[name] = (ticks_for(counter.count, n), time.time() - started, settled_figures(app))
        elapsed = time.time() - started
        # Stopped with the stop key, as a user stops at this rate: the focus stays with the target,
        # so the last line arrives whole.
        got = stop_sending(app, target)
        done = ticks_for(len(got), n)
        points["end"] = (done, time.time() - started, settled_figures(app))
        print(f"soak: {done} ticks ({len(got)} lines) in {elapsed:.1f} s, {1000 * elapsed / max(1, points['end'][0]):.2f} ms a tick;"
              f" interval {interval * 1000:g} ms")
        print(f"{'figure':<13}{'after ' + str(points['first'][0]) + ' ticks':>22}{'after ' + str(points['middle'][0]):>18}"
              f"{'stopped at ' + str(points['end'][0]):>18}{'growth':>10}{'allowed':>10}  source")
        for key in ("handles", "gdi", "user", "private", "resident", "working_set"):
            first, middle, end = (points[p][2][key][0] for p in ("first", "middle", "end"))
            allowed = TOLERANCE.get(key)
            print(f"{key:<13}{first:>22}{middle:>18}{end:>18}{end - first:>10}{'' if allowed is None else allowed:>10}"
                  f"  {points['end'][2][key][1]}")
        return got, points
    finally:
        app.close()
        target.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ticks", type=int, default=10000)
    parser.add_argument("--baseline", type=int, default=100)
    parser.add_argument("--interval", type=float, default=0.01)
    args = parser.parse_args()
    outcome = {}

    @case(f"soak of {args.ticks} ticks at {args.interval:g} s runs through")
    def soak():
        outcome["got"], outcome["points"] = run(args.ticks, args.baseline, args.interval)

    soak()
    if "got" not in outcome:
        return 1

    @case("every line arrives, in order, round after round")
    def in_order():
        got = outcome["got"]
        expected = [LINES[i % len(LINES)] for i in range(len(got))]
        wrong = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b), None)
        check(wrong is None, f"line {wrong} is {got[wrong]!r}, expected {expected[wrong]!r}"
                             f" (around it: {got[max(0, wrong - 3):wrong + 3]})" if wrong is not None else "")
        check(ticks_for(len(got), len(LINES)) >= args.ticks, f"only {len(got)} lines")

    @case("handles, GDI and USER objects and private memory do not grow")
    def no_growth():
        first, end = outcome["points"]["first"][2], outcome["points"]["end"][2]
        grown = [f"{key} {first[key][0]} -> {end[key][0]}" for key, allowed in TOLERANCE.items()
                 if end[key][0] - first[key][0] > allowed]
        check(not grown, "grew: " + ", ".join(grown))

    in_order()
    no_growth()
    return 1 if any(error for _, error in results) else 0


if __name__ == "__main__":
    sys.exit(main())
