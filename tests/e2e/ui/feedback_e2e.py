"""What the user sees besides the window's controls, under Wine: the pick preview (a frame around the
window under the pointer and a tip naming it), the notice when the sending stops by itself, and the
README's picture of the window. Run by run_feedback_e2e.sh; prints "PASS name" or "FAIL name: why"."""
import os
import subprocess
import sys
import time

from ulmora_driver import (ARTIFACTS, CAPTION, Target, Ulmora, case, check, dialogs, message_box, press_first_button,
                           probe, results, wait_for, wine, xdo, PROBE)

FRAME_CLASS = "Ulmora.PickFrame"
TIP_CLASS = "Ulmora.PickTip"


def popups():
    """The visible top-level windows of Ulmora other than its main window."""
    info = probe("popups", CAPTION) or {}
    return info.get("popups", []) if info.get("found") else []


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
    target = Target("预览目标", x=640, y=120)
    app = Ulmora()
    try:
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
        x, y = app.screen_point(app.picture1())
        xdo("mousemove", x, y)
        time.sleep(0.1)
        xdo("mousedown", 1)
        try:
            for n, (what, (px, py), frame, tip) in enumerate(rows, 1):
                # A few steps, as a hand moves: the preview follows every one.
                for i in range(1, 4):
                    xdo("mousemove", x + (px - x) * i // 3, y + (py - y) * i // 3)
                    time.sleep(0.03)
                x, y = px, py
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
    finally:
        app.close()
        target.close()


def main():
    cases = [test_pick_preview]
    only = os.environ.get("E2E_ONLY")
    for run in cases:
        if only and only not in run.__name__:
            continue
        run()
    return 1 if any(error for _, error in results) else 0


if __name__ == "__main__":
    sys.exit(main())
