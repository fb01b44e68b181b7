#!/usr/bin/env python3
"""Draws the alarm lists' images (four 16-pixel cells on white, the
transparent colour) as a 24-bit bitmap: an active condition (green disc),
an inactive one (grey disc), a record already seen (grey sheet) and a new
record (red sheet). Run it from this folder to rebuild AlarmImages.bmp."""
from bitmap import save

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

save(px, "AlarmImages.bmp")
