#!/usr/bin/env python3
"""Writes the module's icon beside this script, 32 bits with alpha, at
16 x 16 and 32 x 32 in one file: a banner crossed by a red bar."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
import icon_file  # noqa: E402

CLEAR = (0, 0, 0, 0)
EDGE = (60, 60, 90, 255)
BANNER = (250, 210, 70, 255)
TEXT = (120, 90, 30, 255)
BAR = (200, 40, 40, 255)


def pixel(x, y, n):
    """Colour (r, g, b, a) at x, y counted from the top left of n x n."""
    s = n / 16.0
    u, v = x / s, y / s
    # The bar, from the lower left to the upper right.
    if abs((15 - v) - u) < 1.3 and 1 <= u <= 15:
        return BAR
    if 0.5 <= u < 15.5 and 4 <= v < 12:
        if u < 1.5 or u >= 14.5 or v < 5 or v >= 11:
            return EDGE
        if 7 <= v < 9 and 3 <= u < 13 and int(u) % 3 != 2:
            return TEXT
        return BANNER
    return CLEAR


icon_file.write('bannerguard.ico', pixel, [16, 32])
