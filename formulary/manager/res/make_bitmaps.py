#!/usr/bin/env python3
"""Draws the formula library's small image strips (16-pixel cells) as 24-bit
bitmaps: the list images, the kind tab icons, the tree check states and the
tree item icons; and the cursor of a formula dragged out of a tree. Run it
from this folder to rebuild the .bmp and .cur files."""
import struct

CELL = 16


def colour(ref):
    """A Windows colour value (red in the low byte) as an (r, g, b) triple."""
    return (ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF)


class Strip:
    def __init__(self, count, mask):
        self.w, self.h = count * CELL, CELL
        self.px = [[colour(mask)] * self.w for _ in range(self.h)]

    def put(self, cell, x, y, c):
        if 0 <= x < CELL and 0 <= y < CELL:
            self.px[y][cell * CELL + x] = c

    def rect(self, cell, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.put(cell, x, y, c)
                elif fill is not None:
                    self.put(cell, x, y, fill)

    def line(self, cell, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(cell, x0 + (x1 - x0) * i // n, y0 + (y1 - y0) * i // n, c)

    def save(self, path):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for r, g, b in self.px[y]:
                line += bytes((b, g, r))
            data += line + bytes(row - len(line))
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


BLACK, WHITE, GREY = (0, 0, 0), (255, 255, 255), (128, 128, 128)
PALETTE = [(0, 0, 192), (192, 0, 0), (0, 128, 0), (160, 0, 160), (0, 128, 128), (192, 96, 0), (64, 64, 64)]


def folder(s, cell, c):
    s.rect(cell, 1, 4, 14, 13, BLACK, c)
    s.rect(cell, 1, 2, 6, 4, BLACK, c)


def page(s, cell, c):
    s.rect(cell, 3, 1, 12, 14, BLACK, WHITE)
    for y in (4, 7, 10):
        s.line(cell, 5, y, 10, y, c)


def chart(s, cell, c):
    s.rect(cell, 1, 1, 14, 14, GREY, WHITE)
    s.line(cell, 2, 12, 6, 6, c)
    s.line(cell, 6, 6, 9, 9, c)
    s.line(cell, 9, 9, 13, 3, c)


def box(s, cell, state):
    s.rect(cell, 2, 2, 13, 13, BLACK, WHITE)
    if state == 2:
        s.line(cell, 4, 7, 6, 10, BLACK)
        s.line(cell, 6, 10, 11, 4, BLACK)
    elif state == 3:
        s.rect(cell, 5, 5, 10, 10, GREY, GREY)


def drag_out_cursor(path):
    """A 32-pixel monochrome cursor: the arrow (hotspot at its tip) with a
    small formula page and a plus below it, the item being carried out."""
    size = 32
    # 0 transparent, 1 black, 2 white
    px = [[0] * size for _ in range(size)]
    for y in range(17):
        for x in range(y // 2 + 1 if y < 12 else 0):
            if y < 12:
                px[y][x] = 2 if 0 < x < y // 2 and y < 11 else 1
    for y in range(11):
        px[y][0] = 1
    for x in range(6):
        px[11][x] = 1
    for y in range(16, 29):
        for x in range(10, 24):
            edge = y in (16, 28) or x in (10, 23)
            px[y][x] = 1 if edge else 2
    for x in range(13, 21):
        px[19][x] = px[22][x] = px[25][x] = 1
    for y in range(19, 30):
        px[y][27] = px[y][28] = 1
    for x in range(24, 32):
        px[24][x] = px[25][x] = 1
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        row_x = row_m = 0
        for x in range(size):
            row_x = (row_x << 1) | (1 if px[y][x] == 2 else 0)
            row_m = (row_m << 1) | (1 if px[y][x] == 0 else 0)
        xor += struct.pack(">I", row_x)
        mask += struct.pack(">I", row_m)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = info + palette + bytes(xor) + bytes(mask)
    head = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 0, 0, len(image), 22)
    with open(path, "wb") as f:
        f.write(head + image)


def main():
    # Report list images: a line of a list, an error mark, a formula, a function.
    lists = Strip(4, 0x808000)
    page(lists, 0, PALETTE[0])
    lists.rect(1, 3, 3, 12, 12, PALETTE[1], PALETTE[1])
    lists.line(1, 5, 5, 10, 10, WHITE)
    lists.line(1, 10, 5, 5, 10, WHITE)
    chart(lists, 2, PALETTE[2])
    page(lists, 3, PALETTE[3])
    lists.save("list_images.bmp")

    # Compile-error list images: an error (a red cross), a passed compile (a
    # green tick).
    errors = Strip(2, 0x808000)
    errors.rect(0, 2, 2, 13, 13, PALETTE[1], PALETTE[1])
    for d in (0, 1):
        errors.line(0, 4 + d, 4, 11 + d, 11, WHITE)
        errors.line(0, 11 + d, 4, 4 + d, 11, WHITE)
    for d in (0, 1):
        errors.line(1, 2, 8 + d, 6, 12 + d, PALETTE[2])
        errors.line(1, 6, 12 + d, 13, 4 + d, PALETTE[2])
    errors.save("error_images.bmp")

    # Kind tab icons: indicators, trading systems, selection, coloured bars.
    tabs = Strip(4, 0x0000FF)
    chart(tabs, 0, PALETTE[0])
    chart(tabs, 1, PALETTE[5])
    page(tabs, 2, PALETTE[2])
    for i, x in enumerate((3, 7, 11)):
        tabs.rect(3, x, 4 + i, x + 2, 12 - i, BLACK, PALETTE[i])
    tabs.save("tab_icons.bmp")

    # Tree states: none, unchecked, checked, partly checked.
    states = Strip(4, 0x0000FF)
    for state in (1, 2, 3):
        box(states, state, state)
    states.save("tree_states.bmp")

    # Tree item icons: roots and groups are folders, formulas pages or charts.
    items = Strip(29, 0x808000)
    for cell in range(29):
        c = PALETTE[cell % len(PALETTE)]
        if cell in (0, 2, 27, 28):
            folder(items, cell, (224, 192, 64) if cell in (0, 2) else c)
        elif cell % 2:
            page(items, cell, c)
        else:
            chart(items, cell, c)
    items.save("tree_items.bmp")

    drag_out_cursor("drag_out.cur")


if __name__ == "__main__":
    main()
