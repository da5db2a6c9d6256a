"""Makes the guide's pictures from the running program under Wine on the virtual display:

    docs/ulmora-window.png   the window with a few lines loaded, as a user sees it after loading
    docs/pick-preview.png    the magnifier held over a chat window's title bar: the frame around
                             the window and the tip naming it, where a release picks the right window
    docs/run-settings.png    the 运行设置 dialog with the settings of the guide's examples

Run by tools/screenshot.sh (python3 tools/screenshot.py OUT-DIR inside the Wine test bed). The test
command runs window_picture and run_settings_picture in its own bed and compares the results with
the committed pictures (differences)."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "ui"))
from ulmora_driver import (CAPTION, PROBE, Target, Ulmora, dialogs, forget_settings, load_through_dialog,  # noqa: E402
                           move_in_steps, open_run_settings, press_first_button, press_magnifier, probe,
                           store_settings, wait_for, wait_gone, wine, write_gbk, xdo)

SAMPLE_LINES = ["大家好，欢迎来到本服务器！", "出售屠龙刀 100W，有意私聊", "组队刷副本，速来 {+}1"]
# The run settings the guide's examples use.
SAMPLE_SETTINGS = {"StopAfterLines": 10, "StopAfterMinutes": 30, "KeyDelay": 30, "AllWindows": 1, "NoRepeat": 0}


def x_window(title):
    found = subprocess.run(["xdotool", "search", "--name", "^" + title + "$"], capture_output=True,
                           text=True).stdout.split()
    return found[0] if found else None


def window_picture(path):
    """The main window with the sample lines loaded, nothing selected, the pointer away from it."""
    app = Ulmora()
    try:
        load_through_dialog(app, write_gbk("readme-sample.txt", SAMPLE_LINES))
        wait_for("the sample lines", lambda: app.items() == SAMPLE_LINES)
        xdo("mousemove", 5, 5)
        xid = wait_for("the window on the display", lambda: x_window(CAPTION))
        # The list has been redrawn once its lines are in; one more turn of the display for the paint.
        wait_for("the window answering", lambda: app.answers())
        time.sleep(0.3)
        subprocess.run(["import", "-window", xid, path], check=True)
    finally:
        app.close()


def preview_picture(path):
    """The magnifier held over a chat window's title bar, cut to the part of the screen that shows
    Ulmora, the chat window, the frame and the tip."""
    chat = Target("聊天窗口", x=60, y=180)
    app = Ulmora()
    try:
        edit = next(c for c in chat.read()["controls"] if c["class"].lower() == "edit")
        wine(PROBE, "settext", str(chat.hwnd), str(edit["id"]), "出售屠龙刀 100W")
        info = chat.read()
        at = press_magnifier(app)
        try:
            move_in_steps(at, chat.title_bar(), 5, 0.05)
            wait_for("the tip", lambda: any(p["class"] == "Ulmora.PickTip" and p["text"] == "窗口：聊天窗口"
                                             for p in (probe("popups", CAPTION) or {}).get("popups", [])))
            time.sleep(0.3)
            frames = [app.read["frame"], info["frame"]]
            left = min(f[0] for f in frames) - 10
            top = min(f[1] for f in frames) - 10
            right = max(f[0] + f[2] for f in frames) + 10
            bottom = max(f[1] + f[3] for f in frames) + 10
            subprocess.run(["import", "-window", "root", "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                            "+repage", path], check=True)
        finally:
            xdo("mouseup", 1)
            # The release picks the chat window; its confirmation is closed again.
            press_first_button(wait_for("the confirmation", lambda: next((d for d in dialogs() if d["title"] == "Ulmora"), None)))
    finally:
        app.close()
        chat.close()


def run_settings_picture(path):
    """The 运行设置 dialog opened with real keys, showing the sample settings, the pointer away from it.
    The settings stored before are forgotten afterwards."""
    store_settings(SAMPLE_SETTINGS)
    app = Ulmora()
    try:
        dialog = open_run_settings(app)
        xid = wait_for("the dialog on the display", lambda: x_window("运行设置"))
        wait_for("Ulmora answering", lambda: app.answers())
        time.sleep(0.3)
        subprocess.run(["import", "-window", xid, path], check=True)
        xdo("key", "Escape")
        wait_gone(dialog)
    finally:
        app.close()
        forget_settings()


def pixels(path):
    """(width, height, RGB bytes) of a picture, through ImageMagick."""
    width, height = map(int, subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                                            check=True).stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return width, height, raw


def differences(fresh, committed):
    """What keeps a fresh picture from matching the committed one, or None when it matches."""
    w1, h1, now = pixels(fresh)
    w2, h2, then = pixels(committed)
    if (w1, h1) != (w2, h2):
        return f"it is {w1}x{h1} now, the guide shows {w2}x{h2}: run tools/screenshot.sh"
    # A grid of points about 9 px apart across the picture: a control moved by a few pixels changes
    # about 200 of them, a recoloured button or the list without its lines 15 to 25; two pictures of
    # the same window differ at none. Smoothing of letters (or a caret) may differ at a point or two.
    differ = []
    for gy in range(1, 40):
        for gx in range(1, 40):
            x, y = w1 * gx // 40, h1 * gy // 40
            i = (y * w1 + x) * 3
            if sum(abs(now[i + c] - then[i + c]) for c in range(3)) > 60:
                differ.append((x, y))
    if len(differ) > 8:
        return f"{len(differ)} of 1521 points differ from the guide's picture, e.g. {differ[:6]}: run tools/screenshot.sh"
    return None


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "docs"
    os.makedirs(out, exist_ok=True)
    window_picture(os.path.join(out, "ulmora-window.png"))
    preview_picture(os.path.join(out, "pick-preview.png"))
    run_settings_picture(os.path.join(out, "run-settings.png"))
    print("Pictures written to", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
