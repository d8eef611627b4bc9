"""Reads a load-failure report of the Windows program, for wine.sh: a line break, then the
description in UTF-8, whose message is "Failed to load one or more shared libraries:", a line
feed, a tab, the candidate 3rd\\lib\\win32\\sdl2, " - " and the system's reason, which is not
empty and has no surrounding white space. Prints the reason; with "non-ascii", the reason must
have characters outside ASCII. Exit status 1, with what is wrong, for any other report.

Usage: load_report.py REPORT_FILE [non-ascii]
"""

import sys

HEADER = "  Failed to load one or more shared libraries:\n\t3rd\\lib\\win32\\sdl2 - "


def reason(report, non_ascii):
    if not report.startswith(b"\n"):
        sys.exit("the report does not start with a line break: %r" % report[:40])
    try:
        text = report.decode("utf-8")
    except UnicodeDecodeError as error:
        sys.exit("the report is not UTF-8: %s" % error)
    if not text.startswith("\nsdl::LibraryLoadError\n") or HEADER not in text:
        sys.exit("not a load-failure report: %r" % text)
    found = text.split(HEADER, 1)[1].split("\n", 1)[0]
    if not found or found != found.strip():
        sys.exit("the reason is empty or has surrounding white space: %r" % found)
    if non_ascii and found.isascii():
        sys.exit("the reason has no characters outside ASCII: %r" % found)
    return found


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as file:
        print(reason(file.read(), sys.argv[2:] == ["non-ascii"]))
