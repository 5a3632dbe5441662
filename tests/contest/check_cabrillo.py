#!/usr/bin/env python3
"""Independent check of Cabrillo 3.0 logs written by the header dialog.

  check_cabrillo.py FILE...   each FILE named format<N>.cbr (N the exchange
                              format, 0..7)

Checks the header tags and their order, the closing line, and for every
QSO: line the columns of its format: their count, their widths (values are
left-aligned and padded to the width, so every column starts where the
format says; a longer value is written whole and shifts the rest), the frequency, mode, date and time fields, and that the
format's empty columns are blank. Exits 1 naming the first fault of each
file.
"""

import re
import sys

HEADER_TAGS = [
    "START-OF-LOG", "CREATED-BY", "LOCATION", "CALLSIGN", "CONTEST",
    "CATEGORY-ASSISTED", "CATEGORY-BAND", "CATEGORY-POWER", "CATEGORY-MODE",
    "CATEGORY-OPERATOR", "CATEGORY-STATION", "CATEGORY-TIME",
    "CATEGORY-TRANSMITTER", "CATEGORY-OVERLAY", "CERTIFICATE",
    "CLAIMED-SCORE", "CLUB", "NAME", "E-MAIL", "ADDRESS", "OPERATORS",
    "SOAPBOX",
]
REPEATABLE = {"ADDRESS", "SOAPBOX"}
OPTIONAL = {"ADDRESS", "SOAPBOX"}

CALL = r"[A-Z0-9/]+"
RST = r"[1-5][1-9][1-9]"
NUM = r"[0-9A-Z]+"
EMPTY = None

# The columns after "QSO: freq mode date time" per format: (width, pattern).
# Width 0 is the transmitter number, written without fill.
FORMATS = {
    0: [(13, CALL), (3, RST), (6, NUM), (13, CALL), (3, RST), (6, NUM), (0, r"\d+")],
    1: [(10, CALL), (4, EMPTY), (10, r"[A-Z]+"), (3, r"[A-Z]+"), (10, CALL), (3, EMPTY), (10, r"[A-Z]+"),
        (4, NUM), (0, r"\d+")],
    2: [(10, CALL), (4, NUM), (10, r"[A-Z]+"), (3, r"[A-Z]+"), (10, CALL), (3, NUM), (10, r"[A-Z]+"),
        (4, r"[A-Z0-9]+"), (0, r"\d+")],
    3: [(13, CALL), (3, RST), (2, NUM), (3, r"[A-Z]+"), (13, CALL), (3, RST), (2, NUM), (3, r"[A-Z0-9]+"),
        (0, r"\d+")],
    4: [(13, CALL), (3, EMPTY), (6, r"\d{4,}"), (13, CALL), (3, EMPTY), (6, r"\d{4,}")],
    5: [(10, CALL), (3, RST), (4, r"\d{4,}"), (4, r"\d{4}"), (10, CALL), (3, RST), (4, r"\d{4,}"),
        (4, r"(\d{4})?")],
    7: [(10, CALL), (3, RST), (6, r"\d{4,}"), (10, r"[A-Z0-9/-]+")],
}
FORMATS[6] = FORMATS[0]
MODES = {"CW", "PH", "RY", "PK", "MF", "OL", "HE"}


def check_qso(line, fmt):
    head = re.match(r"QSO: ([ \d.]{5}) ([A-Z]{2}) (\d{4}-\d\d-\d\d) (\d{4})", line)
    if not head:
        return "bad frequency, mode, date or time"
    if head.group(2) not in MODES:
        return "unknown mode word " + head.group(2)
    freq = head.group(1).strip()
    if not re.fullmatch(r"\d+|\d\.\d", freq):
        return "bad frequency " + freq
    pos = head.end()
    columns = FORMATS[fmt]
    for i, (width, pattern) in enumerate(columns):
        if line[pos:pos + 1] != " ":
            return "no blank before column %d" % (i + 5)
        pos += 1
        if width == 0:
            value = line[pos:]
            pos = len(line)
        else:
            value = line[pos:pos + width]
            pos += width
            # A longer value is written whole and shifts what follows.
            while not value.endswith(" ") and pos < len(line) and line[pos] != " ":
                value += line[pos]
                pos += 1
        if pattern is EMPTY:
            if value.strip():
                return "column %d should be empty: %r" % (i + 5, value)
            continue
        stripped = value.rstrip(" ")
        if width and len(value) < width:
            return "column %d is short" % (i + 5)
        if not re.fullmatch(pattern, stripped):
            return "column %d: %r" % (i + 5, value)
    if pos != len(line):
        return "text after the last column: %r" % line[pos:]
    return None


def check_file(path):
    m = re.search(r"format(\d)\.cbr$", path)
    if not m:
        return "name is not format<N>.cbr"
    fmt = int(m.group(1))
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    if "\r" in text:
        return "carriage return in the file"
    lines = text.split("\n")
    if lines[-1] != "":
        return "the last line has no line end"
    lines = lines[:-1]
    if lines[0] != "START-OF-LOG: 3.0":
        return "first line: %r" % lines[0]
    if lines[-1] != "END-OF-LOG:":
        return "last line: %r" % lines[-1]
    tags = []
    qsos = 0
    for n, line in enumerate(lines[:-1], 1):
        tag, sep, _ = line.partition(": ")
        if not sep:
            return "line %d has no tag: %r" % (n, line)
        if tag == "QSO":
            fault = check_qso(line, fmt)
            if fault:
                return "line %d: %s" % (n, fault)
            qsos += 1
            continue
        if qsos:
            return "header tag %s after a QSO line" % tag
        if tag not in HEADER_TAGS:
            return "unknown tag " + tag
        if tags and tags[-1] == tag and tag not in REPEATABLE:
            return "tag %s repeated" % tag
        if not tags or tags[-1] != tag:
            tags.append(tag)
    wanted = [t for t in HEADER_TAGS if t in tags or t not in OPTIONAL]
    if tags != wanted:
        return "header tags %s, expected %s" % (tags, wanted)
    if qsos == 0:
        return "no QSO line"
    return None


def main(paths):
    failed = False
    for path in paths:
        fault = check_file(path)
        if fault:
            print("%s: %s" % (path, fault))
            failed = True
    if not paths:
        print(__doc__)
        return 2
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
