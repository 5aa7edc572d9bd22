#!/usr/bin/python3
"""Draws the bytes on standard input as a terminal of COLUMNS x ROWS would, through pyte,
and prints each row of the screen down to the last one written as WIDTH|TEXT, where WIDTH
is the columns up to the last one holding a character and TEXT the row as shown, blanks at
its end left out. ENCODING utf-8 draws as a UTF-8 terminal, latin-1 as an 8-bit one (each
byte a cell).

Usage: drawn_screen.py COLUMNS ROWS ENCODING < bytes
"""

import sys

try:
    import pyte
except ImportError:
    print("pyte is not installed (python3-pyte)", file=sys.stderr)
    sys.exit(77)


def main():
    columns, rows, encoding = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    screen = pyte.Screen(columns, rows)
    stream = pyte.Stream(screen)
    stream.feed(sys.stdin.buffer.read().decode(encoding, errors="replace"))
    last = max([y for y in range(rows) if any(c.data.strip() for c in screen.buffer[y].values())],
               default=-1)
    for y in range(max(last, screen.cursor.y) + 1):
        line = screen.buffer[y]
        width = 0
        for x in range(columns):
            if line[x].data not in (" ", ""):
                width = x + 1
                if x + 1 < columns and line[x + 1].data == "":
                    width = x + 2
        sys.stdout.write("%d|%s\n" % (width, screen.display[y].rstrip(" ")))


main()
