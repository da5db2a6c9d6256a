"""A scripted demonstration of Ulmora on a virtual display: a demo chat window, a sample content
file in GBK, the file loaded through the real dialog, the magnifier dragged onto the chat window,
the interval set and the box ticked. Prints what the chat window received and saves a screenshot.
Run by tools/run.sh when there is no display."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "ui"))
from ulmora_driver import (ARTIFACTS, CAPTION, Target, Ulmora, load_through_dialog, pick,  # noqa: E402
                           press_first_button, write_gbk)

LINES = ["大家好，我是 Ulmora 的演示。", "第二条消息: 1 {+} 1 = 2", "", "最后一条 {(}the last one{)}"]


def main():
    chat = Target("演示聊天窗口")
    app = Ulmora()
    try:
        sample = write_gbk("sample.txt", LINES)
        print("Loading", sample, "through the open-file dialog ...")
        load_through_dialog(app, sample)
        print("Dragging the magnifier onto", chat.title, "...")
        press_first_button(pick(app, chat))
        app.set_interval("1")
        print("Ticking 自动喊话 with an interval of 1 s (顺序模式) ...")
        app.click("Button", "自动喊话")
        time.sleep(6.5)
        xid = subprocess.run(["xdotool", "search", "--name", "^" + CAPTION + "$"], capture_output=True,
                             text=True).stdout.split()
        shot = os.path.join(ARTIFACTS, "ulmora-demo.png")
        if xid:
            subprocess.run(["import", "-window", xid[0], shot])
        subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, "ulmora-demo-screen.png")])
        app.click("Button", "自动喊话")
        print("The chat window received:")
        for line in chat.lines():
            print("   ", repr(line))
        print("Screenshot:", shot)
    finally:
        app.close()
        chat.close()


if __name__ == "__main__":
    main()
