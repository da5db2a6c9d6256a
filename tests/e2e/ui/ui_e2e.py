"""End-to-end tests of the real Ulmora.exe under Wine, driven as a user drives it.

The pointer and the keyboard go through xdotool on the virtual display; the windows are read back
by e2e_probe.exe; what the target received is read from the target's own log. Run by
run_ui_e2e.sh, which sets up the display and the Wine prefix and passes their settings in the
environment. Prints "PASS name" or "FAIL name: why" per case.
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time
import traceback

BUILD = os.environ["E2E_BUILD"]
WINE = os.environ["E2E_WINE"]
LOCPATH = os.environ["E2E_LOCPATH"]
WORK = os.environ["E2E_WORK"]
ARTIFACTS = os.environ.get("E2E_ARTIFACTS", WORK)

ULMORA = os.path.join(BUILD, "ui", "Ulmora.exe")
PROBE = os.path.join(BUILD, "tests", "e2e", "ui", "e2e_probe.exe")
TARGET = os.path.join(BUILD, "tests", "e2e", "e2e_target.exe")
CAPTION = "Ulmora beta v1.0"
INTERVAL = 0.4  # seconds between ticks in the sending tests

# Rectangles in the client area at 96 dpi, as the window must show them: left, top, width, height.
LAYOUT = {
    ("Button", "喊话内容"): (5, 7, 347, 175),
    ("ListBox", ""): (13, 22, 330, 148),
    ("Button", "设置"): (4, 184, 347, 75),
    ("Button", "加载内容"): (83, 199, 83, 24),
    ("Static", "间隔"): (173, 204, 28, 16),
    ("Edit", "5"): (204, 201, 31, 20),
    ("Static", "秒"): (243, 204, 19, 15),
    ("Button", "自动喊话"): (273, 202, 71, 15),
    ("Button", "顺序模式"): (90, 236, 80, 14),
    ("Button", "随机模式"): (183, 230, 72, 22),
    ("Button", "单句模式"): (264, 231, 75, 21),
    ("Button", ""): (3, 259, 349, 67),
    ("Static", "  使用介绍：首先先打开目标程序->点击界面上的放大镜->移动到目标窗口上->选择加载内容->设置间隔时间(秒)->选择希望的模式->勾选自动喊话。"): (8, 272, 337, 46),
}
PICTURES = [(14, 199, 57, 57), (509, 480, 57, 57)]
TAB_ORDER = [("ListBox", ""), ("Button", "自动喊话"), ("Edit", "5"), ("Button", "顺序模式"), ("Button", "加载内容")]

results = []


def env936():
    env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_CTYPE", "LC_MESSAGES")}
    env.update(LOCPATH=LOCPATH, LANG="zh_CN.UTF-8")
    return env


def winpath(path):
    return "Z:" + os.path.realpath(path).replace("/", "\\")


def wine(*args, timeout=30):
    # Output goes through a file: Wine's own helper processes may inherit a pipe and hold it open.
    with tempfile.TemporaryFile(dir=WORK) as out:
        code = subprocess.run([WINE, *args], env=env936(), stdout=out, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, timeout=timeout).returncode
        out.seek(0)
        return code, out.read().decode("utf-8", "replace")


def start(*args):
    return subprocess.Popen([WINE, *args], env=env936(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def probe(*args):
    code, out = wine(PROBE, *args)
    try:
        return json.loads(out)
    except ValueError:
        return None


def xdo(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)


def wait_for(what, condition, timeout=10.0, step=0.1):
    deadline = time.time() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.time() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(step)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class Ulmora:
    """The program under test, started fresh, with its window read through the probe."""

    def __init__(self):
        self.process = start(ULMORA)
        self.read = wait_for("the main window", lambda: self._read_if_found(), timeout=20)

    def _read_if_found(self):
        info = probe("window", CAPTION)
        return info if info and info.get("found") else None

    def refresh(self):
        self.read = wait_for("the main window", lambda: self._read_if_found())
        return self.read

    def control(self, cls, text):
        for c in self.refresh()["controls"]:
            if c["class"].lower() == cls.lower() and c["text"] == text:
                return c
        raise AssertionError(f"no control {cls} {text!r}")

    def picture1(self):
        for c in self.refresh()["controls"]:
            if c["class"] == "Ulmora.PictureBox" and c["rect"][0] < 100:
                return c
        raise AssertionError("no Picture1")

    def screen_point(self, control, dx=None, dy=None):
        x, y, w, h = control["rect"]
        cx, cy = self.read["client"][0], self.read["client"][1]
        return cx + x + (w // 2 if dx is None else dx), cy + y + (h // 2 if dy is None else dy)

    def click(self, cls, text, dx=None, dy=None):
        x, y = self.screen_point(self.control(cls, text), dx, dy)
        xdo("mousemove", x, y)
        time.sleep(0.05)
        xdo("click", 1)

    def checked(self, text):
        return self.control("Button", text)["checked"]

    def items(self):
        return next(c["items"] for c in self.refresh()["controls"] if c["class"].lower() == "listbox")

    def set_interval(self, text):
        edit = next(c for c in self.refresh()["controls"] if c["class"].lower() == "edit")
        code, _ = wine(PROBE, "settext", str(self.read["hwnd"]), str(edit["id"]), text)
        check(code == 0, "could not set the interval text")

    def close(self):
        if self.process.poll() is None:
            wine(PROBE, "close", CAPTION)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def dialogs():
    return probe("dialogs") or []


def wait_dialog(predicate, what, timeout=10):
    return wait_for(what, lambda: next((d for d in dialogs() if predicate(d)), None), timeout=timeout)


def press_first_button(dialog):
    wine(PROBE, "press", str(dialog["hwnd"]), str(dialog["buttons"][0]["id"]))
    wait_for("the dialog to close", lambda: all(d["hwnd"] != dialog["hwnd"] for d in dialogs()))


def message_box(text, title):
    return wait_dialog(lambda d: title == d["title"] and text in d["texts"], f"the message {text!r}")


class Target:
    """A window that logs every line it receives; its title may be Chinese."""

    count = 0

    def __init__(self, title, x=700, y=80):
        Target.count += 1
        base = os.path.join(WORK, f"target{Target.count}")
        self.title = title
        self.log = base + ".log"
        ready = base + ".ready"
        with open(base + ".title", "w", encoding="utf-8") as f:
            f.write(title)
        for path in (self.log, ready):
            if os.path.exists(path):
                os.remove(path)
        self.process = start(TARGET, "--log", winpath(self.log), "--title-file", winpath(base + ".title"),
                             "--ready", winpath(ready), "--pos", str(x), str(y))
        wait_for("the target window", lambda: os.path.exists(ready), timeout=20)
        self.info = wait_for("the target's frame", lambda: (probe("window", title) or {}).get("found") and probe("window", title))

    def lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f]

    def title_bar(self):
        x, y, w, h = self.info["frame"]
        return x + w // 3, y + 8

    def close(self):
        if self.process.poll() is None:
            wine(PROBE, "close", self.title)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def write_gbk(name, lines, ending="\r\n"):
    path = os.path.join(WORK, name)
    with open(path, "wb") as f:
        f.write(ending.join(lines).encode("gbk") + ending.encode())
    return path


def load_through_dialog(app, path):
    app.click("Button", "加载内容")
    dialog = wait_dialog(lambda d: d["title"] == "文本文件", "the open-file dialog")
    time.sleep(0.3)
    xdo("type", "--delay", "15", winpath(path))
    time.sleep(0.1)
    xdo("key", "Return")
    wait_for("the open-file dialog to close", lambda: all(d["hwnd"] != dialog["hwnd"] for d in dialogs()))


def pick(app, target):
    x, y = app.screen_point(app.picture1())
    tx, ty = target.title_bar()
    xdo("mousemove", x, y)
    time.sleep(0.1)
    xdo("mousedown", 1)
    time.sleep(0.2)
    for i in range(1, 6):
        xdo("mousemove", x + (tx - x) * i // 5, y + (ty - y) * i // 5)
        time.sleep(0.05)
    xdo("mouseup", 1)
    box = message_box("获取成功,目标窗口是:" + target.title, "Ulmora")
    return box


def collect(target, ticks, interval=INTERVAL):
    """Lines received over about `ticks` intervals, with the time each arrived."""
    seen = []
    deadline = time.time() + ticks * interval + interval / 2
    while time.time() < deadline:
        lines = target.lines()
        while len(seen) < len(lines):
            seen.append((lines[len(seen)], time.time()))
        time.sleep(0.02)
    return seen


def case(name):
    def wrap(fn):
        def run():
            try:
                fn()
                results.append((name, None))
                print("PASS " + name, flush=True)
            except Exception as error:  # every failure is reported, the run goes on
                detail = "".join(traceback.format_exception_only(type(error), error)).strip()
                results.append((name, detail))
                print(f"FAIL {name}: {detail}", flush=True)
        run.__name__ = fn.__name__
        return run
    return wrap


# ---- cases ------------------------------------------------------------------------------------

@case("window opens with its controls at their places, texts and tab order")
def test_layout():
    app = Ulmora()
    try:
        info = app.read
        check(info["caption"] == CAPTION, f"caption {info['caption']!r}")
        check(info["client"][2:] == [359, 330], f"client area {info['client'][2:]}")
        style = info["style"]
        check(not style & 0x00010000, "the window has a maximise button")
        check(not style & 0x00040000, "the window can be resized")
        # The title bar's icon, as the X server sees the window.
        xid = wait_for("the X window", lambda: subprocess.run(["xdotool", "search", "--name", "^" + CAPTION + "$"],
                                                              capture_output=True, text=True).stdout.split())[0]
        icon = subprocess.run(["xprop", "-id", xid, "_NET_WM_ICON"], capture_output=True, text=True).stdout
        check("Icon (32 x 32)" in icon, "no 32 x 32 icon on the window")
        by_key = {}
        for c in info["controls"]:
            by_key.setdefault((c["class"] if c["class"] != "Ulmora.PictureBox" else "Picture", c["text"]), []).append(c)
        for key, rect in LAYOUT.items():
            found = [c for c in by_key.get(key, [])]
            check(found, f"missing control {key}")
            check(any(c["rect"] == list(rect) for c in found), f"{key} at {[c['rect'] for c in found]}, expected {rect}")
        pictures = sorted(c["rect"] for c in by_key.get(("Picture", ""), []))
        check(pictures == sorted(list(p) for p in PICTURES), f"pictures at {pictures}")
        check(len(info["controls"]) == len(LAYOUT) + 2, f"{len(info['controls'])} controls")
        # Picture1 lies above Frame2 in the stacking order; Picture2 is outside the client area.
        order = [c["hwnd"] for c in info["controls"]]
        frame2 = by_key[("Button", "设置")][0]["hwnd"]
        picture1 = app.picture1()["hwnd"]
        check(order.index(picture1) < order.index(frame2), "Picture1 is under Frame2")
        # Initial values.
        check(app.checked("顺序模式") == 1 and app.checked("随机模式") == 0 and app.checked("单句模式") == 0, "options")
        check(app.checked("自动喊话") == 0, "Check1 ticked at start")
        check(app.items() == [], "List1 not empty")
        listbox = next(c for c in info["controls"] if c["class"].lower() == "listbox")
        check(info["focus"] == listbox["hwnd"], "the focus is not on List1")
        check(not listbox["style"] & 0x0002, "List1 is sorted")
        tab = []
        for hwnd in info["tab"]:
            c = next(c for c in info["controls"] if c["hwnd"] == hwnd)
            tab.append((c["class"], c["text"]))
        check(tab == TAB_ORDER, f"tab order {tab}")
        time.sleep(0.5)
        subprocess.run(["import", "-window", xid, os.path.join(ARTIFACTS, "ulmora-window.png")])
        # Selecting another mode clears the first.
        app.click("Button", "随机模式")
        wait_for("Option2 selected", lambda: app.checked("随机模式") == 1)
        check(app.checked("顺序模式") == 0, "Option1 still selected")
        check(not dialogs(), "a notice appeared for Option2")
    finally:
        app.close()


@case("a GBK file loads through the open-file dialog into the list, and a second load appends")
def test_load():
    lines = ["你好，世界", "  tabs\tand spaces  ", "", "第四行 {Enter} +x"]
    path = write_gbk("content-one.txt", lines)
    more = write_gbk("more.txt", ["甲", "乙"])
    app = Ulmora()
    try:
        load_through_dialog(app, path)
        wait_for("the lines in List1", lambda: app.items() == lines)
        load_through_dialog(app, more)
        wait_for("the appended lines", lambda: app.items() == lines + ["甲", "乙"])
    finally:
        app.close()


@case("sequential mode types the lines in order with an empty tick after the last, then unticking stops")
def test_sequential():
    target = Target("聊天窗口 一")
    app = Ulmora()
    try:
        lines = ["第一行 one", "第二行 {(}2{)}", "third 三"]
        expected = ["第一行 one", "第二行 (2)", "third 三"]
        load_through_dialog(app, write_gbk("seq.txt", lines))
        box = pick(app, target)
        check(not box["icon"], "the confirmation shows an icon")
        press_first_button(box)
        app.set_interval(str(INTERVAL))
        app.click("Button", "自动喊话")
        seen = collect(target, 9)
        app.click("Button", "自动喊话")
        time.sleep(INTERVAL * 2)
        got = [line for line, _ in seen]
        check(len(got) >= 5, f"only {got}")
        check(got == (expected * 4)[: len(got)], f"received {got}")
        # The round's empty tick: the gap before line 1 comes back is about two intervals.
        gap = seen[3][1] - seen[2][1]
        step = seen[2][1] - seen[1][1]
        check(gap > step * 1.5, f"no empty tick: gap {gap:.2f}s after the last line, {step:.2f}s between lines")
        after = len(target.lines())
        time.sleep(INTERVAL * 3)
        check(len(target.lines()) == after, "typing went on after unticking")
        check(app.checked("自动喊话") == 0, "the box is still ticked")
    finally:
        app.close()
        target.close()


@case("random and single-line modes, and a change of mode between ticks")
def test_modes():
    target = Target("Chat target 二")
    app = Ulmora()
    try:
        lines = ["alpha", "beta", "gamma"]
        load_through_dialog(app, write_gbk("modes.txt", lines))
        press_first_button(pick(app, target))
        app.set_interval(str(INTERVAL))
        app.click("Button", "自动喊话")
        seen = collect(target, 2.2)
        # Selecting Option3 shows the notice; ticks go on meanwhile.
        app.click("Button", "单句模式")
        notice = message_box("单句模式：只喊第一行文本!", "提示")
        check(notice["icon"], "the notice has no information icon")
        press_first_button(notice)
        single_start = len(target.lines())
        time.sleep(INTERVAL * 4)
        single = target.lines()[single_start:]
        app.click("Button", "顺序模式")
        time.sleep(INTERVAL * 1.5)
        app.click("Button", "随机模式")
        random_start = len(target.lines())
        time.sleep(INTERVAL * 8)
        app.click("Button", "自动喊话")
        time.sleep(INTERVAL)
        got = target.lines()
        check([l for l, _ in seen][:2] == ["alpha", "beta"], f"sequential start {seen}")
        check(single and all(l == "alpha" for l in single), f"single-line mode sent {single}")
        rand = got[random_start:]
        check(len(rand) >= 5, f"random mode sent {rand}")
        check(all(l in lines for l in rand), f"random mode sent {rand}")
        check(len(set(rand)) >= 2, f"random mode always sent {rand[0]}")
        check(not any(l.startswith("PENDING") for l in got), "keys without their Enter")
    finally:
        app.close()
        target.close()


@case("sequential mode continues after the line sent last when it comes back")
def test_mode_change_keeps_position():
    target = Target("顺序目标")
    app = Ulmora()
    try:
        lines = ["l1", "l2", "l3", "l4", "l5", "l6"]
        load_through_dialog(app, write_gbk("pos.txt", lines))
        press_first_button(pick(app, target))
        app.set_interval(str(INTERVAL))

        def run_until(count):
            app.click("Button", "自动喊话")
            wait_for(f"{count} lines", lambda: len(target.lines()) >= count, timeout=8, step=0.02)
            app.click("Button", "自动喊话")
            time.sleep(INTERVAL)
            return len(target.lines())

        sequential = run_until(2)
        app.click("Button", "随机模式")
        after_random = run_until(sequential + 2)
        app.click("Button", "顺序模式")
        run_until(after_random + 1)
        got = target.lines()
        check(got[:sequential] == lines[:sequential], f"sequential start {got}")
        check(got[after_random] == lines[sequential], f"after the random ticks came {got[after_random]!r}, all {got}")
    finally:
        app.close()
        target.close()


@case("closing the target unticks the box and stops the typing")
def test_target_closed():
    target = Target("会关闭的窗口")
    app = Ulmora()
    try:
        load_through_dialog(app, write_gbk("stop.txt", ["x"]))
        press_first_button(pick(app, target))
        app.set_interval(str(INTERVAL))
        app.click("Button", "自动喊话")
        wait_for("a line", lambda: target.lines(), timeout=5)
        target.close()
        wait_for("the box unticked", lambda: app.checked("自动喊话") == 0, timeout=5)
        other = Target("另一个窗口")
        time.sleep(INTERVAL * 3)
        check(other.lines() == [], "keys reached a window that was not picked")
        other.close()
    finally:
        app.close()
        target.close()


@case("interval texts that are no usable number are refused with a message, and 0 gives no ticks")
def test_bad_intervals():
    target = Target("间隔测试")
    app = Ulmora()
    try:
        load_through_dialog(app, write_gbk("interval.txt", ["x"]))
        press_first_button(pick(app, target))
        for text, message in [
            ("abc", "间隔时间必须是以秒为单位的数字，例如 5 或 2.5。"),
            ("-1", "间隔时间不能是负数。"),
            ("1e300", "间隔时间太长，最多只能设置 2147483.647 秒。"),
            ("5,5", "间隔时间必须是以秒为单位的数字，例如 5 或 2.5。"),
        ]:
            app.set_interval(text)
            app.click("Button", "自动喊话")
            box = message_box(message, "Ulmora")
            press_first_button(box)
            check(app.checked("自动喊话") == 0, f"box left ticked after {text!r}")
        app.set_interval("0")
        app.click("Button", "自动喊话")
        time.sleep(1.0)
        check(app.checked("自动喊话") == 1, "the box did not stay ticked at 0")
        check(target.lines() == [], "a tick came at the interval 0")
        app.click("Button", "自动喊话")
        # Full-width digits with spaces are understood.
        app.set_interval(" ０.４ ")
        app.click("Button", "自动喊话")
        wait_for("a tick at 0.4 s", lambda: target.lines(), timeout=3)
        app.click("Button", "自动喊话")
    finally:
        app.close()
        target.close()


@case("ticking the box before any file is loaded starts nothing")
def test_tick_without_content():
    target = Target("未加载")
    app = Ulmora()
    try:
        press_first_button(pick(app, target))
        app.set_interval("0.2")
        app.click("Button", "自动喊话")
        time.sleep(1.0)
        check(app.checked("自动喊话") == 1, "the box did not stay ticked")
        check(target.lines() == [], "something was typed")
    finally:
        app.close()
        target.close()


@case("a press and release on the magnifier itself picks it, with an empty title")
def test_pick_self():
    app = Ulmora()
    try:
        x, y = app.screen_point(app.picture1())
        xdo("mousemove", x, y)
        xdo("mousedown", 3)
        time.sleep(0.2)
        xdo("mouseup", 3)
        box = message_box("获取成功,目标窗口是:", "Ulmora")
        check(box["texts"] == ["获取成功,目标窗口是:"], f"texts {box['texts']}")
        press_first_button(box)
    finally:
        app.close()


def main():
    cases = [test_layout, test_load, test_sequential, test_modes, test_mode_change_keeps_position,
             test_target_closed, test_bad_intervals, test_tick_without_content, test_pick_self]
    only = os.environ.get("E2E_ONLY")
    for run in cases:
        if only and only not in run.__name__:
            continue
        run()
    failed = [name for name, error in results if error]
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
