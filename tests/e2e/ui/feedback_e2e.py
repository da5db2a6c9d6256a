"""What the user sees besides the window's controls, under Wine: the pick preview (a frame around the
window under the pointer and a tip naming it), the notice when the sending stops by itself, and the
guide's picture of the window. Run by `run_suite.sh feedback`; prints "PASS name" or "FAIL name: why"."""
import os
import subprocess
import sys
import time

from ulmora_driver import (run_cases, ARTIFACTS, AUTOMATIC_STOP_NOTICE, CAPTION, Target, Ulmora, balloons, case, check,
                           dialogs, load_through_dialog, message_box, move_in_steps, pick, popups, press_first_button,
                           press_magnifier, probe, stop_sending, wait_for, wait_quiet, wine, write_gbk, xdo, PROBE, WORK)

FRAME_CLASS = "Ulmora.PickFrame"
TIP_CLASS = "Ulmora.PickTip"


def preview():
    """(frame rectangle, tip text) as shown now; None for what is not shown."""
    shown = popups()
    frame = next((p["rect"] for p in shown if p["class"] == FRAME_CLASS), None)
    tip = next((p["text"] for p in shown if p["class"] == TIP_CLASS), None)
    return frame, tip


def screen_rect(info, control):
    """A control's rectangle on the screen, from the probe's reading of its window."""
    x, y, w, h = control["rect"]
    return [info["client"][0] + x, info["client"][1] + y, w, h]


def centre(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


@case("while the magnifier is dragged, the window a release would pick is framed and named; nothing stays after the release")
def test_pick_preview():
    with Target("预览目标", x=640, y=120) as target, Ulmora() as app:
        info = target.read()
        edit = next(c for c in info["controls"] if c["class"].lower() == "edit")
        code, _ = wine(PROBE, "settext", str(target.hwnd), str(edit["id"]), "输入框 text")
        check(code == 0, "could not put text into the target's edit")
        own_list = next(c for c in app.refresh()["controls"] if c["class"].lower() == "listbox")
        desktop_point = (1250, 1000)
        desktop = probe("at", *desktop_point)
        # Points, what a release there picks (seen from outside the program), the frame expected and
        # the tip's text.
        rows = [
            ("the target's edit", centre(screen_rect(info, edit)), screen_rect(info, edit), "控件：输入框 text"),
            ("the target's title bar", target.title_bar(), info["frame"], "窗口：预览目标"),
            ("Ulmora's own list", centre(screen_rect(app.read, own_list)), screen_rect(app.read, own_list),
             "控件：（无标题）"),
            ("the desktop", desktop_point, [0, 0, 1280, 1024], "窗口：" + (desktop["text"] or "（无标题）")),
        ]
        at = press_magnifier(app)
        try:
            for n, (what, (px, py), frame, tip) in enumerate(rows, 1):
                # A few steps, as a hand moves: the preview follows every one.
                move_in_steps(at, (px, py), 3, 0.03)
                at = (px, py)
                shown = wait_for(f"the preview over {what}", lambda: (lambda f, t: (f, t) if f == list(frame) and t == tip else None)(*preview()),
                                 timeout=10)
                check(shown, what)
                # The frame and the tip are no windows for the pointer: the window there is still
                # the one expected.
                under = probe("at", px, py)
                check(under["class"] not in (FRAME_CLASS, TIP_CLASS), f"over {what} the pointer finds {under['class']}")
                subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, f"pick-preview-{n}.png")])
            # Back onto the title bar, and release there: the pick is the target window itself.
            xdo("mousemove", *target.title_bar())
            wait_for("the preview back over the title bar", lambda: preview() == (info["frame"], "窗口：预览目标"))
        finally:
            xdo("mouseup", 1)
        box = message_box("获取成功,目标窗口是:预览目标", "Ulmora")
        check(not any(p["class"] in (FRAME_CLASS, TIP_CLASS) for p in popups()), "the preview stayed on the screen")
        press_first_button(box)
        check(preview() == (None, None), "the preview came back after the confirmation")


@case("a drag that loses the mouse capture takes its preview away and picks nothing")
def test_preview_lost_capture():
    with Target("失去捕获", x=640, y=120) as target, Ulmora() as app:
        picture = app.picture1()
        tx, ty = target.title_bar()
        at = press_magnifier(app)
        try:
            move_in_steps(at, (tx, ty), 3, 0.03)
            wait_for("the preview over the target", lambda: preview()[1] == "窗口：失去捕获")
            code, _ = wine(PROBE, "cancelmode", str(picture["hwnd"]))
            check(code == 0, "could not cancel the drag")
            wait_for("the preview gone with the capture", lambda: preview() == (None, None))
            xdo("mousemove", tx + 20, ty)  # moves after the loss bring nothing back
            time.sleep(0.3)
            check(preview() == (None, None), "the preview came back after the capture was lost")
        finally:
            xdo("mouseup", 1)
        wait_for("the window answering", lambda: app.answers())
        check(not dialogs(), f"a box after a drag without its release: {dialogs()}")


NOTICE = AUTOMATIC_STOP_NOTICE


class AttentionWatch:
    """x_attention.py in the background: the requests for the user's attention seen on the display."""

    def __init__(self):
        self.path = os.path.join(WORK, "attention.log")
        self.out = open(self.path, "w")
        self.process = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "x_attention.py")],
                                        stdout=self.out, stderr=subprocess.STDOUT)
        wait_for("the attention watch", lambda: "ready" in self.lines())

    def lines(self):
        with open(self.path) as f:
            return f.read().split("\n")

    def requests(self, xid):
        return [line.split()[0] for line in self.lines() if line.endswith(" " + str(xid))]

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.out.close()


def x_window(title):
    found = subprocess.run(["xdotool", "search", "--name", "^" + title + "$"], capture_output=True, text=True).stdout.split()
    return int(found[0]) if found else None


def nothing_shown(watch, xid, after):
    """No balloon, no flash request and no box after a stop the user made."""
    time.sleep(1.5)  # three intervals: a notice, had one been given, would be up by now
    check(not balloons(), f"a balloon after {after}: {balloons()}")
    check(not watch.requests(xid), f"the taskbar button flashed after {after}")
    check(not dialogs(), f"a box after {after}")


@case("a stop by hand or F10 shows nothing; the automatic stop shows the balloon at 自动喊话 and flashes until Ulmora is in front, without a box")
def test_stop_notice():
    watch = AttentionWatch()
    target = Target("会关闭的目标", x=660, y=80)
    app = Ulmora()
    others = []
    try:
        xid = wait_for("Ulmora's X window", lambda: x_window(CAPTION))
        load_through_dialog(app, write_gbk("notice.txt", ["第一行", "第二行"]))
        press_first_button(pick(app, target))
        app.set_interval("0.5")
        # By hand: tick, a line arrives, untick.
        app.click("Button", "自动喊话")
        wait_for("a line", lambda: target.lines(), timeout=10)
        stop_sending(app, target)
        nothing_shown(watch, xid, "a stop by hand")
        # By the stop key, pressed while the target is in front: the same.
        app.click("Button", "自动喊话")
        count = len(target.lines())
        wait_for("a line before F10", lambda: len(target.lines()) > count, timeout=10)
        xdo("key", "F10")
        wait_quiet(app, target)
        nothing_shown(watch, xid, "F10")

        # By itself: the user is in another program when the target goes.
        app.click("Button", "自动喊话")
        count = len(target.lines())
        wait_for("another line", lambda: len(target.lines()) > count, timeout=10)
        other = Target("另一个程序", x=660, y=400)
        others.append(other)
        target.close()
        wait_quiet(app, other)
        shown = wait_for("the balloon", lambda: balloons(), timeout=10)
        check([b["text"] for b in shown] == [NOTICE], f"balloon texts {[b['text'] for b in shown]}")
        check(not (app.refresh().get("foreground")), "Ulmora took the front at the stop")
        # The stem points at the box: the balloon lies under it, across its middle.
        box = app.control("Button", "自动喊话")
        bx, by = app.screen_point(box)
        left, top, width, height = shown[0]["rect"]
        check(left <= bx <= left + width and by <= top <= by + 40, f"balloon at {shown[0]['rect']}, box middle {bx},{by}")
        wait_for("the flash request", lambda: "add" in watch.requests(xid))
        check(not dialogs(), "a box at the automatic stop")
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "stop-notice.png")])

        # Back in Ulmora: the flashing ends, and the balloon stays to be read.
        x, y, w, h = app.read["frame"]
        xdo("mousemove", x + w // 2, y + 8)
        xdo("click", 1)
        wait_for("Ulmora in front", lambda: app.refresh().get("foreground"))
        wait_for("the end of the flashing", lambda: watch.requests(xid)[-1:] == ["remove"])
        check([b["text"] for b in balloons()] == [NOTICE], "the balloon went as soon as Ulmora was in front")
    finally:
        app.close()
        target.close()
        for other in others:
            other.close()
        watch.close()


REPO = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools"))


@case("the guide's picture of the window is made by tools/screenshot.py and matches the window as it is now")
def test_readme_picture():
    import screenshot
    fresh = os.path.join(ARTIFACTS, "readme-window.png")
    screenshot.window_picture(fresh)
    problem = screenshot.differences(fresh, os.path.join(REPO, "docs", "ulmora-window.png"))
    check(problem is None, f"the window's picture: {problem}")


def main():
    cases = [test_pick_preview, test_preview_lost_capture, test_stop_notice, test_readme_picture]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
