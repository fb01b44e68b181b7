#!/usr/bin/env python3
"""Draws the alarm lists' images (four 16-pixel cells on white, the
transparent colour) as a 24-bit bitmap: an active condition (green disc),
an inactive one (grey disc), a record already seen (grey sheet) and a new
record (red sheet). Run it from this folder to rebuild AlarmImages.bmp."""
import struct

CELL, COUNT = 16, 4
WHITE = (255, 255, 255)
px = [[WHITE] * (CELL * COUNT) for _ in range(CELL)]


def disc(cell, colour):
    for y in range(CELL):
        for x in range(CELL):
            if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 30:
                px[y][cell * CELL + x] = colour


def sheet(cell, colour):
    for y in range(2, 14):
        for x in range(3, 13):
            edge = x in (3, 12) or y in (2, 13)
            px[y][cell * CELL + x] = (0, 0, 0) if edge else colour


disc(0, (0, 160, 0))
disc(1, (150, 150, 150))
sheet(2, (200, 200, 200))
sheet(3, (230, 0, 0))

width = CELL * COUNT
row = (width * 3 + 3) & ~3
body = b"".join(
    bytes(v for (r, g, b) in px[y] for v in (b, g, r)).ljust(row, b"\0") for y in reversed(range(CELL)))
header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, CELL, 1, 24, 0, len(body), 2835, 2835, 0, 0)
with open("AlarmImages.bmp", "wb") as out:
    out.write(header + info + body)
