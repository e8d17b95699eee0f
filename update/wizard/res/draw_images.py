#!/usr/bin/env python3
"""Writes the update wizard's images beside this script: wizard.ico, a
green circle with a white downward arrow at 16 x 16 and 32 x 32 (32 bits
with alpha), and logo.bmp, the pages' 80 x 100 picture (24 bits)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
import icon_file  # noqa: E402

CLEAR = (0, 0, 0, 0)
DISC = (40, 150, 80, 255)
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
    if abs(u) < 0.08 and -0.3 < v < 0.1:
        return ARROW
    if 0.0 <= v < 0.3 and abs(u) < 0.28 - v:
        return ARROW
    return DISC


def logo_pixel(x, y, w, h):
    """A green gradient with the icon's disc near the top."""
    t = y / h
    base = (int(30 + 50 * t), int(110 + 80 * t), int(60 + 60 * t))
    n = 48
    sx, sy = x - (w - n) // 2, y - 12
    if 0 <= sx < n and 0 <= sy < n:
        r, g, b, a = icon_pixel(sx, sy, n)
        if a:
            return (r, g, b)
    return base


icon_file.write('wizard.ico', icon_pixel, [16, 32])
icon_file.write_bitmap('logo.bmp', logo_pixel, 80, 100)
