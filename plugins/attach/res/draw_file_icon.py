#!/usr/bin/env python3
"""Writes the icon of a file type Windows does not describe beside this
script: a plain page with a folded corner, 32 x 32 and 16 x 16, 32 bits with
alpha."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
import icon_file  # noqa: E402

CLEAR = (0, 0, 0, 0)
EDGE = (96, 96, 96, 255)
PAPER = (250, 250, 245, 255)
FOLD = (190, 190, 190, 255)
LINE = (150, 170, 200, 255)


def pixel(size, x, y):
    """Colour (r, g, b, a) at x, y counted from the top left."""
    s = size / 16
    left, right, top, bottom = round(3 * s), round(12 * s), round(1 * s), round(14 * s)
    corner = round(3 * s)
    if not (left <= x <= right and top <= y <= bottom):
        return CLEAR
    # The folded corner at the top right.
    if x > right - corner and y < top + corner:
        if x - (right - corner) > y - top:
            return CLEAR
        return EDGE if x - (right - corner) == y - top or x == right - corner else FOLD
    if x in (left, right) or y in (top, bottom):
        return EDGE
    if y >= top + corner + 1 and (y - top) % max(2, round(2 * s)) == 0 and left + 2 <= x <= right - 2:
        return LINE
    return PAPER


icon_file.write('file_type.ico', lambda x, y, n: pixel(n, x, y), [32, 16])
