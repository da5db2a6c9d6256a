"""Driving the real Ulmora.exe under Wine as a user drives it.

The pointer and the keyboard go through xdotool on the virtual display; the windows are read back
by e2e_probe.exe; what a target received is read from the target's own log. The display and the
Wine prefix come from wine_bed.sh, whose settings arrive in the environment (E2E_*).
"""
import json
import os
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


