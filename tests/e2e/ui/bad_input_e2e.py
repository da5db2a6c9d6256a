"""Bad input through the real Ulmora.exe under Wine, one table each for interval texts, content
files and targets, with the expected result in every row. For every row the program must also stay
up and answer, keep the lines it had loaded, type into no window but the picked one (an unpicked
logging "bystander" window stays open while anything can be typed) and give the user the message it
gives for that case, or none. Run by `run_suite.sh bad_input`; prints "PASS name" or "FAIL name: why"
per row. E2E_ONLY=interval|content|target runs one table.
"""
import os
import random
import sys
import time

from ulmora_driver import (Target, Ulmora, WORK, case, check, dialogs, drag_magnifier_to, load_through_dialog,
                           message_box, pick, press_first_button, results, stop_sending, type_into_file_dialog,
                           wait_dialog, wait_for, wait_gone, wait_quiet, winpath, write_bytes, write_gbk, wine, PROBE, xdo)
from ulmora_driver import afterwards

CONFIRM = "获取成功,目标窗口是:"
APP_TITLE = "Ulmora"
NOT_A_NUMBER = "间隔时间必须是以秒为单位的数字，例如 5 或 2.5。"
NEGATIVE = "间隔时间不能是负数。"
TOO_LONG = "间隔时间太长，最多只能设置 2147483.647 秒。"
MAX_LINES = 32767


# ---- shared checks ----------------------------------------------------------------------------

class Bystander(Target):
    """A logging window that is never picked: nothing may ever reach it."""

    def __init__(self):
        super().__init__("旁观者 未选中的窗口", x=20, y=20)

    def untouched(self):
        state = wait_for("the bystander's queue empty", self.drained)
        got = self.lines()
        check(got == [] and not state[1], f"keys reached the unpicked bystander: {got[:5]}"
                                          f"{' and text without its Enter' if state[1] else ''}")


def sound(app, lines, bystander=None, text1=None):
    """What holds after every row: the window answers, the list holds exactly `lines`, no message is
    left open, nothing reached the bystander and the interval box still shows what was typed."""
    check(app.process.poll() is None, "the program has ended")
    check(app.answers(timeout=5), "the window does not answer")
    got = app.items()
    check(got == lines, f"the loaded lines changed: {len(got)} items, first difference at "
                        f"{next((i for i, (a, b) in enumerate(zip(got, lines)) if a != b), min(len(got), len(lines)))}")
    left = dialogs()
    check(not left, f"a message is still open: {[d['texts'] for d in left]}")
    if bystander:
        bystander.untouched()
    if text1 is not None:
        check(app.text1() == text1, f"the interval box shows {app.text1()!r}, not {text1!r}")


def untick(app):
    """Unticks 自动喊话 with a click, where no tick comes that the click could meet."""
    app.click("Button", "自动喊话")
    wait_for("自动喊话 unticked", lambda: app.checked("自动喊话") == 0, timeout=5)


def expect_message(text, icon=True):
    box = message_box(text, APP_TITLE)
    check(box["icon"] == icon, f"the message {'has no' if icon else 'has an'} icon")
    press_first_button(box)


def no_message(wait=0.5):
    time.sleep(wait)
    shown = dialogs()
    check(not shown, f"unexpected message: {[d['texts'] for d in shown]}")


def row(name, fn, *args):
    case(name)(lambda: fn(*args))()


# ---- interval texts ---------------------------------------------------------------------------

# Text typed into the interval box, then 自动喊话 ticked with a file loaded and a target picked.
# Expected: the message (title "Ulmora", exclamation icon) and the box unticked with nothing typed,
# or no message and the ticks that the interval gives.
REFUSED = "refused: the box goes back to unticked, no tick comes"
INTERVAL_ROWS = [
    # text     message        ticks
    ("",       NOT_A_NUMBER,  REFUSED),
    (" ",      NOT_A_NUMBER,  REFUSED),
    ("abc",    NOT_A_NUMBER,  REFUSED),
    ("-1",     NEGATIVE,      REFUSED),
    ("1e300",  TOO_LONG,      REFUSED),
    ("0.001",  None,          "1 ms: ticks as fast as the system's timer goes (10 ms on Windows), at least 30 lines a second"),
    ("5,5",    NOT_A_NUMBER,  REFUSED),
    ("５",     None,          (4.5, 6.5)),  # full-width 5: the first line about 5 s after ticking
    (" 2.5 ",  None,          (2.0, 3.3)),
    ("0",      None,          "0 ms: the box stays ticked and no tick comes"),
]
INTERVAL_LINES = ["间隔行一", "interval line 2"]


def interval_row(app, target, bystander, text, message, ticks):
    stop_sending(app, target)  # a row that failed half way leaves no ticked box behind
    seen = len(target.lines())
    app.set_interval(text)
    app.click("Button", "自动喊话")
    clicked = time.time()
    if message:
        expect_message(message)
        check(app.checked("自动喊话") == 0, "the box stayed ticked")
        time.sleep(0.6)
        check(len(target.lines()) == seen, "a line was typed after the refusal")
    elif isinstance(ticks, tuple):
        low, high = ticks
        wait_for("the first line", lambda: len(target.times()) > seen, timeout=high + 1, step=0.02)
        after = target.times()[seen][0] - clicked
        check(low <= after <= high, f"the first line came {after:.2f} s after ticking, expected {low}-{high} s")
        check(app.checked("自动喊话") == 1, "the box did not stay ticked")
        no_message(0)
        stop_sending(app, target)
    elif ticks.startswith("1 ms"):
        time.sleep(1.0)
        sent = len(target.lines()) - seen
        check(app.checked("自动喊话") == 1, "the box did not stay ticked")
        no_message(0)
        # At this rate a click would meet a tick in flight: the stop key leaves the focus in place,
        # so every line arrives whole, the last one too.
        got = stop_sending(app, target)
        check(sent >= 30, f"only {sent} lines in a second")
        check(all(line == INTERVAL_LINES[0] for line in got[seen:]), f"received {got[seen:][:5]}")
        return sound(app, INTERVAL_LINES, bystander, text1=text)
    else:
        time.sleep(1.5)  # watched for a second and a half: no tick may come
        check(app.checked("自动喊话") == 1, "the box did not stay ticked")
        check(len(target.lines()) == seen, "a tick came at the interval 0")
        no_message(0)
        untick(app)
    got = wait_quiet(app, target)
    check(all(line == INTERVAL_LINES[0] for line in got), f"the target received {got[-3:]}")
    sound(app, INTERVAL_LINES, bystander, text1=text)


def interval_table():
    bystander = Bystander()
    with afterwards(bystander.close), Target("间隔目标窗口", x=840, y=80) as target, Ulmora() as app:
        load_through_dialog(app, write_gbk("interval.txt", INTERVAL_LINES))
        press_first_button(pick(app, target))
        # Single-line mode types on every tick, so the first line comes one interval after ticking
        # (sequential mode would spend an empty tick now and then).
        app.click("Button", "单句模式")
        press_first_button(message_box("单句模式：只喊第一行文本!", "提示"))
        for text, message, ticks in INTERVAL_ROWS:
            expected = f"message {message!r}" if message else "no message"
            timing = f"the first line {ticks[0]}-{ticks[1]} s after ticking" if isinstance(ticks, tuple) else ticks
            row(f"interval {text!r}: {expected}; {timing}", interval_row, app, target, bystander, text, message, ticks)
    row("interval table: nothing reached the bystander, not even a pending key", lambda: check(
        not bystander.lines(), f"the bystander logged {bystander.lines()[:3]}"))


# ---- content files ----------------------------------------------------------------------------

def split_lines(data):
    """Lines of a content file by the program's rule: CR LF or a lone CR ends a line; a lone LF is a
    character of its line; a line end at the very end starts no further line."""
    lines, start, i = [], 0, 0
    while i < len(data):
        if data[i] == 0x0D:
            lines.append(data[start:i])
            i += 2 if data[i + 1:i + 2] == b"\n" else 1
            start = i
        else:
            i += 1
    if start < len(data):
        lines.append(data[start:])
    return lines


BINARY = random.Random(5).randbytes(4096)
# Each line and what it shows in code page 936: an invalid byte becomes U+FFFD and only that byte,
# a lead byte without its trail byte (before a space, a line end or the end of the file, or before
# 0x7F) too; 0x80 is the euro sign in this code page.
INVALID_936 = [
    (b"\xba\xc3\xff\xbb\xb5", "好\ufffd坏"),
    (b"\x81 end", "\ufffd end"),
    (b"abc\x81", "abc\ufffd"),
    (b"\xa1\x7fz", "\ufffd\x7fz"),
    (b"\x80", "\u20ac"),
    (b"end\xfe", "end\ufffd"),
]
# "ab" CR LF "cd" in UTF-16 with its byte-order mark: read as UTF-16, the mark belongs to no line.
UTF16 = "ab\r\ncd".encode("utf-16")
BIG = b"0123456789abcdef" * (10 * 1024 * 1024 // 16)
MANY = b"".join(b"line %05d\r\n" % i for i in range(1, 40001))


def binary_check(new):
    expected = split_lines(BINARY)
    check(len(new) == len(expected), f"{len(new)} lines from the binary file, expected {len(expected)}")
    for item, line in zip(new, expected):
        shown = line.split(b"\0", 1)[0]
        if all(b < 0x80 for b in shown):
            check(item == shown.decode("ascii"), f"{item!r} for the bytes {shown!r}")
        else:
            check(len(item) <= len(shown), f"{item!r} is longer than its bytes {shown!r}")


def content_row(app, state, name, given, expected, message):
    before = list(state["lines"])
    if given in ("missing", "folder under a confirmed name"):
        path = os.path.join(WORK, "no-such-file.txt" if given == "missing" else "folder-later.txt")
        dialog = type_into_file_dialog(app, path)
        prompt = wait_dialog(lambda d: d["title"] == "文本文件" and any("不存在" in t for t in d["texts"]),
                             "the prompt to create the file")
        if given != "missing":
            # The dialog has settled on a missing file; what the program then opens is a folder.
            os.makedirs(path)
        yes = next(b for b in prompt["buttons"] if b["id"] == 6)  # IDYES
        wine(PROBE, "press", str(prompt["hwnd"]), str(yes["id"]))
        wait_gone(dialog, "the open-file dialog to close")
        if given == "missing":
            check(not os.path.exists(path), "the missing file was created")
    elif given == "folder":
        path = os.path.join(WORK, "a-folder.txt")
        os.makedirs(path, exist_ok=True)
        dialog = type_into_file_dialog(app, path)
        time.sleep(1.5)
        check(any(d["hwnd"] == dialog["hwnd"] for d in dialogs()), "the dialog returned the folder")
        xdo("key", "Escape")
        wait_gone(dialog, "the open-file dialog to close")
    else:
        path = write_bytes(f"content-{len(os.listdir(WORK))}.txt", given)
        load_through_dialog(app, path)
    if message:
        expect_message(message.format(path=winpath(path), left=40000 - (MAX_LINES - len(before))))
    else:
        no_message(0.8)
    check(app.answers(timeout=30), "the window does not answer after the load")
    count, tail = app.items_from(len(before))
    new = expected(before) if callable(expected) else expected
    if name.startswith("binary"):
        binary_check(tail)
        new = tail
    else:
        check(tail == new, f"new items {[t[:40] for t in tail[:6]]} ({len(tail)}), expected "
                           f"{[t[:40] for t in new[:6]]} ({len(new)})")
    check(count == len(before) + len(new), f"{count} items")
    # The lines loaded before are read back once the list is large only at the end of the table.
    if count < 1000:
        _, head = app.items_from(0)
        check(head[:len(before)] == before, "lines loaded before changed")
    state["lines"] = before + new
    check(app.process.poll() is None, "the program has ended")


def content_table():
    base = ["第一行 already loaded", "second line"]
    rows = [
        # name                         file                  new items in List1                    message
        ("missing file, creation confirmed", "missing", [], "无法读取文件“{path}”：文件不存在"),
        ("a folder typed into the dialog: the dialog opens it instead of returning it", "folder", [], None),
        ("a folder that appears under a name confirmed in the dialog", "folder under a confirmed name", [],
         "无法读取文件“{path}”：这是一个文件夹"),
        ("0 bytes", b"", [], None),
        ("binary bytes", BINARY, None, None),
        ("bytes invalid in code page 936", b"\r\n".join(b for b, _ in INVALID_936),
         [t for _, t in INVALID_936], None),
        ("a UTF-16 file", UTF16, ["ab", "cd"], None),
        ("one line of 10 MB", BIG, [BIG.decode("ascii")], None),
        ("40,000 lines: the limit message, 32767 loaded in all", MANY,
         lambda before: [f"line {i:05d}" for i in range(1, MAX_LINES - len(before) + 1)],
         "最多只能加载 32767 行，文件“{path}”中的后 {left} 行没有加载。"),
    ]
    app = Ulmora()
    state = {"lines": []}
    try:
        load_through_dialog(app, write_gbk("base.txt", base))
        wait_for("the first lines", lambda: app.items() == base)
        state["lines"] = list(base)
        for name, given, expected, message in rows:
            shown = f"message {message.format(path='…', left='N')!r}" if message else "no message"
            row(f"content {name}: {shown}", content_row, app, state, name, given, expected, message)

        def whole_list():
            count, items = app.items_from(0)
            check(count == MAX_LINES, f"{count} lines held")
            check(items == state["lines"], "the list does not hold every line loaded, in order")
            check(app.answers(), "the window does not answer")
        row("content table: the list holds all 32767 lines in load order", whole_list)
    finally:
        app.close()


# ---- targets ----------------------------------------------------------------------------------

TARGET_LINES = ["目标行一", "target line 2", "第三行"]
TARGET_INTERVAL = "0.3"


def auto_stop(app, target, bystander):
    """Ticks the box and expects the first tick to find no window and stop by itself."""
    app.set_interval(TARGET_INTERVAL)
    app.click("Button", "自动喊话")
    wait_for("the automatic stop", lambda: app.checked("自动喊话") == 0, timeout=3)
    got = wait_quiet(app, target)
    check(got == [], f"the picked window received {got}")
    sound(app, TARGET_LINES, bystander, text1=TARGET_INTERVAL)


def empty_title_row(app, bystander):
    with Target("", x=840, y=80) as target:
        drag_magnifier_to(app, *target.title_bar())
        box = message_box(CONFIRM, APP_TITLE)
        check(box["texts"] == [CONFIRM] and not box["icon"], f"confirmation {box['texts']}")
        press_first_button(box)
        auto_stop(app, target, bystander)


def child_row(app, bystander):
    with Target("带子控件的窗口", x=840, y=250, options=["--child-text", "子控件的文字"]) as target:
        info = target.info
        static = next(c for c in info["controls"] if c["class"].lower() == "static")
        x, y = info["client"][0] + static["rect"][0] + 20, info["client"][1] + static["rect"][1] + 8
        drag_magnifier_to(app, x, y)
        # The control's own text (a static control keeps it where another process can read it), not
        # the title of the window around it.
        press_first_button(message_box(CONFIRM + "子控件的文字", APP_TITLE))
        auto_stop(app, target, bystander)


def long_title_row(app, bystander, title, shown):
    with Target(title, x=840, y=420) as target:
        drag_magnifier_to(app, *target.title_bar())
        box = wait_dialog(lambda d: d["title"] == APP_TITLE and any(t.startswith(CONFIRM) for t in d["texts"]),
                          "the confirmation")
        picked = box["texts"][0][len(CONFIRM):]
        check(shown(picked), f"picked {picked[:12]!r}…{picked[-6:]!r}, {len(picked)} characters")
        press_first_button(box)
        auto_stop(app, target, bystander)


def typed_rounds(got):
    """The received lines are the loaded ones in sequential order, a line possibly skipped."""
    check(got, "nothing arrived")
    check(all(line in TARGET_LINES for line in got), f"received {got}")


def minimised_row(app, bystander):
    with Target("最小化的目标窗口", x=840, y=590) as target:
        press_first_button(pick(app, target))
        check(wine(PROBE, "minimize", str(target.hwnd))[0] == 0, "could not minimise the target")
        wait_for("the target minimised", lambda: (target.read() or {}).get("iconic"), timeout=5)
        app.set_interval(TARGET_INTERVAL)
        app.click("Button", "自动喊话")
        wait_for("two lines", lambda: len(target.lines()) >= 2, timeout=5, step=0.05)
        typed = stop_sending(app, target)
        check(not target.read()["iconic"], "the target is still minimised")
        typed_rounds(typed)
        sound(app, TARGET_LINES, bystander, text1=TARGET_INTERVAL)


def hung_row(app, bystander):
    with Target("会卡住的目标窗口", x=840, y=760, options=["--hang-after-first", "6"]) as target:
        press_first_button(pick(app, target))
        app.set_interval(TARGET_INTERVAL)
        app.click("Button", "自动喊话")
        wait_for("the first line", lambda: target.lines(), timeout=5, step=0.05)
        hung_at = time.time()
        # While the target sleeps the program keeps handling its own messages.
        while time.time() - hung_at < 3.0:
            check(app.answers(timeout=2.5), f"no answer {time.time() - hung_at:.1f} s into the hang")
            time.sleep(0.3)
        if time.time() - hung_at < 5.5:
            check(len(target.lines()) == 1, "the target logged lines while it slept")
        check(app.checked("自动喊话") == 1, "the sending stopped while the target slept")
        wait_for("lines after the hang", lambda: len(target.lines()) >= 3, timeout=8, step=0.1)
        typed_rounds(stop_sending(app, target))
        sound(app, TARGET_LINES, bystander, text1=TARGET_INTERVAL)


def closing_row(app, bystander):
    """Targets of one title that close themselves 0-50 ms after their first line, at a 20 ms interval,
    so that a tick meets each at some point of its closing: between the lookup and the activation
    among them. Each run ends with the automatic stop."""
    title = "会自己关闭的目标"
    app.set_interval("0.02")
    received = []
    for i, delay in enumerate([0, 0, 0, 2, 4, 6, 8, 10, 15, 20, 30, 50]):
        with Target(title, x=840, y=80, options=["--close-after-first", str(delay)]) as target:
            if i == 0:
                press_first_button(pick(app, target))
            app.click("Button", "自动喊话")
            wait_for(f"target {i} to close itself", lambda: not target.alive(), timeout=5, step=0.02)
            wait_for(f"the automatic stop after target {i}", lambda: app.checked("自动喊话") == 0, timeout=3)
            received += target.lines()
    check(received and all(line in TARGET_LINES for line in received), f"the closing targets received {received}")
    sound(app, TARGET_LINES, bystander, text1="0.02")


def target_table():
    bystander = Bystander()
    with afterwards(bystander.close), Ulmora() as app:
        load_through_dialog(app, write_gbk("targets.txt", TARGET_LINES))
        wait_for("the lines", lambda: app.items() == TARGET_LINES)
        rows = [
            ("a window with an empty title: the confirmation alone, then the automatic stop on the first tick",
             empty_title_row),
            ("a child control: its own text, which no top-level window has as its title, so the automatic stop",
             child_row),
            ("a title of 306 bytes: its first 259 bytes picked, then the automatic stop",
             lambda a, b: long_title_row(a, b, "长标题" + "x" * 300, lambda p: p == "长标题" + "x" * 253)),
            ("a title of 400 bytes cut inside a character: 129 characters and at most one replacement, "
             "then the automatic stop",
             lambda a, b: long_title_row(a, b, "长" * 200, lambda p: p.startswith("长" * 129) and len(p) <= 130
                                         and p[129:] in ("", "?", "\ufffd"))),
            ("a minimised target: restored and typed into", minimised_row),
            ("a target that stops responding: the program answers meanwhile, the lines arrive afterwards",
             hung_row),
            ("targets that close themselves right after their first line: automatic stop, nothing typed elsewhere",
             closing_row),
        ]
        for name, fn in rows:
            row(f"target {name}", fn, app, bystander)
    row("target table: nothing reached the bystander, not even a pending key", lambda: check(
        not bystander.lines(), f"the bystander logged {bystander.lines()[:3]}"))


def main():
    only = os.environ.get("E2E_ONLY")
    for name, table in [("interval", interval_table), ("content", content_table), ("target", target_table)]:
        if only and only not in name:
            continue
        try:
            table()
        except Exception as error:  # a table that cannot even set up fails as a whole
            print(f"FAIL {name} table: {error}", flush=True)
            results.append((name, str(error)))
    return 1 if any(error for _, error in results) else 0


if __name__ == "__main__":
    sys.exit(main())
