#!/usr/bin/env python3
"""The ten-line formula of formula_bench.cpp done with numpy, for comparison.

Builds the benchmark's million bars, computes the same ten lines with
vectorised numpy (windows through sliding_window_view, the recursive
averages EMA and SMA through a blocked linear recurrence) and prints the
best of several runs in nanoseconds per bar, as the benchmark's bar_ns
counter does. Not a test: run it by hand beside formulary_engine_bench.
"""
import math
import sys
import time

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view

BARS = 1000000
PRICE_UNIT = 1000.0
RUNS = 5


def make_bars():
    i = np.arange(BARS)
    close = np.array([int(10000 + 500 * math.sin(k / 50.0) + (k % 7) * 10) for k in range(BARS)], dtype=np.int64)
    high = close + 20 + (i % 5) * 4
    low = close - 20 - (i % 3) * 6
    return close / PRICE_UNIT, high / PRICE_UNIT, low / PRICE_UNIT


def recurrence(z, a, block=64):
    """y[i] = a * y[i - 1] + z[i] with y[-1] = 0, a block of cells at a time."""
    n = len(z)
    if n <= block:
        y = np.empty(n)
        previous = 0.0
        for i in range(n):
            previous = a * previous + z[i]
            y[i] = previous
        return y
    blocks = np.concatenate([z, np.zeros((-n) % block)]).reshape(-1, block)
    e = np.arange(block)
    steps = e[None, :] - e[:, None]
    weights = np.where(steps >= 0, a ** np.clip(steps, 0, None), 0.0)
    local = blocks @ weights
    ends = recurrence(local[:, -1], a ** block, block)
    carry = np.concatenate([[0.0], ends[:-1]])
    return (local + carry[:, None] * (a ** (e + 1))[None, :]).ravel()[:n]


def smoothed(x, keep, weight):
    """Starts at the first value (no value there): y = keep * y + weight * x."""
    first = int(np.flatnonzero(~np.isnan(x))[0])
    z = weight * x[first:]
    z[0] = x[first]
    out = np.full(len(x), np.nan)
    out[first:] = recurrence(z, keep)
    out[first] = np.nan
    return out


def ema(x, n):
    return smoothed(x, (n - 1) / (n + 1), 2 / (n + 1))


def sma(x, n, m):
    return smoothed(x, (n - m) / n, m / n)


def window(x, n, reduce, **kwargs):
    out = np.full(len(x), np.nan)
    out[n - 1:] = reduce(sliding_window_view(x, n), axis=1, **kwargs)
    return out


def extreme(x, n, reduce, accumulate):
    out = window(x, n, reduce)
    out[:n - 1] = accumulate(x[:n - 1])
    return out


def ten_lines(c, h, l):
    mid = window(c, 20, np.mean)
    sd = window(c, 20, np.std, ddof=1)
    upper = mid + 2 * sd
    lower = mid - 2 * sd
    dif = ema(c, 12) - ema(c, 26)
    dea = ema(dif, 9)
    macd = (dif - dea) * 2
    ll = extreme(l, 9, np.min, np.minimum.accumulate)
    hh = extreme(h, 9, np.max, np.maximum.accumulate)
    rsv = (c - ll) / (hh - ll) * 100
    k = sma(rsv, 3, 1)
    return mid, upper, lower, dif, dea, macd, k


def main():
    c, h, l = make_bars()
    best = float("inf")
    for _ in range(RUNS):
        start = time.perf_counter()
        ten_lines(c, h, l)
        best = min(best, time.perf_counter() - start)
    print("numpy ten lines: %.1f ns per bar (best of %d)" % (best / BARS * 1e9, RUNS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
