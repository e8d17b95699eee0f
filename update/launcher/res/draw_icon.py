#!/usr/bin/env python3
"""Writes the launcher's icon beside this script: qupdrun.ico, a green
circle with a white downward arrow at 16 x 16 and 32 x 32 (32 bits with
alpha)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
import icon_file  # noqa: E402

CLEAR = (0, 0, 0, 0)
DISC = (40, 150, 70, 255)
EDGE = (20, 80, 40, 255)
ARROW = (255, 255, 255, 255)


def icon_pixel(x, y, n):
    """Colour (r, g, b, a) at x, y of an n x n icon, from the top left."""
    u, v = (x + 0.5) / n - 0.5, (y + 0.5) / n - 0.5
    d = (u * u + v * v) ** 0.5
    if d > 0.47:
        return CLEAR
    if d > 0.47 - 1.2 / n:
        return EDGE
    if abs(u) < 0.08 and -0.3 < v < 0.05:
        return ARROW
    if 0.0 <= v < 0.3 and abs(u) < 0.3 - v:
        return ARROW
    return DISC


icon_file.write('qupdrun.ico', icon_pixel, [16, 32])
