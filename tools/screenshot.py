"""Makes the README's pictures from the running program under Wine on the virtual display:

    docs/ulmora-window.png   the window with a few lines loaded, as a user sees it after loading
    docs/pick-preview.png    the magnifier held over a chat window's title bar: the frame around
                             the window and the tip naming it, where a release picks the right window

Run by tools/screenshot.sh (python3 tools/screenshot.py OUT-DIR inside the Wine test bed). The test
command runs window_picture in its own bed and compares the result with the committed picture."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "ui"))
from ulmora_driver import (CAPTION, PROBE, Target, Ulmora, dialogs, load_through_dialog, move_in_steps,  # noqa: E402
                           press_first_button, press_magnifier, probe, wait_for, wine, write_gbk, xdo)

SAMPLE_LINES = ["大家好，欢迎来到本服务器！", "出售屠龙刀 100W，有意私聊", "组队刷副本，速来 {+}1"]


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


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "docs"
    os.makedirs(out, exist_ok=True)
    window_picture(os.path.join(out, "ulmora-window.png"))
    preview_picture(os.path.join(out, "pick-preview.png"))
    print("Pictures written to", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
