"""End-to-end tests of the deliveries of a line, chosen in the system menu, under Wine. Run by
`run_suite.sh delivery`; prints "PASS name" or "FAIL name: why" per case."""
import json
import os
import re
import subprocess
import sys
import time

from ulmora_driver import (run_cases, CAPTION, INTERVAL, PROBE, WORK, Target, Ulmora, case, check, load_through_dialog,
                           pick, press_first_button, probe, start, stop_sending, wait_for, wine, winpath,
                           write_gbk, xdo, ARTIFACTS)
from ulmora_driver import afterwards, arm, balloons, env936, keyboard_to, reg_delete, WINE

SETTINGS = r"HKCU\Software\Ulmora"
# The system menu opens with its first item, 还原, highlighted; Down passes over the separators but
# stops at grayed items: 移动, 大小, 最小化, 最大化, 关闭, Wine's 关于 Wine and the heading 发送方式 come
# before the four items. Counted from the top, the items after them (运行设置 and the rest, 最近的方案
# however many) do not move the count.
TYPE_CHARACTERS, SIMULATE_KEYS, PASTE, BACKGROUND = 8, 9, 10, 11

SALE = "出售屠龙刀 100W 带价私聊 QQ12345"
# Lines as written in the file, and as they must arrive: Chinese, letters, digits, spaces and key
# syntax; named keys edit the line before its Enter.
TABLE = [
    (SALE, SALE),
    ("WTS 屠龙刀 x1 价格 8888 mm", "WTS 屠龙刀 x1 价格 8888 mm"),
    ("abc{BS}d{HOME}Go 拼音 xyz 007 ", "Go 拼音 xyz 007 abd"),
    ("{(}组队{)} 来人 ABC 123 {{}ok{}}", "(组队) 来人 ABC 123 {ok}"),
    ("全角，标点！ QQ 2 z", "全角，标点！ QQ 2 z"),
]


def stored_choice():
    code, out = wine("reg", "query", SETTINGS, "/v", "Delivery")
    return out.split()[-1] if code == 0 and out.split() else None


def forget_choice():
    reg_delete(SETTINGS)


def menu_open():
    return (probe("menuopen") or {}).get("open")


def choose(app, downs, shot="system-menu.png"):
    """Picks a delivery as a user does: Alt+Space opens the system menu on Ulmora's window (kept
    as a screenshot), Down moves from the first item to the delivery's, Enter takes it."""
    app.click("Static", "秒")  # brings the window to the front; the pointer stays clear of the menu
    xdo("key", "alt+space")
    wait_for("the system menu", menu_open, timeout=5)
    subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, shot)])
    for _ in range(downs):
        xdo("key", "Down")
    xdo("key", "Return")
    wait_for("the system menu to close", lambda: not menu_open(), timeout=5)


def send_lines(app, target, name, lines, expected_count, interval=INTERVAL):
    """Loads the lines, picks the target, ticks until the target logged expected_count lines, stops
    the sending and returns what it logged once nothing is on its way."""
    arm(app, target, name, lines, interval)
    return send_until(app, target, expected_count)


def send_until(app, target, expected_count):
    app.click("Button", "自动喊话")
    wait_for(f"{expected_count} lines", lambda: len(target.lines()) >= expected_count,
             timeout=expected_count * app.interval * 2 + 10, step=0.05)
    return stop_sending(app, target)


@case("default delivery: lines reach a window with a Chinese input method exactly, one submit each")
def test_input_method_default():
    forget_choice()
    with Target("输入法窗口", options=["--ime"]) as target, Ulmora() as app:
        send_lines(app, target, "ime.txt", [line for line, _ in TABLE], len(TABLE))
        target.close()
        got = target.lines()
        check(got[:len(TABLE)] == [want for _, want in TABLE], f"received {got}")
        check(not any(line.startswith("PENDING:") for line in got), f"keys left without their Enter: {got}")


@case("模拟按键 garbles the line in the input method, is kept across a restart, and 逐字输入 mends it")
def test_simulate_keys_and_restart():
    forget_choice()
    target = Target("按键窗口", options=["--ime"])
    app = Ulmora()
    try:
        choose(app, SIMULATE_KEYS)
        wait_for("the choice stored", lambda: stored_choice() == "SimulateKeys", timeout=5)
        # Every key of the line passes the stop key's hook, so it takes longer to arrive than a
        # quarter of the usual interval: the ticks are spaced for the stop click to fit between.
        got = send_lines(app, target, "keys.txt", [SALE], 1, interval=1.2)
        # W and QQ went into compositions that the following space and digit turned into "字".
        check(got[0] == "出售屠龙刀 100字带价私聊 字2345", f"received {got[0]!r}")
        app.close()
        app = Ulmora()
        first = len(target.lines())
        got = send_lines(app, target, "keys-again.txt", [SALE], first + 1, interval=1.2)
        check(got[first] == "出售屠龙刀 100字带价私聊 字2345", f"after the restart received {got[first]!r}")
        choose(app, TYPE_CHARACTERS, "system-menu-after-restart.png")  # shows 模拟按键 still checked
        wait_for("the default stored", lambda: stored_choice() == "TypeCharacters", timeout=5)
        first = len(target.lines())
        got = send_until(app, target, first + 1)
        check(got[first] == SALE, f"typing characters again received {got[first]!r}")
    finally:
        app.close()
        target.close()
        forget_choice()


@case("粘贴: lines arrive exactly with named keys between the pastes, and the clipboard is put back")
def test_paste():
    forget_choice()
    with afterwards(forget_choice), Target("粘贴窗口", options=["--ime"]) as target, Ulmora() as app:
        choose(app, PASTE)
        wait_for("the choice stored", lambda: stored_choice() == "Paste", timeout=5)
        code, _ = wine(PROBE, "setclip", "用户自己复制的文字 copied", "<b>格式</b>")
        check(code == 0, "the test could not set the clipboard")
        lines = [SALE, "第一段{LEFT}{BS}X 尾", "{(}组队{)} 来人 ABC 123"]
        expected = [SALE, "第X 尾段", "(组队) 来人 ABC 123"]
        got = send_lines(app, target, "paste.txt", lines, len(lines))
        check(got[:len(lines)] == expected, f"received {got}")
        clip = probe("getclip") or {}
        check(clip.get("text") == "用户自己复制的文字 copied" and clip.get("extra") == "<b>格式</b>",
              f"the clipboard holds {clip}")


@case("粘贴: while another program holds the clipboard no line starts; then all arrive in order, none skipped")
def test_paste_clipboard_held():
    forget_choice()
    target = Target("占用窗口")
    app = Ulmora()
    holder = None
    try:
        choose(app, PASTE)
        wait_for("the choice stored", lambda: stored_choice() == "Paste", timeout=5)
        wine(PROBE, "setclip", "before")
        hold_file = os.path.join(WORK, "held.times")
        lines = ["一 one", "二 two", "三 three", "四 four", "五 five"]
        arm(app, target, "held.txt", lines)
        # The clipboard is held before the sending starts, so the first ticks meet it.
        holder = start(PROBE, "holdclip", "5000", winpath(hold_file))
        wait_for("the clipboard held", lambda: os.path.exists(hold_file) and "held" in open(hold_file).read(),
                 timeout=20, step=0.02)
        app.click("Button", "自动喊话")
        clicked = time.time()
        check(holder.wait(timeout=30) == 0, "the clipboard could not be held")
        with open(hold_file, encoding="ascii") as f:
            marks = dict(line.split() for line in f)
        released = float(marks["released"])
        check(clicked + INTERVAL + 0.5 < released, "the test bed was too slow: no tick came while the clipboard was held")
        wait_for("all lines", lambda: len(target.lines()) >= len(lines), timeout=20, step=0.05)
        got = stop_sending(app, target)
        check(got[:len(lines)] == lines, f"received {got}")
        early = [first for first, _ in target.times() if first < released]
        check(not early, f"{len(early)} lines started while the clipboard was held")
        clip = probe("getclip") or {}
        check(clip.get("text") == "before", f"the clipboard holds {clip}")
    finally:
        if holder and holder.poll() is None:
            holder.wait(timeout=30)
        app.close()
        target.close()
        forget_choice()


PASTE_NOT_TAKEN = "目标窗口没有接受粘贴，请在系统菜单里换一种发送方式。"
PERSON_TEXT, PERSON_EXTRA = "用户自己复制的文字 copied", "<b>格式</b>"


def ended(process):
    """Waits for a process asked to end; one that does not within 10 s is killed."""
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class ClipReader:
    """A clipboard history of the test's own (e2e_probe.exe clipreader): it reads the clipboard at
    every change, with a window or without one, until its stdin is closed; "atpaste" (with the
    title of the target) at each Ctrl+V typed into that target, spoiling the target's own read."""

    def __init__(self, mode, *args):
        self.log = os.path.join(WORK, f"clipreader-{mode}.log")
        if os.path.exists(self.log):
            os.remove(self.log)
        self.process = subprocess.Popen([WINE, PROBE, "clipreader", mode, winpath(self.log), *args], env=env936(),
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(f"the {mode} reader", lambda: self.entries() is not None, timeout=20)

    def entries(self):
        """The reads so far; None before the reader watches."""
        if not os.path.exists(self.log):
            return None
        with open(self.log, encoding="utf-8") as f:
            lines = [line for line in f if line.endswith("\n")]
        if not lines or lines[0] != "ready\n":
            return None
        return [json.loads(line) for line in lines[1:]]

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            ended(self.process)


def person_copies():
    code, _ = wine(PROBE, "setclip", PERSON_TEXT, PERSON_EXTRA)
    check(code == 0, "the test could not set the clipboard")


def choose_paste(app):
    """粘贴 chosen in the system menu and stored, then the person copies their own text."""
    choose(app, PASTE)
    wait_for("the choice stored", lambda: stored_choice() == "Paste", timeout=5)
    person_copies()


def person_clipboard_back():
    clip = probe("getclip") or {}
    check(clip.get("text") == PERSON_TEXT and clip.get("extra") == PERSON_EXTRA, f"the clipboard holds {clip}")


@case("粘贴 beside two clipboard histories (one without a window, one with): only the target gets the lines, never the person's clipboard")
def test_paste_clipboard_histories():
    forget_choice()
    readers = []
    with afterwards(forget_choice), Target("历史窗口", options=["--ime"]) as target, Ulmora() as app:
        try:
            choose(app, PASTE)
            wait_for("the choice stored", lambda: stored_choice() == "Paste", timeout=5)
            person_copies()
            readers = [ClipReader("nowindow"), ClipReader("window")]
            lines = [SALE, "第一段{LEFT}{BS}X 尾", "WTS 屠龙刀 x1 价格 8888 mm", "全角，标点！ QQ 2 z"]
            expected = [SALE, "第X 尾段", "WTS 屠龙刀 x1 价格 8888 mm", "全角，标点！ QQ 2 z"]
            got = send_lines(app, target, "histories.txt", lines, len(lines))
            check(PERSON_TEXT not in got, f"the person's clipboard was pasted: {got}")
            check(got[:len(lines)] == expected, f"received {got}")
            person_clipboard_back()
            for reader in readers:
                reads = reader.entries()
                # Each read of the offer found the marks and got nothing; what the readers did get
                # is only ever the person's text or a line the target had already taken.
                check(reads, f"{reader.log}: the reader never read")
                allowed = {PERSON_TEXT, None} | set(expected) | {"第一段", "X 尾"}
                check(all(r["got"] in allowed for r in reads), f"{reader.log}: read {reads}")
            refused = [r for reader in readers for r in reader.entries() if r["got"] is None and r["marks"] == 3]
            check(refused, "no reader met the text on offer: the histories were not exercised")
        finally:
            for reader in readers:
                reader.close()


class Shipped:
    """A program that Wine ships, started with `args`, as the target: its window has `title`."""

    def __init__(self, args, title):
        self.title = title
        self.process = start(*args)
        self.info = wait_for(f"the window {title}", lambda: self.read(), timeout=20)

    def read(self):
        info = probe("window", self.title)
        return info if info and info.get("found") else None

    def title_bar(self):
        x, y, w, h = self.info["frame"]
        return x + w // 3, y + 8

    def text(self, control_class):
        """The text of its control of that class, in lines."""
        controls = (self.read() or {}).get("controls", [])
        texts = [c["text"] for c in controls if c["class"].lower() == control_class.lower()]
        return re.split(r"\r\n|\r|\n", texts[0]) if texts else []

    def close(self, ask=True):
        """Asks it to close (`ask`), or ends it at once (a program that would ask to save)."""
        if self.process.poll() is None:
            if ask:
                wine(PROBE, "close", self.title)
                ended(self.process)
            else:
                self.process.kill()
                self.process.wait()


WORDPAD = [r"C:\Program Files\Windows NT\Accessories\wordpad.exe"]


@case("粘贴 into Wine's WordPad, whose RichEdit reads the clipboard without a window, beside the two clipboard histories: "
      "every line arrives, the person's clipboard back")
def test_paste_wordpad():
    forget_choice()
    readers = []
    wordpad = Shipped(WORDPAD, "文档 - Wine Wordpad")
    app = Ulmora()
    try:
        choose_paste(app)
        readers = [ClipReader("nowindow"), ClipReader("window")]
        lines = [SALE, "abc{BS}d 尾", "WTS 屠龙刀 x1 价格 8888 mm"]
        expected = [SALE, "abd 尾", "WTS 屠龙刀 x1 价格 8888 mm"]
        # Each read there is unconfirmed: the text stays on the clipboard for 2 s after its Ctrl+V,
        # and the next line waits for it.
        arm(app, wordpad, "wordpad.txt", lines, interval=3)
        app.click("Button", "自动喊话")
        wait_for("every line", lambda: len(wordpad.text("RichEdit20W")) > len(lines), timeout=40, step=0.1)
        xdo("key", "F10")  # the stop key; the next line is two ticks away (the sequential mode's empty tick)
        wait_for("自动喊话 unticked", lambda: app.checked("自动喊话") == 0, timeout=5)
        got = wordpad.text("RichEdit20W")
        check(got[:len(lines)] == expected, f"WordPad holds {got}")
        wait_for("the person's clipboard back", lambda: (probe("getclip") or {}).get("text") == PERSON_TEXT, timeout=10)
        person_clipboard_back()
    finally:
        for reader in readers:
            reader.close()
        app.close()
        wordpad.close(ask=False)
        forget_choice()


@case("粘贴 into Wine's WordPad while a history holds the clipboard as WordPad reads each Ctrl+V and reads it "
      "without a window right after, as WordPad would: WordPad pastes nothing, so no Enter follows, no line counts, "
      "after two the sending stops with the notice, the person's clipboard back")
def test_paste_wordpad_spoiled_read():
    forget_choice()
    reader = None
    wordpad = Shipped(WORDPAD, "文档 - Wine Wordpad")
    app = Ulmora()
    try:
        choose_paste(app)
        reader = ClipReader("atpaste", wordpad.title)
        lines = [SALE, "WTS 屠龙刀 x1 价格 8888 mm", "全角，标点！ QQ 2 z"]
        arm(app, wordpad, "wordpad-spoiled.txt", lines, interval=3)
        app.click("Button", "自动喊话")
        wait_for("the sending to stop by itself", lambda: app.checked("自动喊话") == 0, timeout=40)
        shown = wait_for("the notice", lambda: balloons(app), timeout=10)
        check([b["text"] for b in shown] == [PASTE_NOT_TAKEN], f"balloon texts {[b['text'] for b in shown]}")
        reads = reader.entries()
        check(any(r["got"] in lines for r in reads), f"{reader.log}: the reader never got a line: {reads}")
        got = wordpad.text("RichEdit20W")
        check(got == [""], f"WordPad holds {got}: keys went behind a paste that did not arrive")
        wait_for("the person's clipboard back", lambda: (probe("getclip") or {}).get("text") == PERSON_TEXT, timeout=10)
        person_clipboard_back()
    finally:
        if reader:
            reader.close()
        app.close()
        wordpad.close(ask=False)
        forget_choice()


@case("粘贴 into Wine's console, which takes no paste, started by the hotkey from the person's window: the sending stops "
      "with the notice, the person's clipboard back, the front given back")
def test_paste_console():
    forget_choice()
    console = Shipped(["wineconsole", "cmd", "/k", "title", "PasteConsole"], "PasteConsole")
    person = Target("个人窗口", x=830, y=80)
    app = Ulmora()
    try:
        choose_paste(app)
        arm(app, console, "console.txt", ["一 one", "二 two", "三 three"])
        keyboard_to(person, click_title_bar=True)
        xdo("key", "ctrl+F10")
        wait_for("the sending started", lambda: app.checked("自动喊话") == 1, timeout=5)
        wait_for("the sending to stop by itself", lambda: app.checked("自动喊话") == 0, timeout=30)
        shown = wait_for("the notice", lambda: balloons(app), timeout=10)
        check([b["text"] for b in shown] == [PASTE_NOT_TAKEN], f"balloon texts {[b['text'] for b in shown]}")
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "paste-not-taken.png")])
        wait_for("the person's window in front again", lambda: (person.read() or {}).get("foreground"), timeout=10)
        person_clipboard_back()
        got = [line for line in person.lines() if not line.startswith("KEYUP:")]
        check(not got, f"the person's window received {got}")
    finally:
        app.close()
        person.close()
        console.close()
        forget_choice()


def main():
    cases = [test_input_method_default, test_simulate_keys_and_restart, test_paste, test_paste_clipboard_held,
             test_paste_clipboard_histories, test_paste_wordpad, test_paste_wordpad_spoiled_read, test_paste_console]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
