"""Ulmora.exe typing into programs nobody here wrote: the Notepad and WordPad that Wine ships, which
read their keys at their own pace (Notepad about 6 ms a character; WordPad, a RichEdit, repaints
while it handles {HOME}, {END} and {LEFT}). The person's own window is in front and the front is
given back after every line (发送后回到原来的窗口, on by default), in each foreground delivery:
every line must arrive whole, read back from the program's own edit, and nothing may reach the
person's window. A target that stops reading for a while gets the notice, its line not counted,
and keeps the front until it reads again. Run by `run_suite.sh wine_programs`; prints "PASS name" or "FAIL name: why" per case."""
import os
import sys

from ulmora_driver import write_scheme
from ulmora_driver import (run_cases, WORK, Target, Ulmora, balloons, case, check, forget_settings, probe,
                           start, wait_for, wait_quiet, winpath, xdo)

NOTEPAD = ("notepad.exe", "Notepad", "Edit")
WORDPAD = (r"C:\Program Files\Windows NT\Accessories\wordpad.exe", "WORDPADTOP", "RichEdit20W")
NOT_TAKEN_NOTICE = "目标窗口没有及时收下整行，这一行没有计入。"


def long_line(seed):
    """200 characters of letters, digits, spaces, Chinese and punctuation the key syntax leaves alone."""
    words = ["出售", "屠龙刀", "WTS", "x1", "价格", "8888", "QQ12345", "mm", "组队", "来人", "ok,", "yes!"]
    text = ""
    n = seed
    while len(text) < 200:
        text += words[n % len(words)] + " "
        n += 1
    return text[:199] + str(seed % 10)


# Lines as written in the 方案, and as they must stand in the program's text.
NOTEPAD_LINES = [(long_line(s), long_line(s)) for s in (1, 5, 9)]
# Caret keys in lines of 70 to 140 characters: the box repaints as it handles each. {HOME} and
# {END} go to the ends of the visual line, so they come where the line is still short or at its end.
PART = long_line(3)[:60]
WORDPAD_LINES = [
    (f"world{{HOME}}hello {{END}}! {PART}{{LEFT}}{{LEFT}}X{{END}}Y", f"hello world! {PART[:-2]}X{PART[-2:]}Y"),
    (f"{{HOME}}光标 abc{{LEFT}}{{LEFT}}X{{END}} {PART} {PART}", f"光标 aXbc {PART} {PART}"),
    (f"{{END}}tail{{HOME}}head {{END}} 尾巴 {PART}{{LEFT}}{{END}}.", f"head tail 尾巴 {PART}."),
]
DELIVERIES = ["TypeCharacters", "SimulateKeys", "Paste"]


class Program:
    """One of Wine's programs (`shipped`: its program, window class and edit class), started fresh in
    the suite's prefix, found by its window class (its title follows the locale), its text read from
    its edit control."""

    def __init__(self, shipped):
        exe, self.cls, self.edit_class = shipped
        before = set(probe("ofclass", self.cls) or [])
        self.process = start(exe)
        self.hwnd = wait_for(f"the {self.cls} window",
                             lambda: next((h for h in probe("ofclass", self.cls) or [] if h not in before), None),
                             timeout=30)
        self.title = wait_for("its title", lambda: (probe("handle", self.hwnd) or {}).get("caption"), timeout=10)

    def read(self):
        info = probe("handle", self.hwnd)
        return info if info and info.get("found") else {}

    def in_front(self):
        return self.read().get("foreground")

    def text(self):
        edits = [c for c in self.read().get("controls", []) if c["class"] == self.edit_class]
        return edits[0]["text"] if edits else None

    def lines(self):
        """The paragraphs of its text that an Enter ended."""
        text = (self.text() or "").replace("\r\n", "\n").replace("\r", "\n")
        return text.split("\n")[:-1]

    def close(self):
        # Each would ask whether to save its text: ended by the id this suite started it with.
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def person_in_front(person):
    return (person.read() or {}).get("foreground")


def wait_lines(program, count, timeout=20):
    return wait_for(f"line {count} in {program.cls}", lambda: len(program.lines()) >= count, timeout=timeout, step=0.05)


def send_with_person_in_front(shipped, delivery, table, name):
    forget_settings()
    program = Program(shipped)
    person = Target(f"正在用的窗口 {name}", x=660, y=860)
    # The run stops by itself once it has counted a line for each of the table's.
    path = write_scheme(f"{name}.ulmora", [("Target", program.title), ("Interval", "2"), ("Mode", "Sequential"),
                                         ("Delivery", delivery), ("StopAfterLines", len(table))],
                        [written for written, _ in table])
    app = Ulmora(winpath(path), "/start")
    try:
        wait_lines(program, 1)
        # Right after a line (the next tick is most of an interval away) the person clicks into
        # their own window; from then on the front must come back to it after every line.
        xdo("mousemove", *person.title_bar())
        xdo("click", 1)
        wait_for("the person's window in front", lambda: person_in_front(person), timeout=5)
        for count in range(2, len(table) + 1):
            wait_lines(program, count)
            wait_for(f"the person's window in front again after line {count}", lambda: person_in_front(person),
                     timeout=5, step=0.02)
        shown = wait_for("the stop after the last line", lambda: balloons(app), timeout=10)
        check([b["text"] for b in shown] == [f"已发送 {len(table)} 行，自动喊话已停止。"],
              f"balloon texts {[b['text'] for b in shown]}")
        wait_for("the person's window in front after the last line", lambda: person_in_front(person), timeout=5)
        got = program.lines()
        expected = [arrived for _, arrived in table]
        check(got == expected, f"{program.cls} holds {got!r}, not {expected!r}")
        check(person.quiet() == 0, f"the person's window received {person.lines()} (or keys wait in it)")
    finally:
        app.close()
        person.close()
        program.close()


def delivery_case(shipped, delivery, table, what):
    short = {"TypeCharacters": "逐字输入", "SimulateKeys": "模拟按键", "Paste": "粘贴"}[delivery]

    @case(f"{short}: {what}, the person's window in front between the lines, every line whole")
    def run():
        send_with_person_in_front(shipped, delivery, table, f"{shipped[1]}-{delivery}")

    run.__name__ = f"test_{shipped[1].lower()}_{delivery.lower()}"
    return run


@case("a target that stops reading for a while: its line is not counted and the notice says so, the front stays "
      "with it meanwhile, and once it reads again every line arrives whole and the person's window comes back")
def test_target_stops_reading():
    forget_settings()
    # It handles the first line's Enter for 6 s without reading anything else.
    chat = Target("不再读的窗口", x=660, y=60, options=("--hang-after-first", "6"))
    person = Target("正在用的窗口 hang", x=660, y=860)
    lines = ["第一行 one", "第二行 two", "第三行 three"]
    path = write_scheme("hang.ulmora", [("Target", chat.title), ("Interval", "3"), ("Mode", "Sequential")], lines)
    app = Ulmora(winpath(path), "/start")
    try:
        # The person goes back to their own window before the first tick.
        xdo("mousemove", *person.title_bar())
        xdo("click", 1)
        wait_for("the person's window in front", lambda: person_in_front(person), timeout=5)
        shown = wait_for("the notice", lambda: balloons(app), timeout=20)
        check([b["text"] for b in shown] == [NOT_TAKEN_NOTICE], f"balloon texts {[b['text'] for b in shown]}")
        check(app.checked("自动喊话") == 1, "the sending stopped")
        check(not person_in_front(person), "the front went back while the target still held keys of the line")
        wait_for("a line read whole after the pause", lambda: len(chat.lines()) >= 2, timeout=20)
        wait_for("the person's window in front again", lambda: person_in_front(person), timeout=15)
        xdo("key", "F10")
        got = wait_quiet(app, chat)
        check(got == [lines[n % len(lines)] for n in range(len(got))], f"the target received {got}")
        check(person.quiet() == 0, f"the person's window received {person.lines()}")
    finally:
        app.close()
        chat.close()
        person.close()


CASES = [delivery_case(NOTEPAD, d, NOTEPAD_LINES, "Notepad with lines of 200 characters") for d in DELIVERIES] + [
    delivery_case(WORDPAD, d, WORDPAD_LINES, "WordPad with {HOME}, {END} and {LEFT}") for d in DELIVERIES] + [
    test_target_stops_reading]

if __name__ == "__main__":
    sys.exit(run_cases(CASES))
