#!/usr/bin/env python3
"""Draws the keyboard wizard's button images (14 x 14, 24-bit): the pin up
(28595) and down (28594) and the close cross (140). Run it from this folder
to rebuild the .bmp files."""
from bitmap import save

SIZE = 14
FACE, BLACK, GREY, WHITE, RED = (212, 208, 200), (0, 0, 0), (128, 128, 128), (255, 255, 255), (192, 0, 0)


def image():
    return [[FACE] * SIZE for _ in range(SIZE)]


def line(px, x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        px[y0 + (y1 - y0) * i // n][x0 + (x1 - x0) * i // n] = c


def pin_up():
    # a pin lying on its side, its point to the left
    px = image()
    for x in range(6, 11):
        line(px, x, 3, x, 9, WHITE if x < 10 else BLACK)
    line(px, 6, 3, 10, 3, BLACK)
    line(px, 6, 9, 10, 9, BLACK)
    line(px, 6, 3, 6, 9, BLACK)
    line(px, 11, 2, 11, 10, BLACK)
    line(px, 1, 6, 6, 6, BLACK)
    return px


def pin_down():
    # the pin pressed in, seen from above
    px = image()
    for y in range(3, 8):
        line(px, 4, y, 8, y, WHITE)
    line(px, 4, 3, 8, 3, BLACK)
    line(px, 4, 3, 4, 8, BLACK)
    line(px, 8, 3, 8, 8, BLACK)
    line(px, 3, 8, 9, 8, BLACK)
    line(px, 6, 9, 6, 12, BLACK)
    return px


def cross():
    px = image()
    for d in (0, 1):
        line(px, 3 + d, 3, 10 + d, 10, BLACK)
        line(px, 10 + d, 3, 3 + d, 10, BLACK)
    return px


save(pin_up(), "pin_up.bmp")
save(pin_down(), "pin_down.bmp")
save(cross(), "close.bmp")
