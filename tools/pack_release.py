"""Packs the download of Ulmora into one zip whose bytes follow from its inputs alone: the files in
the order given, every entry dated at the commit's time, fixed attributes, and SHA256SUMS.txt last.
Called by tools/release.sh; the test command reads the result back.

    pack_release.py --source DIR --epoch SECONDS --out ZIP [--comment TEXT] NAME=KIND:PATH ...

PATH is relative to DIR. KIND says how the file is made from it:
    exe    copied as it is (the program)
    guide  the Chinese guide (a Markdown file, docs/guide.md), as plain text that Notepad shows:
           UTF-8 with a byte order mark, CR LF
    gbk    a UTF-8 text file written as GBK with CR LF, as Notepad on a Chinese Windows saves it
    copy   copied as it is
"""
import argparse
import hashlib
import io
import os
import re
import sys
import time
import unicodedata
import zipfile

SUMS_NAME = "SHA256SUMS.txt"


# ---- the guide as plain text -------------------------------------------------------------------

def display_width(text):
    """Columns the text takes in a fixed-pitch font: Chinese characters take two."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


CODE_SPAN = re.compile(r"(`+)(.+?)\1")
LINK = re.compile(r"!?\[([^\]]*)\]\(([^)]*)\)")


def inline(text):
    """Markdown inline markup to plain text: code spans keep their content as written (a key string
    like {ENTER} or a path with backslashes), bold loses its stars, a link becomes "text（address）",
    a backslash escape its character."""
    out = []
    pos = 0
    for m in CODE_SPAN.finditer(text):
        out.append(_plain(text[pos:m.start()]))
        out.append(m.group(2))
        pos = m.end()
    out.append(_plain(text[pos:]))
    return "".join(out)


def _plain(text):
    text = LINK.sub(lambda m: m.group(1) if m.group(0).startswith("!") else f"{m.group(1)}（{m.group(2)}）", text)
    text = text.replace("**", "")
    return re.sub(r"\\([!-/:-@\[-`{-~])", r"\1", text)


def split_row(line):
    """The cells of a table row; a "|" inside a code span or escaped does not split."""
    cells, cell, in_code = [], "", False
    body = line.strip()
    if body.startswith("|"):
        body = body[1:]
    if body.endswith("|") and not body.endswith("\\|"):
        body = body[:-1]
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body) and body[i + 1] == "|":
            cell += "|"
            i += 2
            continue
        if c == "`":
            in_code = not in_code
        if c == "|" and not in_code:
            cells.append(cell.strip())
            cell = ""
        else:
            cell += c
        i += 1
    cells.append(cell.strip())
    return cells


def table_text(rows):
    """A table as a list a narrow window can show: each row starts with its first cell, and the
    other cells follow on their own lines under their column's heading."""
    header = [inline(c) for c in split_row(rows[0])]
    lines = []
    for row in rows[2:]:
        cells = [inline(c) for c in split_row(row)]
        lines.append("· " + (f"{header[0]}：" if header[0] else "") + cells[0])
        for head, cell in zip(header[1:], cells[1:]):
            lines.append(f"  {head}：{cell}" if head else f"  {cell}")
    return lines


def guide_text(guide):
    """The guide's Markdown as plain text, lines joined with LF."""
    md = guide.splitlines()
    out = []
    i = 0
    while i < len(md):
        line = md[i]
        stripped = line.strip()
        if stripped.startswith("```"):
            # A fenced block: its lines as written, indented, without the fences.
            indent = line[:len(line) - len(line.lstrip())]
            i += 1
            while i < len(md) and not md[i].strip().startswith("```"):
                out.append("    " + md[i][len(indent):] if md[i].strip() else "")
                i += 1
            i += 1
            continue
        heading = re.match(r"(#+)\s+(.*)", line)
        if heading:
            text = inline(heading.group(2)).strip()
            out.append(text)
            out.append(("=" if len(heading.group(1)) <= 2 else "-") * display_width(text))
        elif stripped.startswith("|"):
            rows = []
            while i < len(md) and md[i].strip().startswith("|"):
                rows.append(md[i])
                i += 1
            out.extend(table_text(rows))
            continue
        elif LINK.fullmatch(stripped) and stripped.startswith("!"):
            # A picture says nothing in a text file; the blank line that set it apart goes with it.
            if out and not out[-1].strip():
                while i + 1 < len(md) and not md[i + 1].strip():
                    i += 1
        else:
            out.append(inline(line.rstrip()))
        i += 1
    # One blank line between blocks, none at either end.
    text = re.sub(r"\n{3,}", "\n\n", "\n".join(out)).strip("\n")
    return text + "\n"


def notepad_utf8(text):
    return b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8")


def gbk_crlf(text):
    text = text.replace("\r\n", "\n")
    if not text.endswith("\n"):
        text += "\n"
    return text.replace("\n", "\r\n").encode("gbk")


# ---- the archive -------------------------------------------------------------------------------

def make_file(source, kind, path):
    with open(os.path.join(source, path), "rb") as f:
        data = f.read()
    if kind in ("exe", "copy"):
        return data
    if kind == "guide":
        return notepad_utf8(guide_text(data.decode("utf-8")))
    if kind == "gbk":
        return gbk_crlf(data.decode("utf-8-sig"))
    raise ValueError(f"unknown kind {kind!r}")


def sums_file(entries):
    """sha256sum's format (certutil prints the same lowercase hex), UTF-8 without a mark so that
    `sha256sum -c` reads it too, CR LF for Notepad."""
    return "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\r\n" for name, data in entries).encode("utf-8")


def zip_bytes(entries, epoch, comment=""):
    # A zip entry holds a local date and time to two seconds, from 1980 on; the commit's time in UTC.
    stamp = time.gmtime(max(int(epoch), 315532800))
    date_time = stamp[:5] + (stamp[5] // 2 * 2,)
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time)
            # Made on Unix, a plain file readable by all: the same on every system that packs it.
            # (Info-ZIP's unzip ignores the UTF-8 flag on entries made on MS-DOS and garbles their
            # names.) zipfile marks a name that is not plain ASCII as UTF-8 (flag bit 11), which
            # Explorer honours.
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
        archive.comment = comment.encode("utf-8")
    return buffer.getvalue()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--epoch", required=True, type=int)
    parser.add_argument("--out", required=True)
    parser.add_argument("--comment", default="")
    parser.add_argument("files", nargs="+", metavar="NAME=KIND:PATH")
    args = parser.parse_args(argv)
    entries = []
    for entry in args.files:
        name, _, rest = entry.partition("=")
        kind, _, path = rest.partition(":")
        if not name or not kind or not path:
            parser.error(f"not NAME=KIND:PATH: {entry}")
        entries.append((name, make_file(args.source, kind, path)))
    entries.append((SUMS_NAME, sums_file(entries)))
    data = zip_bytes(entries, args.epoch, args.comment)
    # Written whole or not at all: a half-written archive never stands under the final name.
    partial = args.out + ".partial"
    with open(partial, "wb") as f:
        f.write(data)
    os.replace(partial, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
