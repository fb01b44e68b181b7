#!/usr/bin/env python3
"""Expected bytes of the local store's files, written from their layouts.

Usage: golden.py <output folder>
Writes one file per case into the folder. The data-link tests run the same
scenarios in C++ and compare the files they produced with these bytes
(history files with their creation time cleared). Every record is packed
with struct, little-endian, field by field as the layouts give them.
"""
import struct
import sys


def pattern(length, seed):
    return bytes((i * 7 + seed) % 251 for i in range(length))


# ---- the per-market index file (.fen)
FEN_MAGIC = 12344321
FEN_MARK = 4000
ENTRY = 318
POSITION_EX = 310


def fen_case():
    """Three instruments; two blocks placed; the first grows past its room."""
    codes = [(0x6101, b"AU9999"), (0x6101, b"AG9999"), (0x6102, b"AU9999")]
    head = struct.pack("<iiii", FEN_MAGIC, 20240102, FEN_MARK, len(codes))
    positions = []
    index_end = 16 + ENTRY * len(codes)
    for i, _ in enumerate(codes):
        positions.append([16 + ENTRY * i + 8, 0, 0])
    blocks = bytearray()

    def place(i, buffer, length, reserve):
        # `length` bytes of the buffer count; the rest of the reserved room is zero
        positions[i][1] = index_end + len(blocks)
        positions[i][2] = length
        blocks.extend(buffer[:length].ljust(reserve, b"\0"))

    first = pattern(1000, 1)
    place(0, first, 500, 1000)
    place(1, pattern(600, 2), 300, 600)
    # The first block grows to 1200 bytes; its room is 1000: it moves to the
    # end with its first 432 bytes kept and the rest of the new data.
    grown = pattern(1200, 3)
    moved = bytearray(first[:500].ljust(1200, b"\0"))
    moved[432:1200] = grown[432:1200]
    positions[0][1] = index_end + len(blocks)
    positions[0][2] = 1200
    blocks.extend(moved)

    out = bytearray(head)
    for (code_type, code), (entry, data, length) in zip(codes, positions):
        out += struct.pack("<H6s", code_type, code)
        out += struct.pack("<iiii", 0, entry, data, length)
        out += bytes(POSITION_EX - 16)
    out += blocks
    return bytes(out)


# ---- dated history files
HIS_HEAD = "<iqiiHHi"
TICK_ID, TICK_RECORD, TICK_ENTRY, ENTRIES = 20031003, 24, 16, 250
HIS_INDEX_END = 28 + TICK_ENTRY * ENTRIES


def tick_records(day, count):
    return b"".join(struct.pack("<iiiiii", day, i, i * 2, i * 3, day % 97, 7) for i in range(count))


def day_number(n):
    # the n-th trading day of the scenario: consecutive days of 2023 and 2024
    month, day = divmod(n, 28)
    year, month = divmod(month, 12)
    return (2023 + year) * 10000 + (month + 1) * 100 + day + 1


def his_file(created, entries, blocks):
    out = bytearray(struct.pack(HIS_HEAD, TICK_ID, created, 2003, len(entries), TICK_RECORD, TICK_ENTRY, ENTRIES))
    for date, offset, count, capacity in entries:
        out += struct.pack("<iiiHH", 0, date, offset, count, capacity)
    out += bytes(TICK_ENTRY * (ENTRIES - len(entries)))
    out += blocks
    return bytes(out)


def rollover_case(created):
    """251 days of two ticks each: the 251st takes the oldest day's place."""
    blocks = bytearray()
    entries = []
    for n in range(250):
        entries.append([day_number(n), HIS_INDEX_END + len(blocks), 2, 2])
        blocks += tick_records(day_number(n), 2)
    newest = day_number(250)
    reused = entries.pop(0)
    blocks[reused[1] - HIS_INDEX_END:reused[1] - HIS_INDEX_END + 48] = tick_records(newest, 2)
    entries.append([newest, reused[1], 2, 2])
    return his_file(created, entries, bytes(blocks))


def move_case(created):
    """Three days of two ticks; the first grows to four and moves to the end."""
    days = [20240102, 20240103, 20240104]
    size = 2 * TICK_RECORD
    blocks = tick_records(days[1], 2) + tick_records(days[2], 2) + tick_records(days[0], 4)
    entries = [
        [days[0], HIS_INDEX_END + 2 * size, 4, 4],
        [days[1], HIS_INDEX_END, 2, 2],
        [days[2], HIS_INDEX_END + size, 2, 2],
    ]
    return his_file(created, entries, blocks)


def trend_day_case(created):
    """A saved trend history answer: one day of five 20-byte points."""
    date, count = 20231228, 5
    appended = bytearray(pattern(176, 3))
    appended[0:4] = struct.pack("<i", date)
    appended[172:176] = struct.pack("<i", count)
    index_end = 28 + 192 * ENTRIES
    out = bytearray(struct.pack(HIS_HEAD, 20031002, created, 2003, 1, 20, 192, ENTRIES))
    out += struct.pack("<iiiHH", 0, date, index_end, count, count) + appended
    out += bytes(192 * (ENTRIES - 1))
    out += pattern(20 * count, 4)
    return bytes(out)


# ---- big-order files
def mass_records(code_type, count, seed):
    return b"".join(struct.pack("<iHHiiii", seed + i, code_type, 0, i, i * 10, i * 100, seed) for i in range(count))


def mss_case(date):
    return struct.pack("<iqii", 20031005, date, 2003, 0) + mass_records(0x6101, 3, 100)


def mss_second_case(date):
    return struct.pack("<iqii", 20031005, date, 2003, 0) + mass_records(0x6201, 2, 200)


# ---- store paths: the table, relative to the data root, as GBK text
def paths_case():
    gold = "黄金-上海现货"
    rows = [
        f"{gold}\\day\\AU9999.day",
        f"{gold}\\week\\AU9999.week",
        f"{gold}\\month\\AU9999.month",
        f"{gold}\\season\\AU9999.season",
        f"{gold}\\year\\AU9999.year",
        f"{gold}\\min\\AU9999.nmn",
        f"{gold}\\min15\\AU9999.15",
        f"{gold}\\min30\\AU9999.30",
        f"{gold}\\min60\\AU9999.60",
        f"{gold}\\min120\\AU9999.120",
        f"{gold}\\min\\AU9999.nmn",
        f"{gold}\\min1\\AU9999.1",
        f"{gold}\\tend\\AU9999.ten",
        f"{gold}\\tend\\AU9999.ten",
        f"{gold}\\tend\\AU9999.bso",
        f"{gold}\\TICK\\AU9999.tik",
        f"{gold}\\FINANCE\\AU9999.fin",
        f"{gold}\\BASE\\AU9999.txt",
        f"{gold}\\OTHER\\",
        f"{gold}\\OTHER\\",
        "notice.txt",
        "shNew.txt",
        "szNew.txt",
        "qlNew.txt",
        "qsNew.txt",
        "qtNew.txt",
        "7101\\day\\AG.day",
    ]
    return "\n".join(rows).encode("gbk")


def main():
    folder = sys.argv[1]
    cases = {
        "fen": fen_case(),
        "rollover": rollover_case(0),
        "move": move_case(0),
        "trend-day": trend_day_case(0),
        "mss": mss_case(20240102),
        "mss-second": mss_second_case(20240102),
        "mss-next": mss_case(20240103)[:20],
        "paths": paths_case(),
    }
    for name, data in cases.items():
        with open(f"{folder}/{name}", "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
