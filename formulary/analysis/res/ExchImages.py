#!/usr/bin/env python3
"""Draws the evaluation lists' images (two 16-pixel cells on white, the
transparent colour) as a 24-bit bitmap: a loss or a close (red triangle
pointing down) and a profit or a buy (green triangle pointing up). Run it
from this folder to rebuild ExchImages.bmp."""
import struct

CELL, COUNT = 16, 2
WHITE = (255, 255, 255)
px = [[WHITE] * (CELL * COUNT) for _ in range(CELL)]


def triangle(cell, colour, up):
    for y in range(3, 13):
        half = (y - 3) // 2 if up else (12 - y) // 2
        for x in range(8 - half - 1, 8 + half + 1):
            px[y][cell * CELL + x] = colour


triangle(0, (220, 0, 0), False)
triangle(1, (0, 160, 0), True)

width = CELL * COUNT
row = (width * 3 + 3) & ~3
body = b"".join(
    bytes(v for (r, g, b) in px[y] for v in (b, g, r)).ljust(row, b"\0") for y in reversed(range(CELL)))
header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, CELL, 1, 24, 0, len(body), 2835, 2835, 0, 0)
with open("ExchImages.bmp", "wb") as out:
    out.write(header + info + body)
