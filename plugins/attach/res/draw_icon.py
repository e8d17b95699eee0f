#!/usr/bin/env python3
"""Writes the module's icon beside this script: a 16 x 16 envelope with a
paper clip, 32 bits with alpha."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
import icon_file  # noqa: E402

W = H = 16
CLEAR = (0, 0, 0, 0)
EDGE = (96, 96, 96, 255)
PAPER = (250, 250, 245, 255)
FOLD = (170, 170, 170, 255)
CLIP = (40, 90, 200, 255)


def pixel(x, y):
    """Colour (r, g, b, a) at x, y counted from the top left."""
    # The clip: a narrow loop over the envelope's right part.
    if x in (11, 13) and 1 <= y <= 9 or y in (1, 9) and 11 <= x <= 13:
        return CLIP
    if 1 <= x <= 14 and 4 <= y <= 13:
        if x in (1, 14) or y in (4, 13):
            return EDGE
        # The flap's two folds meet in the middle of the envelope.
        if y - 4 == x - 1 and y <= 8 or y - 4 == 14 - x and y <= 8:
            return FOLD
        return PAPER
    return CLEAR


icon_file.write('attachguard.ico', lambda x, y, n: pixel(x, y), [W])
