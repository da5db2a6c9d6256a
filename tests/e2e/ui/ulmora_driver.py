"""Driving the real Ulmora.exe under Wine as a user drives it.

The pointer and the keyboard go through xdotool on the virtual display; the windows are read back
by e2e_probe.exe; what a target received is read from the target's own log. The display and the
Wine prefix come from wine_bed.sh, whose settings arrive in the environment (E2E_*).
"""
import atexit
import contextlib
import json
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading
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


def env936(debug=None):
    """The environment of a program run under code page 936; `debug`, Wine's debug channels for it
    in place of the bed's (which keep Wine quiet)."""
    env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_CTYPE", "LC_MESSAGES")}
    env.update(LOCPATH=LOCPATH, LANG="zh_CN.UTF-8")
    if debug is not None:
        env["WINEDEBUG"] = debug
    return env


def winpath(path):
    return "Z:" + os.path.realpath(path).replace("/", "\\")


class ProbeServer:
    """One e2e_probe.exe that answers call after call over its stdin and stdout (`e2e_probe.exe serve`),
    instead of a Wine process started per call. A call that runs over its time ends that process; the
    next call starts a fresh one."""

    def __init__(self):
        self.process = None
        self.lock = threading.Lock()

    def _start(self):
        self.process = subprocess.Popen([WINE, PROBE, "serve"], env=env936(START_DEBUG), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # The answers are read on a thread, so a call can wait for one with a time limit. The end of
        # an answer is its own line, never the end of the pipe: Wine's helper processes may inherit
        # the pipe and hold it open.
        self.answers = queue.Queue()
        self.said = []

        def read(stream, answers):
            for line in stream:
                answers.put(line)
            answers.put(None)

        def keep(stream, said):
            for line in stream:
                said.append(line)
                del said[:-5]

        threading.Thread(target=read, args=(self.process.stdout, self.answers), daemon=True).start()
        threading.Thread(target=keep, args=(self.process.stderr, self.said), daemon=True).start()

    def stop(self):
        if self.process is not None:
            self.process.kill()
            self.process.wait()
            self.process = None

    def call(self, args, timeout):
        request = "\x1f".join(args)
        check("\n" not in request, "a probe argument holds a line break")
        deadline = time.time() + timeout
        with self.lock:
            for attempt in range(1, START_TRIES + 1):
                fresh = self.process is None or self.process.poll() is not None
                if fresh:
                    self._start()
                code, out = self._ask(request, args, timeout, deadline)
                if code is not None:
                    return code, out
                # Ended without an answer. A fresh probe that Wine ended at its start (code 1) did
                # not get to the request: it goes to a new one.
                ended = self.process.poll()
                said = b"".join(self.said).decode("utf-8", "replace").strip()
                self.stop()
                if not (fresh and ended == 1) or attempt == START_TRIES:
                    return -1, out
                started_again("the probe", ended, said, before="it answered")
        return -1, ""

    def _ask(self, request, args, timeout, deadline):
        """The answer's code and output, or (None, output so far) when the probe ended first."""
        try:
            self.process.stdin.write(request.encode("utf-8") + b"\n")
            self.process.stdin.flush()
        except OSError:
            return None, ""
        out = []
        while True:
            try:
                line = self.answers.get(timeout=min(0.2, max(0.0, deadline - time.time())))
            except queue.Empty:
                # The end of the pipe may never come (see _start): an ended process is looked at.
                if self.process.poll() is not None and self.answers.empty():
                    return None, b"".join(out).decode("utf-8", "replace")
                if time.time() >= deadline:
                    self.stop()
                    raise subprocess.TimeoutExpired([PROBE, *args], timeout) from None
                continue
            if line is None:  # the probe ended without an answer
                return None, b"".join(out).decode("utf-8", "replace")
            if line.startswith(b"\x1e"):
                return int(line[1:]), b"".join(out).decode("utf-8", "replace")
            out.append(line)


PROBE_SERVER = ProbeServer()
atexit.register(PROBE_SERVER.stop)

# Calls that must be a process of their own: holding the clipboard or a file open for a while.
OWN_PROCESS = {"holdclip", "holdfile"}


def wine(*args, timeout=30):
    if args and args[0] == PROBE and len(args) > 1 and args[1] not in OWN_PROCESS:
        return PROBE_SERVER.call([str(a) for a in args[1:]], timeout)
    # Output goes through a file: Wine's own helper processes may inherit a pipe and hold it open.
    with tempfile.TemporaryFile(dir=WORK) as out:
        code = subprocess.run([WINE, *args], env=env936(), stdout=out, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, timeout=timeout).returncode
        out.seek(0)
        return code, out.read().decode("utf-8", "replace")


def start(*args, cwd=None, stderr=subprocess.DEVNULL, debug=None):
    return subprocess.Popen([WINE, *args], env=env936(debug), stdout=subprocess.DEVNULL, stderr=stderr, cwd=cwd)


# What a program started by the suites tells of its start: Wine's errors, which the bed otherwise
# keeps quiet. Where the bed cannot turn the layout randomisation off (wine_bed.sh, BED_FIXED), Wine
# now and then ends a program at its very start with code 1, its heap in the way of the shared user
# data. Such a start is made again, at most START_TRIES times in all, each noted with what Wine said.
START_DEBUG = "-all,err+all"
START_TRIES = 3


def start_shown(what, program_args, errors, shown, cwd=None):
    """Starts a program (WINE and `program_args`) with what Wine says going to the file `errors`,
    and waits up to 20 s until `shown()` gives something or the process ends. A process that ends
    with code 1 before that did nothing yet: neither Ulmora (whose own code 1 comes only after a
    message box that waits for the user) nor a test program (whose own refusals are code 2) ends
    so by itself, so it is Wine's doing, and the program is started again. Returns the process and
    what `shown()` gave; when it gave nothing, fails saying whether the process ended, with its code
    and what Wine said."""
    for attempt in range(1, START_TRIES + 1):
        with open(errors, "ab") as err:
            process = start(*program_args, cwd=cwd, stderr=err, debug=START_DEBUG)
        with contextlib.suppress(AssertionError):
            wait_for(what, lambda: shown() or process.poll() is not None, timeout=20)
        value = shown() or None  # a window it made just before it ended still counts
        code = process.poll()
        if value:
            return process, value
        if code != 1 or attempt == START_TRIES:
            raise AssertionError(f"{what} did not come up: the process "
                                 f"{'is still running' if code is None else f'ended with code {code}'}; "
                                 f"Wine said {wine_said(errors)!r}")
        started_again(what, code, wine_said(errors))


def wine_said(path):
    """The end of what Wine wrote to the file `path`."""
    try:
        with open(path, "rb") as f:
            return f.read()[-400:].decode("utf-8", "replace").strip()
    except OSError:
        return ""


def started_again(what, code, said, before="it had a window"):
    """Says in the suite's output that a program ended at its start (before its window, or `before`
    something else it should have done) and is started once more."""
    print(f"note: {what} ended at its start with code {code} before {before} (Wine said "
          f"{said[-200:]!r}); started again", file=sys.stderr, flush=True)


def probe(*args):
    code, out = wine(PROBE, *[str(a) for a in args])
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

    interval = INTERVAL
    count = 0

    def __init__(self, *args, cwd=None):
        """`args`: the command line after the program's name; `cwd`: the folder it starts in."""
        # Several Ulmoras share one caption: this one is the window that was not there before.
        before = set(probe("windows", CAPTION) or [])
        new_window = lambda: next((h for h in probe("windows", CAPTION) or [] if h not in before), None)
        Ulmora.count += 1
        errors = os.path.join(WORK, f"ulmora{Ulmora.count}.err")
        self.process, self.hwnd = start_shown("Ulmora", (ULMORA, *args), errors, new_window, cwd=cwd)
        # What the probe's calls take in place of the caption.
        self.name = f"hwnd:{self.hwnd}"
        self.read = wait_for("the main window", lambda: self._read_if_found(), timeout=20)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def _read_if_found(self):
        info = probe("window", self.name)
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
        listbox = next(c for c in self.refresh()["controls"] if c["class"].lower() == "listbox")
        if listbox["count"] > len(listbox["items"]):  # a read of the window carries the first items only
            return self.items_from(0)[1]
        return listbox["items"]

    def set_interval(self, text):
        edit = next(c for c in self.refresh()["controls"] if c["class"].lower() == "edit")
        code, _ = wine(PROBE, "settext", str(self.read["hwnd"]), str(edit["id"]), text)
        check(code == 0, "could not set the interval text")
        try:
            self.interval = float(text)  # for the helpers that time a click between two ticks
        except ValueError:
            pass

    def items_from(self, first):
        """(number of items in List1, the items from index `first` on), read in one call."""
        # 32,767 items are two cross-process calls each: on a busy machine that takes a while.
        code, out = wine(PROBE, "items", self.name, str(first), timeout=180)
        try:
            info = json.loads(out)
        except ValueError:
            info = None
        check(info and info.get("found"), "List1 could not be read")
        return info["count"], info["items"]

    def text1(self):
        return next(c["text"] for c in self.refresh()["controls"] if c["class"].lower() == "edit")

    def answers(self, timeout=5.0):
        """True when the window handles a message (its message loop runs) within `timeout`."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if (probe("ping", self.name) or {}).get("answers"):
                return True
            time.sleep(0.1)
        return False

    def move(self, x, y):
        """Moves the window's top left corner to the screen point (x, y): Ulmoras open at the same
        place, on top of each other."""
        code, _ = wine(PROBE, "move", str(self.hwnd), str(x), str(y))
        check(code == 0, "could not move the window")
        wait_for("the window moved", lambda: self.refresh()["client"][0] >= x and abs(self.read["client"][0] - x) < 40)

    def figures(self):
        """Handle, GDI and USER object counts and private bytes of the program's process."""
        return probe("process", self.name)

    def close(self):
        if self.process.poll() is None:
            wine(PROBE, "close", self.name)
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
    """A window that logs every line it receives; its title may be Chinese or empty. `options` are
    further command-line options of e2e_target.exe (--hang-after-first, --close-after-first, ...)."""

    count = 0

    def __init__(self, title, x=700, y=80, options=()):
        Target.count += 1
        base = os.path.join(WORK, f"target{Target.count}")
        self.title = title
        self.log = base + ".log"
        self.times_file = base + ".times"
        ready = base + ".ready"
        with open(base + ".title", "w", encoding="utf-8") as f:
            f.write(title)
        for path in (self.log, self.times_file, ready):
            if os.path.exists(path):
                os.remove(path)
        # What Wine says of the target goes to a file of its own, so that a target that never shows its
        # window leaves a trace of why.
        errors = base + ".err"
        shown = lambda: os.path.exists(ready) and os.path.getsize(ready) > 0
        self.process, _ = start_shown(
            f"the target {title!r}", (TARGET, "--log", winpath(self.log), "--title-file", winpath(base + ".title"),
                                      "--ready", winpath(ready), "--times", winpath(self.times_file), "--pos", str(x),
                                      str(y), *[str(o) for o in options]), errors, shown)
        with open(ready, encoding="ascii") as f:
            fields = dict(item.split("=", 1) for item in f.read().split())
        self.hwnd = int(fields["hwnd"])
        # Read and closed by its handle: an empty title names no window, and several targets may
        # share one title.
        self.info = wait_for("the target's frame", lambda: self.read())

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def read(self):
        """The target's window as the probe sees it now, or None once it is gone."""
        info = probe("handle", self.hwnd)
        return info if info and info.get("found") else None

    def lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f]

    def times(self):
        """(first key, Enter) arrival times, in time.time() seconds, of each line logged so far (a
        line left without its Enter, logged as PENDING: when the window closes, has none)."""
        if not os.path.exists(self.times_file):
            return []
        with open(self.times_file, encoding="ascii") as f:
            return [tuple(float(v) for v in line.split()) for line in f if line.endswith("\n")]

    def drained(self):
        """(lines logged, whether text without its Enter waits in the edit) once no key or character
        waits in the target's queue; None while some do or it does not answer. A closed target
        gives the lines of its log."""
        if not self.alive():
            return len([l for l in self.lines() if not l.startswith("PENDING:")]), False
        answer = probe("quiet", self.hwnd) or {}
        return None if answer.get("waiting", True) else (answer["lines"], answer["pending"])

    def receiving(self):
        """True while keys wait in the target's queue or text without its Enter waits in its edit."""
        answer = probe("quiet", self.hwnd) or {}
        return answer.get("answered", False) and (answer["waiting"] or answer["pending"])

    def quiet(self):
        """The number of lines logged once the target has read every key that reached it and no
        text waits in its edit (the line of the last tick is whole in the log); None before."""
        state = self.drained()
        return state[0] if state and not state[1] else None

    def title_bar(self):
        x, y, w, h = self.info["frame"]
        return x + w // 3, y + 8

    def alive(self):
        return self.process.poll() is None

    def close(self):
        if self.process.poll() is None:
            wine(PROBE, "closehwnd", str(self.hwnd))
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def popups(app=None):
    """The visible top-level windows of Ulmora (`app`, or the one Ulmora running) other than its main
    window."""
    info = probe("popups", app.name if app else CAPTION) or {}
    return info.get("popups", []) if info.get("found") else []


def tip_lines(app):
    """The hover tip of 自动喊话 of that Ulmora as it shows when the pointer rests on the box, line by
    line; the pointer then leaves the box again, so the tip goes."""
    x, y = app.screen_point(app.control("Button", "自动喊话"))
    xdo("mousemove", x - 20, y + 40)
    xdo("mousemove", x, y)
    tips = wait_for("the tooltip", lambda: [t for t in (probe("tips", app.name) or []) if t["text"] and not t["balloon"]],
                    timeout=5)
    xdo("mousemove", x - 20, y + 40)
    return tips[0]["text"].replace("\r\n", "\n").split("\n")


BALLOON_CLASS = "tooltips_class32"
TTS_BALLOON = 0x40
# The balloon at 自动喊话 when the sending stops by itself because the target is gone.
AUTOMATIC_STOP_NOTICE = "目标窗口已关闭或标题已改变，自动喊话已停止。"


def balloons(app=None):
    """The balloons Ulmora shows now (the notice of a stop it made by itself)."""
    return [p for p in popups(app) if p["class"] == BALLOON_CLASS and p["style"] & TTS_BALLOON]


def write_bytes(name, data):
    path = os.path.join(WORK, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def write_gbk(name, lines, ending="\r\n"):
    return write_bytes(name, ending.join(lines).encode("gbk") + ending.encode())


def type_into_file_dialog(app, path):
    """Clicks 加载内容 and types the path into the open-file dialog; returns the dialog, still open
    when it asks something first (a missing file)."""
    app.click("Button", "加载内容")
    # Typing starts once the dialog is in front with the focus in its name box, and Enter goes once
    # the box shows the whole path.
    dialog = wait_dialog(lambda d: d["title"] == "文本文件" and d["front"] and (d["focus"] or {}).get("class", "").lower() == "edit",
                         "the open-file dialog, in front with the focus in its name box")
    xdo("type", "--delay", "15", winpath(path))
    wait_for("the path in the name box", lambda: any(
        d["hwnd"] == dialog["hwnd"] and (d["focus"] or {}).get("text") == winpath(path) for d in dialogs()))
    xdo("key", "Return")
    return dialog


def wait_gone(dialog, what="the dialog to close", timeout=10):
    wait_for(what, lambda: all(d["hwnd"] != dialog["hwnd"] for d in dialogs()), timeout=timeout)


def load_through_dialog(app, path):
    dialog = type_into_file_dialog(app, path)
    wait_gone(dialog, "the open-file dialog to close")


def press_magnifier(app):
    """Presses the left button on the magnifier and holds it; returns the point pressed."""
    x, y = app.screen_point(app.picture1())
    xdo("mousemove", x, y)
    time.sleep(0.1)
    xdo("mousedown", 1)
    return x, y


def move_in_steps(start, end, steps, pause):
    """Moves the pointer from `start` to `end` in a few steps, as a hand moves."""
    (x, y), (tx, ty) = start, end
    for i in range(1, steps + 1):
        xdo("mousemove", x + (tx - x) * i // steps, y + (ty - y) * i // steps)
        time.sleep(pause)


def drag_magnifier_to(app, tx, ty):
    """Presses on the magnifier, moves to the screen point (tx, ty) and releases there."""
    start = press_magnifier(app)
    time.sleep(0.2)
    move_in_steps(start, (tx, ty), 5, 0.05)
    xdo("mouseup", 1)


def pick(app, target):
    drag_magnifier_to(app, *target.title_bar())
    box = message_box("获取成功,目标窗口是:" + target.title, "Ulmora")
    return box


# ---- the set-up and the teardown most cases share -----------------------------------------------
#
# A case starts the program and a target in one with block, which closes both however the case
# ends, the last started first:
#
#     with Target("目标窗口") as target, Ulmora() as app:
#         arm(app, target, "lines.txt", ["第一行"])
#         app.click("Button", "自动喊话")


@contextlib.contextmanager
def afterwards(action):
    """Calls `action` when the with block ends, however it ends (settings a case stored, forgotten
    again). Named first in a with statement, it runs after the programs have closed."""
    try:
        yield
    finally:
        action()


def arm(app, target, name, lines, interval=INTERVAL):
    """Ready to tick: the lines loaded through the open-file dialog (written as the GBK file `name`),
    the target picked with the magnifier and its confirmation closed, the interval set."""
    load_through_dialog(app, write_gbk(name, lines))
    press_first_button(pick(app, target))
    app.set_interval(str(interval))


def keyboard_to(window, click_title_bar=False):
    """Gives the window (a Target) the X keyboard focus: without a window manager the X focus stays
    where the last click put it when a program brings another window to the front, so real keys
    (xdotool) would go to that window instead of the one in front. With `click_title_bar` the
    window's title bar is clicked first, and it must then come to the front."""
    if click_title_bar:
        xdo("mousemove", *window.title_bar())
        time.sleep(0.05)
        xdo("click", 1)
        wait_for("the window in front", lambda: (window.read() or {}).get("foreground"), timeout=5)
    xid = wait_for("its X window", lambda: subprocess.run(
        ["xdotool", "search", "--name", "^" + re.escape(window.title) + "$"], capture_output=True,
        text=True).stdout.split(), timeout=5)[0]
    xdo("windowfocus", "--sync", xid)


# ---- the user's settings and the 运行设置 dialog ------------------------------------------------

SETTINGS_KEY = r"HKCU\Software\Ulmora"


def stored_settings():
    """The values under SETTINGS_KEY as `wine reg query` lists them: name -> (type, value),
    a REG_DWORD value as a number."""
    code, out = wine("reg", "query", SETTINGS_KEY)
    if code != 0:
        # No key, or a reg process that did not get to read it: one more look tells them apart.
        code, out = wine("reg", "query", SETTINGS_KEY)
    values = {}
    if code != 0:
        return values
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[1].startswith("REG_"):
            kind, value = fields[1], " ".join(fields[2:])
            values[fields[0]] = (kind, int(value, 16) if kind == "REG_DWORD" else value)
    return values


def reg(*args):
    """Runs Wine's reg.exe with `args`: its code and what it and Wine said."""
    with tempfile.TemporaryFile(dir=WORK) as out:
        code = subprocess.run([WINE, "reg", *[str(a) for a in args]], env=env936(START_DEBUG), stdout=out,
                              stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=30).returncode
        out.seek(0)
        return code, out.read().decode("utf-8", "replace").strip()


def _reg_tried(what, attempt, code, said):
    if attempt == START_TRIES:
        raise AssertionError(f"could not {what}: reg ended with code {code} ({said[-200:]!r})")
    print(f"note: reg could not {what}, ended with code {code} ({said[-200:]!r}); tried again", file=sys.stderr,
          flush=True)


def reg_add(key, name, kind, data):
    """Writes one registry value through reg.exe, as a case sets up what a program reads. A reg
    process that Wine ends at its start (see START_DEBUG) has not written: the write, which changes
    nothing when done twice, is tried up to three times, each failed try noted with what reg and
    Wine said."""
    for attempt in range(1, START_TRIES + 1):
        code, said = reg("add", key, "/v", name, "/t", kind, "/d", data, "/f")
        if code == 0:
            return
        _reg_tried(f"store {name}", attempt, code, said)


def reg_delete(key, name=None):
    """Deletes a key, or one value of it, through reg.exe. reg prefixes every word of its own with
    "reg:" (in the language of the locale): a delete it refused, there being nothing to delete, is
    done; a reg that ended without a word of its own did not get to work, and is run again as in
    reg_add."""
    which = ["/v", name] if name else []
    for attempt in range(1, START_TRIES + 1):
        code, said = reg("delete", key, *which, "/f")
        if code == 0 or "reg:" in said:
            return
        _reg_tried(f"delete {name or key}", attempt, code, said)


@contextlib.contextmanager
def writes_refused(key):
    """Nobody may open the registry key `key` (under HKCU) meanwhile: a program's write fails as on
    a locked-down system. The key is open again afterwards, however the block ends."""
    check(probe("keyaccess", key, "none") == {"set": True}, "the key could not be locked")
    try:
        yield
    finally:
        check(probe("keyaccess", key, "all") == {"set": True}, "the key could not be opened again")


def store_settings(values):
    """Stores each name -> number as a REG_DWORD, as Ulmora stores them."""
    for name, value in values.items():
        reg_add(SETTINGS_KEY, name, "REG_DWORD", value)


def forget_settings():
    reg_delete(SETTINGS_KEY)


def open_run_settings(app):
    """Opens 运行设置 as a user does, with real keys: Alt+Space opens the system menu on Ulmora's
    window, T takes the item. Returns the dialog once it is in front with the focus in an edit."""
    choose_from_system_menu(app, "t")
    return wait_dialog(lambda d: d["title"] == "运行设置" and d["front"] and (d["focus"] or {}).get("class") == "Edit",
                       "运行设置 in front with the focus in an edit")


def choose_from_system_menu(app, letter):
    """Alt+Space opens the system menu on Ulmora's window and the item's letter takes it, with real keys."""
    # Real keys go where X has its focus, which a click on the window does not always move there
    # (after the wineserver was started again, or from another Ulmora's window): when Alt+Space
    # opened no menu, the window is clicked again and it is pressed once more.
    for attempt in range(2):
        app.click("Static", "秒")  # brings the window to the front
        wait_for("Ulmora in front", lambda: app.refresh().get("foreground"))
        xdo("mousemove", 5, 5)  # the pointer out of the way of the menu and the dialog
        xdo("key", "alt+space")
        try:
            wait_for("the system menu", lambda: (probe("menuopen") or {}).get("open"), timeout=5)
            break
        except AssertionError:
            if attempt == 1:
                raise
    xdo("key", letter)


# ---- waiting until no tick is in flight -----------------------------------------------------------
#
# Keys that a window has not read yet follow the focus when it moves (wine-notes). So before the
# driver clicks into Ulmora, switches windows or reads a result while Ulmora sends, it waits for a
# moment in which no key is on its way: either the sending has stopped and the target has read
# everything (wait_quiet), or the target has just logged a tick's whole line and the next tick is
# most of an interval away (click_between_ticks). Ticks are counted from the target's log, never
# from the time that passed.

def wait_quiet(app, target, timeout=15, cut_short=False):
    """Waits until nothing is on its way to `target` and returns its lines.

    Quiet means: 自动喊话 reads unticked through the probe (so the program starts no further tick,
    and its thread, which answers the probe, has handed every key of the last tick to the system);
    a marker key typed after them has reached the target when it is in front (see drain); and the
    target answers that its edit is empty and no key or character waits in its queue (so the whole
    line of the last tick is in its log). Call it after the sending was stopped, by
    stop_sending, a click or an automatic stop, before reading the log for a result, clicking into
    Ulmora again or switching windows. `app` may be None when no Ulmora sends (target only).
    `cut_short`: the stop may have come part way through a line typed in pieces (a very long one),
    whose start then stays in the edit without its Enter; the edit need not be empty.
    """
    if app is not None:
        wait_for("自动喊话 unticked", lambda: app.checked("自动喊话") == 0, timeout=timeout)
    drain(target)
    done = target.drained if cut_short else (lambda: target.quiet() is not None)
    wait_for("the target to read every key sent to it", done, timeout=timeout)
    return target.lines()


def drain(target):
    """When the target is in front: types a marker key (F24, counted by the target, not typed) and
    waits until the target has counted it. Keys of the last tick may still be on their way through
    a keyboard hook (Ulmora's stop key watches every key while the sending runs, one round trip
    each under Wine), so the target's empty queue alone does not prove they have all arrived; the
    marker comes after all of them. Another window in front gets no marker. Ulmora gives the front
    back once the target has read a line's keys, which may come after a stop: a target that is no
    longer in front when its marker did not arrive had read its keys before it lost the front."""
    if target.alive() and (target.read() or {}).get("foreground"):
        _, out = wine(PROBE, "drain", str(target.hwnd), timeout=40)
        check('"drained":true' in out or not (target.read() or {}).get("foreground", True),
              "the marker key did not reach the target in front")


def click_between_ticks(app, target, cls, text, timeout=15):
    """Clicks the control (cls, text) of Ulmora while it sends to `target`, at a moment the click
    cannot meet a tick: right after the target has logged a tick's whole line, while the next tick
    is more than half an interval (app.interval, set by set_interval) away. The pointer is placed first;
    the click goes out as soon as a fresh line is in the target's log. Afterwards it checks that
    no later line began before the click was over: keys on their way while Ulmora takes the focus
    would be split between the two windows. When the click stopped the sending it also waits until
    quiet. Returns the number of lines the target had logged when it clicked.
    """
    interval = app.interval
    check(interval >= 0.3, f"no room for a click between ticks {interval} s apart")
    xdo("mousemove", *app.screen_point(app.control(cls, text)))
    deadline = time.time() + timeout
    while True:
        times = target.times()
        # A line whose Enter has just come, whose tick began less than half an interval ago, and
        # that came an interval after the one before (typed by its own tick, not let out of a queue
        # together with others by a target that hung): the next tick is more than half an interval
        # away. Every key passes the stop key's hook while the sending runs, so a short line can
        # take a while to type on a busy machine: the freshness is taken from its Enter.
        now = time.time()
        if times and now - times[-1][1] < interval / 4 and now - times[-1][0] < interval / 2 and (
                len(times) < 2 or times[-1][0] - times[-2][0] > interval / 2):
            break
        check(time.time() < deadline, "no line arrived in time to click between ticks")
        wait_for("a tick's line", lambda: len(target.times()) > len(times), timeout=max(0.5, deadline - time.time()),
                 step=0.005)
    count = len(times)
    xdo("click", 1)
    clicked = time.time()
    if app.checked("自动喊话"):
        wait_for("the next tick's line", lambda: len(target.times()) > count, timeout=interval * 3 + 5, step=0.02)
    else:
        wait_quiet(app, target)
    late = [first for first, _ in target.times()[count:] if first < clicked + 0.05]
    check(not late, f"a tick's keys were on their way during the click on {text!r} (a line began "
                    f"{(clicked - late[0]) * 1000:.0f} ms before the click was done): the test bed was too "
                    f"slow to click between ticks {interval} s apart" if late else "")
    return count


def stop_sending(app, target, cut_short=False):
    """Stops the sending the way a user does at any interval, with the stop key F10 pressed on the
    keyboard (a real X key event, not one a program types). Unlike a click it leaves the focus
    where it is, so no key of a tick in flight goes to another window. Returns the target's lines
    once quiet (wait_quiet). With the box already unticked it presses nothing: F10 would then reach
    the window in front. `cut_short` as for wait_quiet."""
    if app.checked("自动喊话"):
        xdo("key", "F10")
    return wait_quiet(app, target, cut_short=cut_short)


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


def note_time(name, seconds):
    """Keeps how long a case took in the file E2E_CASE_TIMES names, when it names one (the test
    command lists the slowest cases from these)."""
    path = os.environ.get("E2E_CASE_TIMES")
    if path:
        with open(path, "a", encoding="utf-8") as f:
            f.write(f"{seconds:.1f} {name}\n")


def case(name):
    def wrap(fn):
        def run():
            started = time.time()
            try:
                fn()
                results.append((name, None))
                print("PASS " + name, flush=True)
            except Exception as error:  # every failure is reported, the run goes on
                detail = "".join(traceback.format_exception_only(type(error), error)).strip()
                frames = [f for f in traceback.extract_tb(error.__traceback__) if f.name not in ("check", "wait_for")]
                if frames:
                    detail += f" (at {os.path.basename(frames[-1].filename)}:{frames[-1].lineno})"
                results.append((name, detail))
                print(f"FAIL {name}: {detail}", flush=True)
            note_time(name, time.time() - started)
        run.__name__ = fn.__name__
        return run
    return wrap


def run_cases(cases):
    """Runs the cases in order (E2E_ONLY keeps those whose name holds it); 1 when any failed."""
    only = os.environ.get("E2E_ONLY")
    for run in cases:
        if only and only not in run.__name__:
            continue
        run()
    return 1 if any(error for _, error in results) else 0


def write_scheme(name, values, lines, mark=True, end="\r\n"):
    """A 方案 file in WORK as a user writes it in Notepad: `values` are (key, value) pairs in order,
    `lines` its content; with the UTF-8 mark unless told otherwise."""
    path = os.path.join(WORK, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = end.join(["[Ulmora]"] + [f"{k}={v}" for k, v in values] + ["[Lines]"] + lines) + end
    with open(path, "wb") as f:
        f.write((b"\xef\xbb\xbf" if mark else b"") + text.encode("utf-8"))
    return path


def read_text(path):
    """A text file Ulmora wrote (UTF-8, with or without its mark)."""
    with open(path, "rb") as f:
        return f.read().decode("utf-8-sig")
