"""End-to-end tests of the real Ulmora.exe under Wine. Run by `run_suite.sh ui`; prints "PASS name" or
"FAIL name: why" per case."""
import os
import subprocess
import sys
import time

from ulmora_driver import (run_cases, CAPTION, INTERVAL, Target, probe, Ulmora, case, check, click_between_ticks,
                           dialogs, load_through_dialog, message_box, pick, press_first_button,
                           stop_sending, wait_for, wait_quiet, wine, write_gbk, xdo, ARTIFACTS)
from ulmora_driver import arm, reg_add, reg_delete
from run_e2e import RunSettings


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



# ---- cases ------------------------------------------------------------------------------------

@case("window opens with its controls at their places, texts and tab order")
def test_layout():
    with Ulmora() as app:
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


@case("a GBK file loads through the open-file dialog into the list, and a second load appends")
def test_load():
    lines = ["你好，世界", "  tabs\tand spaces  ", "", "第四行 {Enter} +x"]
    path = write_gbk("content-one.txt", lines)
    more = write_gbk("more.txt", ["甲", "乙"])
    with Ulmora() as app:
        load_through_dialog(app, path)
        wait_for("the lines in List1", lambda: app.items() == lines)
        load_through_dialog(app, more)
        wait_for("the appended lines", lambda: app.items() == lines + ["甲", "乙"])


@case("sequential mode types the lines in order with an empty tick after the last, then unticking stops")
def test_sequential():
    with Target("聊天窗口 一") as target, Ulmora() as app:
        lines = ["第一行 one", "第二行 {(}2{)}", "third 三"]
        expected = ["第一行 one", "第二行 (2)", "third 三"]
        load_through_dialog(app, write_gbk("seq.txt", lines))
        box = pick(app, target)
        check(not box["icon"], "the confirmation shows an icon")
        press_first_button(box)
        app.set_interval(str(INTERVAL))
        app.click("Button", "自动喊话")
        wait_for("seven lines", lambda: len(target.lines()) >= 7, timeout=15, step=0.05)
        # Unticked with a click, between two ticks.
        click_between_ticks(app, target, "Button", "自动喊话")
        got = wait_quiet(app, target)
        check(got == (expected * 4)[: len(got)], f"received {got}")
        # The round's empty tick: the gap before line 1 comes back is about two intervals.
        starts = [first for first, _ in target.times()]
        gap = starts[3] - starts[2]
        step = starts[2] - starts[1]
        check(gap > step * 1.5, f"no empty tick: gap {gap:.2f}s after the last line, {step:.2f}s between lines")
        # Nothing comes after the stop: watched for three intervals.
        time.sleep(INTERVAL * 3)
        check(len(target.lines()) == len(got), "typing went on after unticking")
        check(app.checked("自动喊话") == 0, "the box is still ticked")


@case("random and single-line modes, and a change of mode between ticks")
def test_modes():
    with Target("Chat target 二") as target, Ulmora() as app:
        lines = ["alpha", "beta", "gamma"]
        arm(app, target, "modes.txt", lines)
        app.click("Button", "自动喊话")
        wait_for("two lines", lambda: len(target.lines()) >= 2, timeout=10, step=0.02)
        check(target.lines()[:2] == ["alpha", "beta"], f"sequential start {target.lines()}")
        # Every click below falls between two ticks: the sending goes on, and each change of mode
        # holds from the tick after the click.
        single_start = click_between_ticks(app, target, "Button", "单句模式")
        # Selecting Option3 shows the notice; ticks go on meanwhile.
        notice = message_box("单句模式：只喊第一行文本!", "提示")
        check(notice["icon"], "the notice has no information icon")
        press_first_button(notice)
        wait_for("four single-line ticks", lambda: len(target.lines()) >= single_start + 4, timeout=10, step=0.05)
        click_between_ticks(app, target, "Button", "顺序模式")
        random_start = click_between_ticks(app, target, "Button", "随机模式")
        wait_for("eight random ticks", lambda: len(target.lines()) >= random_start + 8, timeout=15, step=0.05)
        got = stop_sending(app, target)
        single = got[single_start:single_start + 4]
        check(all(l == "alpha" for l in single), f"single-line mode sent {single}")
        rand = got[random_start:]
        check(len(rand) >= 8, f"random mode sent {rand}")
        check(all(l in lines for l in rand), f"random mode sent {rand}")
        check(len(set(rand)) >= 2, f"random mode always sent {rand[0]}")
        check(not any(l.startswith("PENDING") for l in got), "keys without their Enter")


@case("sequential mode continues after the line sent last when it comes back")
def test_mode_change_keeps_position():
    with Target("顺序目标") as target, Ulmora() as app:
        lines = ["l1", "l2", "l3", "l4", "l5", "l6"]
        arm(app, target, "pos.txt", lines)

        def run_until(count):
            app.click("Button", "自动喊话")
            wait_for(f"{count} lines", lambda: len(target.lines()) >= count, timeout=8, step=0.02)
            return len(stop_sending(app, target))

        sequential = run_until(2)
        app.click("Button", "随机模式")
        after_random = run_until(sequential + 2)
        app.click("Button", "顺序模式")
        run_until(after_random + 1)
        got = target.lines()
        check(got[:sequential] == lines[:sequential], f"sequential start {got}")
        check(got[after_random] == lines[sequential], f"after the random ticks came {got[after_random]!r}, all {got}")


@case("closing the target unticks the box and stops the typing")
def test_target_closed():
    with Target("会关闭的窗口") as target, Ulmora() as app:
        arm(app, target, "stop.txt", ["x"])
        app.click("Button", "自动喊话")
        wait_for("a line", lambda: target.lines(), timeout=5)
        target.close()
        wait_for("the box unticked", lambda: app.checked("自动喊话") == 0, timeout=5)
        other = Target("另一个窗口")
        time.sleep(INTERVAL * 3)
        check(other.lines() == [], "keys reached a window that was not picked")
        other.close()


@case("interval texts that are no usable number are refused with a message, and 0 gives no ticks")
def test_bad_intervals():
    with Target("间隔测试") as target, Ulmora() as app:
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
        stop_sending(app, target)


@case("ticking the box before any file is loaded starts nothing")
def test_tick_without_content():
    with Target("未加载") as target, Ulmora() as app:
        press_first_button(pick(app, target))
        app.set_interval("0.2")
        app.click("Button", "自动喊话")
        time.sleep(1.0)
        check(app.checked("自动喊话") == 1, "the box did not stay ticked")
        check(target.lines() == [], "something was typed")


@case("a press anywhere in the magnifier's box picks the box itself, with an empty title")
def test_pick_self():
    with Ulmora() as app:
        picture = app.picture1()
        w, h = picture["rect"][2], picture["rect"][3]
        # On its border, and on the white margin right of and below the image, with the right button.
        for dx, dy, button in [(1, 1, 1), (w - 4, h - 4, 3)]:
            x, y = app.screen_point(picture, dx, dy)
            xdo("mousemove", x, y)
            xdo("mousedown", button)
            time.sleep(0.2)
            xdo("mouseup", button)
            box = message_box("获取成功,目标窗口是:", "Ulmora")
            check(box["texts"] == ["获取成功,目标窗口是:"], f"texts {box['texts']} after a press at {dx},{dy}")
            press_first_button(box)

@case("a line longer than one call of keys arrives whole, typed in pieces")
def test_long_line():
    # One line and no more: the next tick would hand a second long line to the system while the
    # target still reads the first (a sender cannot learn how far another program has read), and
    # keys left in its queue at a stop take as long to read as the machine is slow that moment.
    with RunSettings(StopAfterLines=1):
        with Target("长行目标") as target, Ulmora() as app:
            whole = ("长行" + "abc XYZ 123，") * 250  # 3,500 characters: more keys than one call takes
            arm(app, target, "long.txt", [whole])
            app.click("Button", "自动喊话")
            # Every key passes the stop key's hook while the sending runs (under Wine a round trip
            # each), and a Wine edit slows down as its text grows.
            wait_for("the long line", lambda: target.lines(), timeout=60, step=0.02)
            # The line counted once its Enter was out, and the sending stopped by itself.
            got = wait_quiet(app, target)
            check(len(got) == 1 and got[0] == whole,
                  f"received {[line[:20] + '...' for line in got]}, not the whole line once")

@case("the window answers while a very long line is typed, and unticking stops it without its Enter")
def test_long_line_stopped():
    with Target("很长的行") as target, Ulmora() as app:
        endless = "中文字符ab" * 12000  # 84,000 characters: seconds of typing
        arm(app, target, "endless.txt", [endless])
        app.click("Button", "自动喊话")
        wait_for("the line under way", target.receiving, timeout=10, step=0.05)
        ping = probe("ping", CAPTION) or {}
        check(ping.get("answers") and ping.get("ms", 9999) < 300,
              f"the window took {ping.get('ms')} ms to answer while the line was typed")
        app.click("Button", "自动喊话")
        wait_for("the box unticked", lambda: app.checked("自动喊话") == 0, timeout=5)
        # The keys already handed over before the stop are read (or went with the focus to Ulmora's
        # box): the target's queue is empty, the start of the line waits in its edit.
        wait_for("the target's queue empty", lambda: target.drained(), timeout=10)
        target.close()
        got = target.lines()
        check(all(line != endless for line in got), "the whole line went out with its Enter")
        check(len(got) == 1 and got[0].startswith("PENDING:") and endless.startswith(got[0][8:]),
              f"expected the start of the line without its Enter, got {[line[:20] for line in got]}")


def scaled(rect, dpi):
    """A 96-dpi rectangle at another DPI, scaled from twips the way the window scales it."""
    def px(value_at_96):
        return (value_at_96 * 15 * dpi + 720) // 1440
    left, top, width, height = rect
    return [px(left), px(top), px(left + width) - px(left), px(top + height) - px(top)]


@case("at 144 dpi every control keeps its place, scaled from twips")
def test_layout_at_144_dpi():
    server = os.environ["E2E_WINESERVER"]

    def set_dpi(value):
        if value:
            reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", value)
        else:
            reg_delete(r"HKCU\Control Panel\Desktop", "LogPixels")
        # The DPI is read when Wine starts: a new server picks the setting up.
        subprocess.run([server, "-k"], check=False)
        subprocess.run([server, "-w"], check=False)

    set_dpi(144)
    try:
        with Ulmora() as app:
            info = app.read
            check(info["client"][2:] == [539, 495], f"client area {info['client'][2:]}")
            for (cls, text), rect in LAYOUT.items():
                found = [c for c in info["controls"] if c["class"] == cls and c["text"] == text]
                check(any(c["rect"] == scaled(rect, 144) for c in found),
                      f"{cls} {text[:8]!r} at {[c['rect'] for c in found]}, expected {scaled(rect, 144)}")
            xid = subprocess.run(["xdotool", "search", "--name", "^" + CAPTION + "$"], capture_output=True,
                                 text=True).stdout.split()
            if xid:
                subprocess.run(["import", "-window", xid[0], os.path.join(ARTIFACTS, "ulmora-window-144dpi.png")])
    finally:
        set_dpi(None)


def main():
    cases = [test_layout, test_load, test_sequential, test_modes, test_mode_change_keeps_position,
             test_target_closed, test_bad_intervals, test_tick_without_content, test_pick_self, test_long_line, test_long_line_stopped,
             test_layout_at_144_dpi]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
