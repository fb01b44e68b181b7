#!/usr/bin/env python3
"""Draws the evaluation lists' images (two 16-pixel cells on white, the
transparent colour) as a 24-bit bitmap: a loss or a close (red triangle
pointing down) and a profit or a buy (green triangle pointing up). Run it
from this folder to rebuild ExchImages.bmp."""
from bitmap import save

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

save(px, "ExchImages.bmp")
