"""Content as people write it and a list they can change, through the real Ulmora.exe under Wine:
a UTF-8 file without a mark through the dialog, two files (and a folder) dropped on the window by a
real OLE drag, lines removed and cleared through List1's context menu with the next sequential tick
checked, and List1 following the line just sent in every mode. Run by `run_suite.sh content`; prints
"PASS name" or "FAIL name: why" per case.
"""
import os
import sys
import time

from ulmora_driver import (run_cases, BUILD, CAPTION, INTERVAL, PROBE, WORK, Target, Ulmora, case, check, dialogs,
                           load_through_dialog, message_box, pick, press_first_button, probe, start,
                           stop_sending, wait_dialog, wait_for, wait_gone, wine, winpath, write_bytes, write_gbk, xdo)
from ulmora_driver import arm

DROP_SOURCE = os.path.join(BUILD, "tests", "e2e", "e2e_drop_source.exe")
APP_TITLE = "Ulmora"
IDYES = 6


def list1(app):
    """List1 as the probe reads it: items, selected items, first item in view, items that fit and
    the height of one."""
    info = probe("items", CAPTION, 0)
    check(info and info.get("found"), "List1 could not be read")
    return info


def item_point(app, index):
    """Screen point in the middle of List1's item `index`, which must be in view."""
    info = list1(app)
    listbox = next(c for c in app.refresh()["controls"] if c["class"].lower() == "listbox")
    x, y = app.screen_point(listbox, dx=listbox["rect"][2] // 3, dy=0)
    item_height = info["itemHeight"]
    row = index - info["top"]
    check(0 <= row < info["fit"], f"item {index} is not in view (top {info['top']})")
    return x, y + 2 + row * item_height + item_height // 2


def menus():
    return probe("menus") or []


def click_at_between_ticks(app, target, x, y, button):
    """Clicks at the screen point right after the target has logged a tick's line, while the next
    tick is most of an interval away, so no activation of the target falls between the press and
    the release (ulmora_driver.click_between_ticks does the same for a control)."""
    xdo("mousemove", x, y)
    deadline = time.time() + 15
    while True:
        times = target.times()
        # Judged by the line's Enter: a line may take a while to type on a busy machine.
        if times and time.time() - times[-1][1] < app.interval / 4:
            break
        check(time.time() < deadline, "no line arrived in time to click between ticks")
        wait_for("a tick's line", lambda: len(target.times()) > len(times), timeout=max(0.5, deadline - time.time()),
                 step=0.005)
    xdo("click", button)


def context_menu_choose(app, index, position):
    """Right-clicks List1's item `index` and chooses the menu's entry `position` (1 or 2) with the
    arrow keys, as a user with the keyboard would once the menu is open."""
    x, y = item_point(app, index)
    xdo("mousemove", x, y)
    time.sleep(0.05)
    xdo("click", 3)
    wait_for("the context menu", lambda: menus())
    xdo("key", *(["Down"] * position), "Return")
    wait_for("the context menu to close", lambda: not menus())


def start_sending(app):
    app.click("Button", "自动喊话")
    wait_for("the box to be ticked", lambda: app.checked("自动喊话") == 1)


def wait_lines(target, count, what="lines at the target"):
    return wait_for(f"{count} {what}", lambda: (lambda got: got if len(got) >= count else None)(target.lines()),
                    timeout=20)


class DropSource:
    """e2e_drop_source.exe holding a file list; drop_on() drags it with the pointer onto a point."""

    count = 0

    def __init__(self, paths, x=40, y=560):
        DropSource.count += 1
        base = os.path.join(WORK, f"drop{DropSource.count}")
        self.ready, self.log = base + ".ready", base + ".log"
        self.process = start(DROP_SOURCE, "--ready", winpath(self.ready), "--log", winpath(self.log),
                             "--pos", str(x), str(y), *[winpath(p) for p in paths])
        wait_for("the drop source", lambda: os.path.exists(self.ready) and os.path.getsize(self.ready) > 0, timeout=20)
        self.x, self.y = x + 60, y + 30

    def result(self):
        if not os.path.exists(self.log):
            return None
        with open(self.log, encoding="ascii") as f:
            return f.read().strip() or None

    def drop_on(self, tx, ty):
        xdo("mousemove", self.x, self.y)
        time.sleep(0.1)
        xdo("mousedown", 1)
        time.sleep(0.3)
        for i in range(1, 11):
            xdo("mousemove", self.x + (tx - self.x) * i // 10, self.y + (ty - self.y) * i // 10)
            time.sleep(0.05)
        time.sleep(0.2)
        xdo("mouseup", 1)
        return wait_for("the drag to end", self.result)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


# ---- cases ------------------------------------------------------------------------------------

CHINESE = ["你好，世界！", "全角标点：（）【】“”", "plain ASCII", "", "表情 😀 结束"]


@case("a UTF-8 file without a mark loads through the dialog with its Chinese lines exact")
def test_utf8_through_dialog():
    with Ulmora() as app:
        path = write_bytes("notepad-utf8.txt", "\r\n".join(CHINESE).encode("utf-8") + b"\r\n")
        load_through_dialog(app, path)
        got = wait_for("the lines in List1", lambda: app.items() or None)
        check(got == CHINESE, f"List1 holds {got}")
        check(not [d for d in dialogs() if d["title"] == APP_TITLE], "a message came up")


@case("a file in a folder named in Korean and with an emoji loads through the dialog, its path pasted into the name box")
def test_path_outside_code_page():
    folder = os.path.join(WORK, "한국어 🎮 开黑")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "내용 🎮.txt")
    with open(path, "wb") as f:
        f.write("\r\n".join(CHINESE).encode("utf-8") + b"\r\n")
    app = Ulmora()
    try:
        app.click("Button", "加载内容")
        dialog = wait_dialog(lambda d: d["title"] == "文本文件" and d["front"] and (d["focus"] or {}).get("class", "").lower() == "edit",
                             "the open-file dialog, in front with the focus in its name box")
        wine(PROBE, "setclip", winpath(path))
        xdo("key", "ctrl+a", "ctrl+v")
        wait_for("the path in the name box", lambda: any(
            d["hwnd"] == dialog["hwnd"] and (d["focus"] or {}).get("text") == winpath(path) for d in dialogs()))
        xdo("key", "Return")
        wait_gone(dialog, "the open-file dialog to close")
        got = wait_for("the lines in List1", lambda: app.items() or None)
        check(got == CHINESE, f"List1 holds {got}")
        check(not [d for d in dialogs() if d["title"] == APP_TITLE], "a message came up")
    finally:
        app.close()


@case("files dropped on the window load in the drop's order, appended, a folder with its message, while sending runs")
def test_drop():
    app = Ulmora()
    target = Target("拖放 目标窗口", x=700, y=80)
    source = None
    try:
        arm(app, target, "first.txt", ["原有的行"])
        app.set_interval("30")  # sending runs for the whole case, its first tick far off
        start_sending(app)
        first = write_bytes("dropped-utf16.txt", b"\xff\xfe" + "一号文件 第一行\r\n一号文件 第二行".encode("utf-16-le"))
        folder = os.path.join(WORK, "a folder")
        os.makedirs(folder, exist_ok=True)
        second = write_gbk("dropped-gbk.txt", ["二号文件"])
        source = DropSource([first, folder, second])
        listbox = next(c for c in app.refresh()["controls"] if c["class"].lower() == "listbox")
        tx, ty = app.screen_point(listbox)
        result = source.drop_on(tx, ty)
        check(result.startswith("drop hr=0x40100"), f"the drag ended with {result}")
        box = message_box("无法读取文件“" + winpath(folder) + "”：这是一个文件夹", APP_TITLE)
        check(app.items() == ["原有的行", "一号文件 第一行", "一号文件 第二行"], f"before the folder's message is answered: {app.items()}")
        press_first_button(box)
        got = wait_for("the second file", lambda: (lambda items: items if len(items) >= 4 else None)(app.items()))
        check(got == ["原有的行", "一号文件 第一行", "一号文件 第二行", "二号文件"], f"List1 holds {got}")
        check(app.checked("自动喊话") == 1, "the sending stopped")
    finally:
        if source:
            source.close()
        target.close()
        app.close()


@case("delete and clear through the context menu, then the next sequential tick types the expected line")
def test_context_menu():
    with Ulmora() as app, Target("菜单 目标窗口", x=700, y=80) as target:
        lines = [f"第{i}行" for i in range(1, 11)]
        arm(app, target, "ten.txt", lines)
        start_sending(app)
        wait_lines(target, 2)
        got = stop_sending(app, target)
        last = len(got) - 1
        check(got == lines[:last + 1], f"sent {got}")
        check(list1(app)["selected"] == [last], f"selected {list1(app)['selected']} after {got[-1]!r} went out")
        # Remove the line that would come next: the next tick goes on with the one after it.
        context_menu_choose(app, last + 1, 1)
        expected = lines[:last + 1] + lines[last + 2:]
        check(app.items() == expected, f"after deleting {lines[last + 1]}: {app.items()}")
        start_sending(app)
        wait_lines(target, last + 2)
        got = stop_sending(app, target)
        check(got[last + 1] == lines[last + 2], f"the next tick typed {got[last + 1]!r}, expected {lines[last + 2]!r}")
        sent_before_clear = len(got)

        # Two lines picked with a click and a Ctrl+click go with the Delete key.
        items = app.items()
        xdo("mousemove", *item_point(app, 0))
        time.sleep(0.05)
        xdo("click", 1)
        xdo("mousemove", *item_point(app, 2))
        time.sleep(0.05)
        xdo("keydown", "ctrl")
        xdo("click", 1)
        xdo("keyup", "ctrl")
        wait_for("two lines selected", lambda: list1(app)["selected"] == [0, 2])
        xdo("key", "Delete")
        wait_for("the two lines removed", lambda: app.items() == [items[1]] + items[3:])
        # The menu key and Shift+F10 open the same menu from the keyboard.
        for key in ("Menu", "shift+F10"):
            xdo("key", key)
            wait_for(f"the context menu from {key}", lambda: menus())
            xdo("key", "Escape")
            wait_for("the context menu to close", lambda: not menus())
        check(app.items() == [items[1]] + items[3:], f"a key of the menu changed the list: {app.items()}")

        # Clear all: the question names the count; Yes empties the list; the next load starts at line 1.
        count = len(app.items())
        x, y = item_point(app, 0)
        xdo("mousemove", x, y)
        time.sleep(0.05)
        xdo("click", 3)
        wait_for("the context menu", lambda: menus())
        xdo("key", "Down", "Down", "Return")
        question = message_box(f"确定要清空全部 {count} 行内容吗？", APP_TITLE)
        check([b["id"] for b in question["buttons"]] == [IDYES, 7], f"buttons {question['buttons']}")
        wine(PROBE, "press", str(question["hwnd"]), str(IDYES))
        wait_gone(question)
        wait_for("an empty List1", lambda: app.items() == [])
        check(app.checked("自动喊话") == 0, "the box changed")
        load_through_dialog(app, write_gbk("after-clear.txt", ["清空后的第一行", "清空后的第二行"]))
        before = sent_before_clear
        start_sending(app)
        wait_lines(target, before + 1)
        got = stop_sending(app, target)
        check(got[before] == "清空后的第一行", f"after clearing, the next tick typed {got[before]!r}")


@case("List1 selects the line just sent and keeps it in view, in every mode")
def test_selection_follows():
    with Ulmora() as app, Target("选中 目标窗口", x=700, y=80) as target:
        lines = [f"行{i:02d}" for i in range(1, 31)]  # more than List1 shows at once
        arm(app, target, "thirty.txt", lines)
        # Each round sends a few lines and stops between two ticks; then the line sent last must be
        # the one List1 shows selected, alone, and in view. Sequential runs past the first view.
        for mode, rounds, per_round in (("顺序模式", 2, 7), ("随机模式", 2, 2), ("单句模式", 1, 2)):
            app.click("Button", mode)
            if mode == "单句模式":
                press_first_button(message_box("单句模式：只喊第一行文本!", "提示"))
            wait_for(f"{mode} selected", lambda: app.checked(mode) == 1)
            for _ in range(rounds):
                before = len(target.lines())
                start_sending(app)
                wait_lines(target, before + per_round)
                got = stop_sending(app, target)
                index = lines.index(got[-1])
                info = list1(app)
                check(info["selected"] == [index], f"{mode}: {got[-1]!r} went out last, selected {info['selected']}")
                check(info["top"] <= index < info["top"] + info["fit"],
                      f"{mode}: item {index} not in view (top {info['top']}, {info['fit']} fit)")
            if mode == "顺序模式":
                check(index >= info["fit"], f"sequential stopped at item {index}, inside the first view")


@case("ticks while the context menu is open leave the selection it acts on alone")
def test_menu_during_ticks():
    with Ulmora() as app, Target("菜单期间 目标窗口", x=700, y=80) as target:
        lines = [f"项{i}" for i in range(1, 9)]
        arm(app, target, "eight.txt", lines)
        app.click("Button", "单句模式")
        press_first_button(message_box("单句模式：只喊第一行文本!", "提示"))
        start_sending(app)
        wait_lines(target, 1)
        click_at_between_ticks(app, target, *item_point(app, 5), 3)
        wait_for("the context menu", lambda: menus())
        # Single-line ticks send line 1; while the menu is open they must not select it.
        before = len(target.lines())
        wait_lines(target, before + 2, "more lines while the menu is open")
        open_menus = menus()
        check(len(open_menus) == 1, f"menus open after the ticks: {open_menus}")
        check(list1(app)["selected"] == [5], f"selection moved to {list1(app)['selected']}")
        # The target has the keyboard now; the menu is chosen with the pointer.
        mx, my, mw, mh = open_menus[0]["rect"]
        click_at_between_ticks(app, target, mx + mw // 2, my + mh // 4, 1)
        wait_for("the context menu to close", lambda: not menus())
        check(app.items() == lines[:5] + lines[6:], f"after deleting {lines[5]}: {app.items()}")
        # Sending went on, and the ticks select line 1 again.
        wait_for("line 1 selected again", lambda: list1(app)["selected"] == [0])
        stop_sending(app, target)


def main():
    cases = [test_utf8_through_dialog, test_path_outside_code_page, test_drop, test_context_menu, test_selection_follows, test_menu_during_ticks]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
