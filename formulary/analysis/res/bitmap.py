"""Writes an image (rows of (r, g, b), top row first) as a 24-bit bitmap
file: rows bottom up, each padded to four bytes."""
import struct


def save(px, path):
    width, height = len(px[0]), len(px)
    row = (width * 3 + 3) & ~3
    body = b"".join(
        bytes(v for (r, g, b) in px[y] for v in (b, g, r)).ljust(row, b"\0") for y in reversed(range(height)))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + body)
