"""发送记录 under Wine: the record window's rows after real ticks, read back from its list (its count and
the rows in view, through the probe) and from a CSV file saved through the system's save dialog with
real keys; the newest row kept in view until the list is scrolled up; a save into a file another
program holds open, which fails, says so and leaves the file as it was.
Run by `run_suite.sh record`; prints "PASS name" or "FAIL name: why" per case."""
import csv
import io
import os
import re
import subprocess
import sys
import time

from ulmora_driver import (run_cases, start, ARTIFACTS, PROBE, WORK, Target, Ulmora, afterwards, case, check, dialogs,
                           forget_settings, message_box, press_first_button, probe, wait_dialog, wait_for, wait_gone,
                           wine, winpath, xdo)
from tray_e2e import menu_choose, write_scheme

SEND_RECORD_COMMAND = 0x0280  # 发送记录(&L)... in the system menu
WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, WTS_SESSION_UNLOCK = 0x02B1, 7, 8
HEADER = ["时间", "目标窗口", "内容", "结果"]
TIME = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
MANUAL_STOP = "已停止：手动停止"
TARGET_GONE = "已停止：目标窗口已关闭或标题已改变，自动喊话已停止。"


def record_windows(title):
    return probe("windows", title) or []


def open_record(app, title):
    """发送记录(&L)... from the system menu; the record window read once it shows its list."""
    wine(PROBE, "syscommand", app.name, SEND_RECORD_COMMAND)
    return wait_for("the record window", lambda: read_record(title), timeout=10)


def read_record(title):
    info = probe("window", title)
    if not info or not info.get("found"):
        return None
    return info if any(c["class"] == "SysListView32" for c in info["controls"]) else None


def the_list(title):
    return next(c for c in read_record(title)["controls"] if c["class"] == "SysListView32")


def click_in(window, cls, text):
    control = next(c for c in window["controls"] if c["class"].lower() == cls.lower() and c["text"] == text)
    x, y, w, h = control["rect"]
    xdo("mousemove", window["client"][0] + x + w // 2, window["client"][1] + y + h // 2)
    time.sleep(0.05)
    xdo("click", 1)


def save_through_dialog(app, title, path):
    """The record window brought to the front (发送记录 chosen once more), 保存为... clicked and the
    path typed into the save dialog with real keys; returns the dialog, which may still be open when
    it asks something first (a file that is there)."""
    open_record(app, title)
    click_in(wait_for("the record window in front", lambda: (read_record(title) or {}).get("foreground") and read_record(title),
                      timeout=5), "Button", "保存为...")
    dialog = wait_dialog(lambda d: d["title"] == "保存发送记录" and d["front"] and
                         (d["focus"] or {}).get("class", "").lower() == "edit",
                         "the save dialog, in front with the focus in its name box")
    xdo("key", "ctrl+a")
    xdo("type", "--delay", "15", winpath(path))
    wait_for("the path in the name box", lambda: any(
        d["hwnd"] == dialog["hwnd"] and (d["focus"] or {}).get("text") == winpath(path) for d in dialogs()))
    xdo("key", "Return")
    return dialog


def read_csv(path):
    with open(path, "rb") as f:
        data = f.read()
    check(data.startswith(b"\xef\xbb\xbf"), f"no byte-order mark: {data[:8]!r}")
    rows = list(csv.reader(io.StringIO(data[3:].decode("utf-8"), newline="")))
    check(rows and rows[0] == HEADER, f"the header is {rows[:1]}")
    check(b"\r\n" in data, "rows not ended by CR LF")
    return rows[1:]


def screenshot(name):
    subprocess.run(["import", "-window", "root", os.path.join(ARTIFACTS, name)], check=False)


def stop_by_click(app):
    app.click("Button", "自动喊话")
    wait_for("the box unticked", lambda: app.checked("自动喊话") == 0, timeout=5)


@case("the rows of a few ticks and a stop by hand, in the list and in the CSV saved through the dialog with real "
      "keys (a comma, quotes and an emoji survive); a second choice, from the icon's menu, brings the one window back")
def test_rows_and_saved_csv():
    forget_settings()
    lines = ["记录 一", '逗号, 和 "引号"', "表情 😀 结束"]
    title = "发送记录 - 晚上"
    csv_path = os.path.join(WORK, "record-saved.csv")
    with (afterwards(forget_settings), Target("记录 目标", x=660, y=420) as target,
          Ulmora(winpath(write_scheme("晚上.ulmora", target, "0.4", lines))) as app):
        app.click("Button", "自动喊话")
        wait_for("three lines at the target", lambda: len(target.lines()) >= 3, timeout=15)
        stop_by_click(app)
        wait_for("the target to read the last line", target.quiet, timeout=10)
        sent = target.lines()
        check(sent[:3] == lines, f"the target got {sent}")

        record = open_record(app, title)
        check(record["caption"] == title, f"the title is {record['caption']!r}")
        wait_for("every line and the stop in the list", lambda: the_list(title)["count"] == len(sent) + 1, timeout=5)

        # 发送记录 from the icon's menu, whose opening puts the main window in front: the same
        # window comes back to the front.
        menu_choose(4)  # 开始喊话, 现在发送一行, 显示窗口, 发送记录
        wait_for("the record window in front", lambda: (read_record(title) or {}).get("foreground"), timeout=5)
        check(len(record_windows(title)) == 1, f"{len(record_windows(title))} record windows")
        rows = the_list(title)["count"]
        screenshot("send-record.png")

        wait_gone(save_through_dialog(app, title, csv_path), "the save dialog to close")
        saved = wait_for("the saved file", lambda: os.path.exists(csv_path) and read_csv(csv_path), timeout=5)
        check(len(saved) == rows, f"{len(saved)} rows saved, {rows} in the list")
        check(all(TIME.match(row[0]) for row in saved), f"times {[row[0] for row in saved]}")
        check(all(row[1] == target.title for row in saved), f"targets {[row[1] for row in saved]}")
        sent_rows = [row for row in saved if row[3] == "已发送"]
        check([row[2] for row in sent_rows] == sent, f"the rows sent say {[row[2] for row in sent_rows]}, the target got {sent}")
        check(saved[len(sent)] == [saved[len(sent)][0], target.title, "", MANUAL_STOP], f"the stop's row is {saved[len(sent)]}")


@case("the newest row stays in view while the list is at its end, and stays put once it is scrolled up")
def test_newest_row_in_view():
    forget_settings()
    title = "发送记录 - 滚动"
    with (afterwards(forget_settings), Target("记录 滚动", x=660, y=420) as target,
          Ulmora(winpath(write_scheme("滚动.ulmora", target, "0.1", [f"行 {n}" for n in range(1, 6)]))) as app):
        open_record(app, title)
        app.click("Button", "自动喊话")
        page = the_list(title)["perPage"]
        check(page > 2, f"{page} rows in view")

        def in_view_beyond(count):
            info = the_list(title)
            check(info["top"] + info["perPage"] >= info["count"], f"the newest row out of view: {info}")
            return info["count"] > count and info

        wait_for("a page and more of rows", lambda: in_view_beyond(page + 3), timeout=30, step=0.05)
        # The wheel over the list, as a person scrolls up.
        info = read_record(title)
        listview = next(c for c in info["controls"] if c["class"] == "SysListView32")
        x, y, w, h = listview["rect"]
        xdo("mousemove", info["client"][0] + x + w // 2, info["client"][1] + y + h // 2)
        xdo("click", "--repeat", "10", "4")
        scrolled = wait_for("the list scrolled up", lambda: the_list(title)["top"] == 0 and the_list(title), timeout=5)
        wait_for("more rows", lambda: the_list(title)["count"] > scrolled["count"] + 3, timeout=15)
        check(the_list(title)["top"] == 0, f"the list moved on its own: {the_list(title)}")
        stop_by_click(app)
        check(len(target.lines()) >= page + 3, f"the target got {len(target.lines())} lines")


@case("a save into a file another program holds open fails, says so and leaves the file and the record as they were; "
      "saved again once it is free; the stop when the target closes; 清空 empties the list")
def test_failed_save():
    forget_settings()
    title = "发送记录 - 失败"
    csv_path = os.path.join(WORK, "record-held.csv")
    hold_log = os.path.join(WORK, "record-hold.log")
    with open(csv_path, "wb") as f:
        f.write(b"old,file\r\n")
    with (afterwards(forget_settings), Target("记录 失败", x=660, y=420) as target,
          Ulmora(winpath(write_scheme("失败.ulmora", target, "0.4", ["一", "二"]))) as app):
        app.click("Button", "自动喊话")
        wait_for("two lines at the target", lambda: len(target.lines()) >= 2, timeout=15)
        target.close()
        wait_for("the automatic stop", lambda: app.checked("自动喊话") == 0, timeout=10)
        open_record(app, title)
        rows = the_list(title)["count"]

        holder = start(PROBE, "holdfile", winpath(csv_path), winpath(hold_log))
        try:
            wait_for("the file held", lambda: os.path.exists(hold_log) and "held" in open(hold_log).read(), timeout=10)
            dialog = save_through_dialog(app, title, csv_path)
            # The dialog asks before replacing the file that is there.
            ask = wait_dialog(lambda d: d["hwnd"] != dialog["hwnd"] and d["front"] and d["buttons"], "the question to replace the file")
            press_first_button(ask)
            failure = message_box("无法保存发送记录：没有访问权限。", "Ulmora")
            screenshot("send-record-failed.png")
            press_first_button(failure)
            with open(csv_path, "rb") as f:
                check(f.read() == b"old,file\r\n", "the file held open was changed")
            left = [n for n in os.listdir(WORK) if n.startswith("~ulmora-")]
            check(not left, f"left behind: {left}")
            check(the_list(title)["count"] == rows, "the record changed")
        finally:
            open(hold_log + ".release", "w").close()
            holder.wait(timeout=10)

        dialog = save_through_dialog(app, title, csv_path)
        ask = wait_dialog(lambda d: d["hwnd"] != dialog["hwnd"] and d["front"] and d["buttons"], "the question to replace the file")
        press_first_button(ask)
        wait_gone(dialog, "the save dialog to close")
        saved = wait_for("the file saved", lambda: read_csv(csv_path) if open(csv_path, "rb").read(3) == b"\xef\xbb\xbf" else None)
        check(len(saved) == rows, f"{len(saved)} rows saved, {rows} in the list")
        check(saved[-1][2:] == ["", TARGET_GONE], f"the last row is {saved[-1]}")
        check([row[3] for row in saved[:-1]] == ["已发送"] * (rows - 1), f"results {[row[3] for row in saved]}")

        click_in(read_record(title), "Button", "清空")
        wait_for("the list empty", lambda: the_list(title)["count"] == 0, timeout=5)


@case("a locked screen while sending: one row 等待：电脑已锁定 when the wait begins, then the held line's row once "
      "the screen is unlocked and the line has gone")
def test_locked_screen_row():
    forget_settings()
    title = "发送记录 - 锁屏"
    csv_path = os.path.join(WORK, "record-locked.csv")
    lines = ["锁 一", "锁 二", "锁 三"]
    with (afterwards(forget_settings), Target("记录 锁屏", x=660, y=420) as target,
          Ulmora(winpath(write_scheme("锁屏.ulmora", target, "0.3", lines))) as app):
        open_record(app, title)
        app.click("Button", "自动喊话")
        wait_for("a line at the target", lambda: target.lines(), timeout=15)
        code, _ = wine(PROBE, "post", app.hwnd, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 1)
        check(code == 0, "could not post the lock")
        # Every line typed before the lock took hold read by the target, and one row more: the wait's.
        def wait_row():
            read = target.quiet()
            return read is not None and the_list(title)["count"] == read + 1 and read

        before = wait_for("the row of the wait", wait_row, timeout=10)
        code, _ = wine(PROBE, "post", app.hwnd, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1)
        check(code == 0, "could not post the unlock")
        wait_for("the held line at the target", lambda: len(target.lines()) > before, timeout=10)
        stop_by_click(app)
        wait_gone(save_through_dialog(app, title, csv_path), "the save dialog to close")
        saved = wait_for("the saved file", lambda: os.path.exists(csv_path) and read_csv(csv_path), timeout=5)
        results = [row[3] for row in saved]
        check(results.count("等待：电脑已锁定") == 1, f"results {results}")
        wait_row = results.index("等待：电脑已锁定")
        check(results[:wait_row] == ["已发送"] * before, f"results {results}, {before} lines before the lock")
        check(saved[wait_row + 1][2:] == [target.lines()[before], "已发送"] and saved[wait_row][2] == target.lines()[before],
              f"the wait and the held line: {saved[wait_row:wait_row + 2]}, the target got {target.lines()}")
        check(results[-1] == MANUAL_STOP, f"results {results}")


def main():
    return run_cases([test_rows_and_saved_csv, test_newest_row_in_view, test_failed_save, test_locked_screen_row])


if __name__ == "__main__":
    sys.exit(main())
