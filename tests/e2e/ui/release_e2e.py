"""The release archive made by `tools/release.sh --check` (E2E_RELEASE_ZIP), read back the way its
users meet it: unpacked by Info-ZIP's unzip, its headers read byte by byte, its hashes and texts
checked, its program compared with the one the other suites ran, packed again for the same bytes,
its sample content loaded into the real Ulmora.exe under Wine, and the release refused on a tree
with uncommitted changes. Run by `run_suite.sh release`; prints "PASS name" or "FAIL name: why" per case.
"""
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import time

from scheme_e2e import forget_settings, stored_settings
from ulmora_driver import (run_cases, PROBE, ULMORA, WORK, Ulmora, case, check, dialogs, tip_lines, wait_dialog,
                           wait_for, wait_gone, wine, winpath)
from ulmora_driver import afterwards

ROOT = os.environ["E2E_ROOT"]
ZIP = os.environ["E2E_RELEASE_ZIP"]
UNPACKED = os.path.join(WORK, "unpacked")
# In the archive's order; SHA256SUMS.txt holds the hash of each one before it.
FILES = ["Ulmora.exe", "使用说明.txt", "示例内容.txt", "示例方案.ulmora", "SHA256SUMS.txt"]
SAMPLE_SOURCE = os.path.join(ROOT, "tools", "release", "示例内容.txt")
# Shipped as it is kept; the unit tests read it back whole with the program's own reader, and a case
# here opens it in the window.
SAMPLE_SCHEME = os.path.join(ROOT, "tools", "release", "示例方案.ulmora")
FILE_NAME_BOX = 1148  # the open-file dialog's file name box (cmb13)
UTF8_NAME = 0x800     # general purpose flag bit 11: the name is UTF-8


def run(*args, **kwargs):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)


def commit_time():
    return int(run("git", "-C", ROOT, "log", "-1", "--format=%ct").stdout.strip())


def read(path):
    with open(path, "rb") as f:
        return f.read()


def first_difference(a, b, what_a, what_b):
    """Where two files part: the first differing offset, what lies there in each and, inside a PE
    header, the field's name. None when they are equal."""
    if a == b:
        return None
    offset = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    field = ""
    if len(a) > 0x40 and a[:2] == b"MZ":
        pe = struct.unpack_from("<I", a, 0x3C)[0]
        for start, name in ((pe + 8, "the link time stamp"), (pe + 24 + 64, "the header checksum")):
            if start <= offset < start + 4:
                field = f" ({name} of the PE header)"
    return (f"{what_a} ({len(a)} bytes, SHA-256 {hashlib.sha256(a).hexdigest()[:16]}…) and {what_b} ({len(b)} bytes, "
            f"SHA-256 {hashlib.sha256(b).hexdigest()[:16]}…) first differ at offset {offset:#x}{field}: "
            f"{a[offset:offset + 16].hex(' ')} against {b[offset:offset + 16].hex(' ')}")


def zip_headers(data):
    """Every entry of a zip as its own bytes say: name, flags, time and date of the local header and
    of the central directory's record, with the local headers followed one after the other from the
    start, so that nothing lies between or before them."""
    end = data.rfind(b"PK\x05\x06")
    check(end >= 0, "no end of central directory record")
    count, size, start = struct.unpack_from("<HII", data, end + 10)
    entries, pos, local = [], start, 0
    for _ in range(count):
        check(data[pos:pos + 4] == b"PK\x01\x02", f"no central directory record at {pos:#x}")
        flags, method, mtime, mdate, crc, csize, usize, n, m, k = struct.unpack_from("<HHHHIIIHHH", data, pos + 8)
        offset = struct.unpack_from("<I", data, pos + 42)[0]
        name = data[pos + 46:pos + 46 + n]
        check(offset == local, f"{name!r}: its local header is at {offset:#x}, the one before ended at {local:#x}")
        check(data[offset:offset + 4] == b"PK\x03\x04", f"no local header at {offset:#x}")
        lflags, _, ltime, ldate = struct.unpack_from("<HHHH", data, offset + 6)
        ln, lm = struct.unpack_from("<HH", data, offset + 26)
        check(data[offset + 30:offset + 30 + ln] == name, f"{name!r}: the local header names {data[offset + 30:offset + 30 + ln]!r}")
        entries.append({"name": name, "flags": flags, "local_flags": lflags, "time": (mdate, mtime), "local_time": (ldate, ltime)})
        local = offset + 30 + ln + lm + csize + (16 if lflags & 0x8 else 0)
        pos += 46 + n + m + k
    check(local == start, f"{start - local} bytes between the last entry and the central directory")
    return entries


def dos_time(epoch):
    t = time.gmtime(epoch)
    return (t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday, t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2


def unpacked(name):
    """A file of the archive as Info-ZIP's unzip unpacks it (once per run)."""
    if not os.path.isdir(UNPACKED):
        result = run("unzip", "-q", ZIP, "-d", UNPACKED, env=dict(os.environ, LC_ALL="C.UTF-8"))
        check(result.returncode == 0, f"unzip failed: {result.stdout} {result.stderr}")
    return os.path.join(UNPACKED, name)


# ---- cases ------------------------------------------------------------------------------------

@case("the archive's headers: its files in order, the Chinese names UTF-8 and so marked (bit 11) in both headers, all at the commit's time")
def test_headers():
    entries = zip_headers(read(ZIP))
    names = [e["name"].decode("utf-8") for e in entries]
    check(names == FILES, f"the archive holds {names}")
    expected = dos_time(commit_time())
    for e, name in zip(entries, names):
        marked = not name.isascii()
        check(bool(e["flags"] & UTF8_NAME) == marked and bool(e["local_flags"] & UTF8_NAME) == marked,
              f"{name}: flags {e['flags']:#06x} (central) and {e['local_flags']:#06x} (local)")
        check(e["time"] == expected and e["local_time"] == expected,
              f"{name}: date and time {e['time']} / {e['local_time']}, the commit's are {expected}")


@case("Info-ZIP's unzip unpacks it with the names right, every hash matches SHA256SUMS.txt, which lists every other file, and the sample 方案 is shipped as kept")
def test_unpack_and_sums():
    unpacked(FILES[0])
    check(sorted(os.listdir(UNPACKED)) == sorted(FILES), f"unpacked {sorted(os.listdir(UNPACKED))}")
    sums = read(unpacked("SHA256SUMS.txt")).decode("utf-8")
    check(sums.endswith("\r\n") and "\n" not in sums.replace("\r\n", ""), "SHA256SUMS.txt does not end its lines with CR LF")
    listed = {}
    for line in sums.split("\r\n")[:-1]:
        m = re.fullmatch(r"([0-9a-f]{64})  (.+)", line)
        check(m, f"SHA256SUMS.txt: {line!r} is not a hash and a name")
        listed[m.group(2)] = m.group(1)
    check(list(listed) == FILES[:-1], f"SHA256SUMS.txt lists {list(listed)}")
    for name, digest in listed.items():
        got = hashlib.sha256(read(unpacked(name))).hexdigest()
        check(got == digest, f"{name}: SHA-256 {got}, SHA256SUMS.txt says {digest}")
    check(read(unpacked("示例方案.ulmora")) == read(SAMPLE_SCHEME), "示例方案.ulmora is not tools/release/示例方案.ulmora")


@case("Ulmora.exe in the archive, built again from a copy of the source in build/win-repro, is the very one the suites ran")
def test_same_program():
    shipped, tested = read(unpacked("Ulmora.exe")), read(ULMORA)
    difference = first_difference(shipped, tested, "the archive's Ulmora.exe (build/win-repro)", ULMORA)
    check(difference is None, f"two builds of one source differ: {difference}")
    print(f"  both builds: SHA-256 {hashlib.sha256(tested).hexdigest()}", flush=True)


@case("packing again, from the suites' Ulmora.exe at a later time, gives the same archive byte for byte")
def test_same_archive():
    first = os.path.join(WORK, "first.zip")
    shutil.copyfile(ZIP, first)
    result = run("bash", os.path.join(ROOT, "tools", "release.sh"), "--check", "--exe", ULMORA)
    check(result.returncode == 0, f"release.sh --check --exe failed: {result.stdout} {result.stderr}")
    again = re.search(r"^archive: (.+)$", result.stdout, re.M).group(1)
    difference = first_difference(read(first), read(again), "the first archive", "the second")
    check(difference is None, difference)


def guide_headings():
    """The headings of the Chinese guide (docs/guide.md), without markup."""
    with open(os.path.join(ROOT, "docs", "guide.md"), encoding="utf-8") as f:
        guide = f.read()
    return [re.sub(r"[`*]", "", line.lstrip("#").strip()) for line in guide.splitlines() if line.startswith("#")]


@case("使用说明.txt is docs/guide.md for Notepad: UTF-8 with its mark, CR LF, every heading in order, no Markdown left")
def test_guide_text():
    data = read(unpacked("使用说明.txt"))
    check(data.startswith(b"\xef\xbb\xbf"), f"it starts with {data[:3]!r}, not the UTF-8 mark")
    text = data[3:].decode("utf-8")
    check("\n" not in text.replace("\r\n", "") and "\r" not in text.replace("\r\n", ""), "a line ends without CR LF")
    lines = text.split("\r\n")
    headings = guide_headings()
    check(len(headings) >= 5, f"the guide has the headings {headings}")
    at = 0
    for heading in headings:
        check(heading in lines[at:], f"heading {heading!r} missing (or out of order)")
        at = lines.index(heading, at)
        check(re.fullmatch(r"=+|-+", lines[at + 1]), f"heading {heading!r} is not underlined: {lines[at + 1]!r}")
    for markup in ("design notes (for developers)", "**", "](", "|---", "```"):
        check(markup not in text, f"{markup!r} is left in the text")


@case("示例内容.txt is GBK with CR LF and loads under Wine (code page 936) into List1 line for line")
def test_sample_content_loads():
    data = read(unpacked("示例内容.txt"))
    check(not data.startswith((b"\xef\xbb\xbf", b"\xff\xfe")), "it carries a byte order mark")
    text = data.decode("gbk")
    check(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), "a line ends without CR LF")
    with open(SAMPLE_SOURCE, encoding="utf-8") as f:
        expected = f.read().splitlines()
    check(text.split("\r\n")[:-1] == expected, "the GBK lines are not those of tools/release/示例内容.txt")
    check(any("{" in line for line in expected), "no key string among the sample lines")
    with Ulmora() as app:
        # The unpacked file under its Chinese name, put into the dialog's name box whole (a user types it
        # with an input method, which xdotool cannot drive).
        app.click("Button", "加载内容")
        dialog = wait_dialog(lambda d: d["title"] == "文本文件" and d["front"] and (d["focus"] or {}).get("class", "").lower() == "edit",
                             "the open-file dialog, in front with the focus in its name box")
        code, _ = wine(PROBE, "settext", str(dialog["hwnd"]), str(FILE_NAME_BOX), winpath(unpacked("示例内容.txt")))
        check(code == 0, "the file name could not be put into the dialog")
        wine(PROBE, "press", str(dialog["hwnd"]), "1")
        wait_gone(dialog, "the open-file dialog to close")
        got = wait_for("the sample lines in List1", lambda: app.items() or None)
        check(got == expected, f"List1 holds {got}")
        check(not [d for d in dialogs() if d["title"] == "Ulmora"], "a message came up")


@case("示例方案.ulmora, named on the command line, opens as the guide says: the sample lines, 间隔 5, 顺序模式, 30 minutes in the window")
def test_sample_scheme_opens():
    with open(SAMPLE_SOURCE, encoding="utf-8") as f:
        expected = f.read().splitlines()
    forget_settings()
    with (afterwards(forget_settings),  # the other suites start without stored settings
          Ulmora(winpath(unpacked("示例方案.ulmora"))) as app):
        got = wait_for("the 方案's lines in List1", lambda: app.items() or None)
        check(got == expected, f"List1 holds {got}")
        check(app.text1() == "5" and app.checked("顺序模式") == 1, f"间隔 {app.text1()!r}, 顺序模式 {app.checked('顺序模式')}")
        check(not [d for d in dialogs() if d["title"] in ("Ulmora", "提示")], "a message came up")
        tip = tip_lines(app)
        check(tip[2:] == ["方案：示例方案.ulmora", "运行 30 分钟后停止。"], f"tip {tip}")
        check(stored_settings() == {}, f"stored: {stored_settings()}")  # the window's own, not the defaults


@case("release.sh refuses a tree with uncommitted changes and names them: a changed file, a staged new one, an untracked one")
def test_refuses_uncommitted():
    repo = os.path.join(WORK, "repo")
    shutil.rmtree(repo, ignore_errors=True)
    shutil.copytree(os.path.join(ROOT, "build", "win-repro", "src"), repo)  # the working files just packed
    git = ["git", "-C", repo, "-c", "user.name=Ulmora test", "-c", "user.email=test@ulmora.invalid"]
    for args in (["init", "-q"], ["add", "-A"], ["commit", "-qm", "clean"]):
        result = run(*git, *args)
        check(result.returncode == 0, f"git {args[0]}: {result.stderr}")

    def append(name):
        with open(os.path.join(repo, name), "a", encoding="utf-8") as f:
            f.write("改动\n")

    changes = [
        ("README.md", lambda: append("README.md")),
        ("新功能.cpp", lambda: (append("新功能.cpp"), run(*git, "add", "新功能.cpp"))),
        ("笔记.txt", lambda: append("笔记.txt")),
    ]
    for name, change in changes:
        change()
        result = run("bash", os.path.join(repo, "tools", "release.sh"))
        check(result.returncode == 1 and "refused" in result.stderr and name in result.stderr,
              f"with {name} changed: exit {result.returncode}, {result.stderr!r}")
        check(not os.path.exists(os.path.join(repo, "build")) and not os.path.exists(os.path.join(repo, "dist")),
              f"with {name} changed it went on to build")
        for args in (["reset", "-q", "--hard"], ["clean", "-qfd"]):
            run(*git, *args)


def main():
    cases = [test_headers, test_unpack_and_sums, test_same_program, test_same_archive, test_guide_text,
             test_sample_content_loads, test_sample_scheme_opens, test_refuses_uncommitted]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
