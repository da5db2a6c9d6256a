"""Messages no longer than the box takes, under Wine: a target that behaves like a chat or danmaku box
of 20 characters (it keeps the first 20 of each message and drops the rest). With the stored
setting MaxLength 20 every line arrives whole across its messages, cut after punctuation or a space
where one lies in the last third of a message, an emoji never split, an {ENTER} inside a line
starting the count again, the run's line limit counting each line once; without it the box cuts
the long lines short. F10 between two messages ends the line there. The hover tip of 自动喊话 says how many lines are longer. Run by
`run_suite.sh cut`; prints "PASS name" or "FAIL name: why" per case."""
import sys

from run_e2e import RunSettings, lines_of, tip_text
from ulmora_driver import (run_cases, SETTINGS_KEY, reg_delete, Target, Ulmora, case, check, load_through_dialog, pick,
                           press_first_button, stop_sending, wait_for, wait_quiet, wine, write_bytes)

BOX = 20  # the characters the target's box takes

LINES = [
    "大家好，欢迎来到直播间！今天给大家带来新品，喜欢的朋友点个关注，下单有礼物。",
    "早上好😀今天也要加油💪一起冲冲冲🎉🎉🎉🎉明天见👋再见",
    "第一句{ENTER}hello world, this is a longer english sentence here",
    "短句",
    "收到请回复{+}1，谢谢大家的支持和鼓励，我们下次再见啦",
]

# What the box logs with MaxLength 20: each message on Enter, in order.
WITH_LIMIT = [
    # No punctuation in the last third: cut at 20.
    "大家好，欢迎来到直播间！今天给大家带来新", "品，喜欢的朋友点个关注，下单有礼物。",
    # The emoji at the limit stays whole.
    "早上好😀今天也要加油💪一起冲冲冲🎉🎉🎉🎉", "明天见👋再见",
    # The {ENTER} ends a message of its own; the count starts again and the cut comes after a space.
    "第一句", "hello world, this ", "is a longer english ", "sentence here",
    "短句",
    # After the comma in the last third; {+} types a plus and counts one.
    "收到请回复+1，谢谢大家的支持和鼓励，", "我们下次再见啦",
]

# What the box logs without a limit: the long lines cut short by the box.
WITHOUT_LIMIT = [
    "大家好，欢迎来到直播间！今天给大家带来新",
    "早上好😀今天也要加油💪一起冲冲冲🎉🎉🎉🎉",
    "第一句", "hello world, this is",
    "短句",
    "收到请回复+1，谢谢大家的支持和鼓励，我",
]


class CutSettings(RunSettings):
    """RunSettings with MaxLength, removed again afterwards as the run settings are."""

    @staticmethod
    def forget():
        RunSettings.forget()
        reg_delete(SETTINGS_KEY, "MaxLength")


def arm(app, box, name, lines, interval):
    """The lines loaded (as UTF-8, for the emoji), the box picked, the interval set."""
    load_through_dialog(app, write_bytes(name, "\r\n".join(lines).encode("utf-8-sig") + b"\r\n"))
    press_first_button(pick(app, box))
    app.set_interval(interval)


def send_all(settings, title, shot=None):
    """Every line once, sequentially, into a 20-character box: StopAfterLines is the number of lines,
    so the run stops by itself once the last line has gone. Returns what the box logged and the
    tip of 自动喊话 as it was before the start (`shot`: with a picture of the screen showing it)."""
    with CutSettings(StopAfterLines=len(LINES), **settings), Target(title, x=660, y=80, options=("--max-length", BOX)) as box, Ulmora() as app:
        arm(app, box, "long-lines.txt", LINES, "0.4")
        tip = lines_of(tip_text(app, shot))
        app.click("Button", "自动喊话")
        return wait_quiet(app, box, timeout=60), tip


@case("MaxLength=20: each line arrives whole across messages of at most 20 characters, cut where a person would cut it, the line limit counting lines")
def test_with_limit():
    got, tip = send_all({"MaxLength": BOX}, "二十个字的弹幕框", "cut-tip.png")
    check(got == WITH_LIMIT, f"the box logged {got}")
    check(all(len(message) <= BOX for message in got), "a message longer than the box")
    check("列表里有 4 行超过 20 个字，会分成几条发送" in tip, f"tip {tip!r}")


@case("without MaxLength the same box cuts every long line short")
def test_without_limit():
    got, tip = send_all({}, "二十个字的弹幕框")
    check(got == WITHOUT_LIMIT, f"the box logged {got}")
    check(not any("超过" in line for line in tip), f"tip {tip!r}")


@case("F10 between two messages of a line ends the line there: ticked again, the next line follows, not the rest")
def test_stop_between_messages():
    long_line = "一二三四五六七八九十" * 20  # ten messages of 20
    messages = [long_line[i:i + BOX] for i in range(0, len(long_line), BOX)]
    with CutSettings(MaxLength=BOX), Target("长句子", x=660, y=80, options=("--max-length", BOX)) as box, Ulmora() as app:
        arm(app, box, "stop-between.txt", [long_line, "下一行"], "0.5")
        app.click("Button", "自动喊话")
        wait_for("the first message", lambda: box.lines(), timeout=20)
        before = stop_sending(app, box)
        # However late the key came, some messages of the line were still to go.
        check(0 < len(before) < len(messages) and before == messages[:len(before)], f"the box logged {before}")
        app.click("Button", "自动喊话")
        wait_for("the next tick's message", lambda: len(box.lines()) > len(before), timeout=20)
        after = stop_sending(app, box)
        check(after[len(before)] == "下一行", f"after the start again the box logged {after[len(before):]}")


if __name__ == "__main__":
    sys.exit(run_cases([test_with_limit, test_without_limit, test_stop_between_messages]))
