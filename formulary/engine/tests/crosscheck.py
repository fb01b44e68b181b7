#!/usr/bin/env python3
"""Independent check of the formula engine's averages, spreads and regression.

Reads the CSV that the engine's cross-check test writes (one row per bar: the
close the engine saw, then one column per formula, "nan" for no value) and
computes every column again with numpy, from the closes alone. Exits 0 when
every cell agrees to 1e-9 relative (relative to max(|value|, 1)) and every
cell without value is without value on both sides; otherwise prints the
first disagreements and exits 1.

Deliberate differences of the engine from textbook definitions, each
reproduced below where the textbook form would differ:

1. MA divides a window of n bars by n also when some of its closes are
   missing: the missing closes are left out of the sum, not out of the
   divisor. A window gives no value only when none of its closes has one.
2. MA(X, n) starts at the first bar with a close plus n - 1; before it, no
   value.
3. EMA and SMA start from the first close (that bar has no value) and step
   over missing closes, keeping the running value; EMA(X, n) weighs the new
   close by 2 / (n + 1), SMA(X, n, m) by m / n.
4. The spreads (VAR, VARP, STD, STDP) and the regression (SLOPE, FORCAST)
   use only the closes of a window that have a value, with their own count
   as n, and give no value below two of them. VAR, VARP and STDP start at
   bar n - 1, STD, SLOPE and FORCAST at the first bar with a close plus
   n - 1. The regression is checked against numpy.polyfit over the valid
   points at their bar indices.
"""
import sys

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view

TOLERANCE = 1e-9


def first_valid(x):
    valid = np.flatnonzero(~np.isnan(x))
    return int(valid[0]) if valid.size else len(x)


def windows(x, n):
    """Row i: the n cells of x ending at bar i, NaN before the first bar."""
    return sliding_window_view(np.concatenate([np.full(n - 1, np.nan), x]), n)


def valid_counts(rows):
    return np.count_nonzero(~np.isnan(rows), axis=1)


def moving_average(x, n):
    out = np.full(len(x), np.nan)
    start = first_valid(x) + n - 1
    rows = windows(x, n)[start:]
    sums = np.nansum(rows, axis=1) / n
    out[start:] = np.where(valid_counts(rows) > 0, sums, np.nan)
    return out


def smoothed(x, n, m):
    out = np.full(len(x), np.nan)
    running = None
    for i, value in enumerate(x):
        if np.isnan(value):
            continue
        if running is None:
            running = value
            continue
        running = (running * (n - m) + value * m) / n
        out[i] = running
    return out


def centred(rows):
    """The valid cells of each row less their mean, NaN elsewhere, and how
    many valid cells each row has; rows below two valid cells are all NaN."""
    counts = valid_counts(rows)
    rows = rows[counts >= 2]
    return rows - np.nanmean(rows, axis=1, keepdims=True), counts


def spread(x, n, sample, root, after_first):
    """The spread of the valid cells of each window; none below two."""
    out = np.full(len(x), np.nan)
    start = n - 1 + (first_valid(x) if after_first else 0)
    deviations, counts = centred(windows(x, n)[start:])
    kept = counts >= 2
    value = np.nansum(deviations**2, axis=1) / (counts[kept] - (1 if sample else 0))
    out[start:][kept] = np.sqrt(value) if root else value
    return out


def squared_deviations(x, n):
    """The squared deviations from the mean of the valid cells of each
    window (from bar n - 1); none below two."""
    out = np.full(len(x), np.nan)
    deviations, counts = centred(windows(x, n)[n - 1:])
    out[n - 1:][counts >= 2] = np.nansum(deviations**2, axis=1)
    return out


def window_sum(x, n):
    """The sum of the valid cells of each window of n bars, from the first
    close plus n - 1; none when no cell of the window has a value."""
    out = np.full(len(x), np.nan)
    start = first_valid(x) + n - 1
    rows = windows(x, n)[start:]
    out[start:] = np.where(valid_counts(rows) > 0, np.nansum(rows, axis=1), np.nan)
    return out


def extreme(x, n, highest):
    """The highest (lowest) valid cell of the last n bars, fewer at the
    start, from the first close; none when the window has no value."""
    out = np.full(len(x), np.nan)
    start = first_valid(x)
    rows = windows(x, n)[start:]
    kept = valid_counts(rows) > 0
    out[start:][kept] = (np.nanmax if highest else np.nanmin)(rows[kept], axis=1)
    return out


def regression(x, n, forecast):
    """The least-squares line through the valid cells of each window, at
    their bar indices; none below two. Windows with the same missing cells
    share their indices and are fitted by one numpy.polyfit."""
    out = np.full(len(x), np.nan)
    start = first_valid(x) + n - 1
    rows = windows(x, n)[start:]
    valid = ~np.isnan(rows)
    offsets = np.arange(-n + 1, 1)
    for pattern in np.unique(valid, axis=0):
        if np.count_nonzero(pattern) < 2:
            continue
        alike = np.flatnonzero((valid == pattern).all(axis=1))
        slope, intercept = np.polyfit(offsets[pattern], rows[alike][:, pattern].T, 1)
        out[start + alike] = intercept if forecast else slope
    return out


CHECKS = {
    "MA(C,7)": lambda c: moving_average(c, 7),
    "MA(C,30)": lambda c: moving_average(c, 30),
    "EMA(C,12)": lambda c: smoothed(c, 12 + 1, 2),
    "SMA(C,9,2)": lambda c: smoothed(c, 9, 2),
    "VAR(C,10)": lambda c: spread(c, 10, True, False, False),
    "VARP(C,10)": lambda c: spread(c, 10, False, False, False),
    "STD(C,10)": lambda c: spread(c, 10, True, True, True),
    "STDP(C,10)": lambda c: spread(c, 10, False, True, False),
    "STD(C,3)": lambda c: spread(c, 3, True, True, True),
    "VAR(C,50)": lambda c: spread(c, 50, True, False, False),
    "VARP(C+100000,5)": lambda c: spread(c + 100000, 5, False, False, False),
    "DEVSQ(C,10)": lambda c: squared_deviations(c, 10),
    "SUM(C,20)": lambda c: window_sum(c, 20),
    "HHV(C,20)": lambda c: extreme(c, 20, True),
    "LLV(C,20)": lambda c: extreme(c, 20, False),
    "SLOPE(C,14)": lambda c: regression(c, 14, False),
    "FORCAST(C,14)": lambda c: regression(c, 14, True),
}


def main(path):
    with open(path) as handle:
        header = handle.readline().strip().split(";")
    table = np.genfromtxt(path, delimiter=";", skip_header=1)
    closes = table[:, 0]
    failures = []
    for column, name in enumerate(header[1:], start=1):
        if name not in CHECKS:
            failures.append(f"{name}: no check")
            continue
        expected = CHECKS[name](closes)
        engine = table[:, column]
        both_nan = np.isnan(engine) & np.isnan(expected)
        with np.errstate(invalid="ignore"):
            off = np.abs(engine - expected) > TOLERANCE * np.maximum(np.abs(expected), 1.0)
        wrong = ~both_nan & ((np.isnan(engine) != np.isnan(expected)) | off)
        for bar in np.flatnonzero(wrong):
            failures.append(f"{name} bar {bar}: engine {engine[bar]!r}, numpy {expected[bar]!r}")
    for line in failures[:20]:
        print(line)
    print(f"{len(header) - 1} formulas over {len(closes)} bars, {len(failures)} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
