#!/usr/bin/env python3
"""How often GBK text would be taken for UTF-8 by the content reader's rule for files without a
mark: every byte valid UTF-8 and at least one multi-byte sequence.

The Chinese text comes from the zh_CN translations installed on this machine (the .mo catalogues
under /usr/share/locale/zh_CN/LC_MESSAGES, read with Python's own gettext reader). Each translated
line that holds a character outside ASCII is encoded in GBK and tested on its own; each catalogue's
lines joined with CR LF stand for one whole file, and so do runs of 5 and 20 consecutive lines.
Python's strict UTF-8 decoder accepts exactly the well-formed sequences the reader accepts (no
overlong forms, no surrogates, nothing above U+10FFFF).

Usage: python3 bench/gbk_utf8_risk.py [CATALOGUE_DIR] [--show N]
"""
import glob
import gettext
import os
import sys


def taken_for_utf8(data: bytes) -> bool:
    if not any(b >= 0x80 for b in data):
        return False  # pure ASCII reads the same either way
    try:
        data.decode("utf-8", errors="strict")
        return True
    except UnicodeDecodeError:
        return False


def catalogue_lines(path):
    with open(path, "rb") as f:
        catalogue = gettext.GNUTranslations(f)
    lines = []
    for key, text in catalogue._catalog.items():
        if key == "" or not isinstance(text, str):
            continue  # the header
        for line in text.splitlines():
            if any(ord(c) >= 0x80 for c in line):
                lines.append(line)
    return lines


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    show = 0
    if "--show" in sys.argv:
        show = int(sys.argv[sys.argv.index("--show") + 1])
        args = [a for a in args if a != str(show)]
    folder = args[0] if args else "/usr/share/locale/zh_CN/LC_MESSAGES"
    files = sorted(glob.glob(os.path.join(folder, "*.mo")))
    if not files:
        print(f"no catalogue in {folder}")
        return 1

    total_bytes = lines_tested = lines_utf8 = not_gbk = 0
    whole_tested = whole_utf8 = 0
    runs = {5: [0, 0], 20: [0, 0]}
    examples = []
    longest = ""
    for path in files:
        try:
            lines = catalogue_lines(path)
        except Exception as error:  # a catalogue Python cannot read is left out and named
            print(f"skipped {os.path.basename(path)}: {error}")
            continue
        encoded = []
        for line in lines:
            try:
                data = line.encode("gbk")
            except UnicodeEncodeError:
                not_gbk += 1
                continue
            encoded.append(data)
            total_bytes += len(data) + 2
            lines_tested += 1
            if taken_for_utf8(data):
                lines_utf8 += 1
                longest = max(longest, line, key=len)
                if len(examples) < show:
                    examples.append(line)
        if not encoded:
            continue
        whole_tested += 1
        if taken_for_utf8(b"\r\n".join(encoded)):
            whole_utf8 += 1
        for size, counts in runs.items():
            for start in range(0, len(encoded) - size + 1, size):
                counts[0] += 1
                if taken_for_utf8(b"\r\n".join(encoded[start:start + size])):
                    counts[1] += 1

    print(f"catalogues: {len(files)}, GBK text tested: {total_bytes / 1024:.0f} KB")
    print(f"lines with Chinese text: {lines_tested} (plus {not_gbk} not encodable in GBK, left out)")
    print(f"lines taken for UTF-8: {lines_utf8} ({100.0 * lines_utf8 / max(lines_tested, 1):.3f} %)")
    if longest:
        print(f"longest line taken for UTF-8: {len(longest)} characters, {longest!r}")
    for size, (tested, utf8) in runs.items():
        print(f"runs of {size} lines taken for UTF-8: {utf8} of {tested}")
    print(f"whole catalogues taken for UTF-8: {whole_utf8} of {whole_tested}")
    for line in examples:
        print(f"  e.g. {line!r} -> {line.encode('gbk').decode('utf-8')!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
