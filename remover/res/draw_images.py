#!/usr/bin/env python3
"""Writes the uninstaller's images beside this script: remover.ico, a
shield with a red cross at 16 x 16 and 32 x 32 (32 bits with alpha), and
side.bmp, the wizard pages' 120 x 244 picture (24 bits)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import icon_file  # noqa: E402

CLEAR = (0, 0, 0, 0)
SHIELD = (40, 90, 170, 255)
EDGE = (20, 45, 90, 255)
CROSS = (210, 40, 40, 255)


def icon_pixel(x, y, n):
    """Colour (r, g, b, a) at x, y of an n x n icon, from the top left."""
    u, v = x / n, y / n
    half = 0.42 - max(0.0, v - 0.45) * 0.9
    if not (0.08 <= v <= 0.95 and abs(u - 0.5) <= half):
        return CLEAR
    if abs(u - 0.5) > half - 1.2 / n or v < 0.08 + 1.2 / n:
        return EDGE
    if abs((u - 0.5) - (v - 0.45)) < 0.09 or abs((u - 0.5) + (v - 0.45)) < 0.09:
        if abs(u - 0.5) < 0.25 and abs(v - 0.45) < 0.25:
            return CROSS
    return SHIELD


def side_pixel(x, y, w, h):
    """A blue gradient with the shield's outline near the top."""
    t = y / h
    base = (int(30 + 60 * t), int(70 + 90 * t), int(150 + 80 * t))
    n = 48
    sx, sy = x - (w - n) // 2, y - 16
    if 0 <= sx < n and 0 <= sy < n:
        r, g, b, a = icon_pixel(sx, sy, n)
        if a:
            return (r, g, b)
    return base


icon_file.write('remover.ico', icon_pixel, [16, 32])
icon_file.write_bitmap('side.bmp', side_pixel, 120, 244)
