#!/usr/bin/env python3
"""Draws the side bar's caption arrows (21 x 23, 32-bit with alpha).

Run from this folder; writes arrow_*.ico beside it. Collapsed arrows point
down, expanded ones up; the main pane's are white on the caption's colour,
the others dark on a light disc; hot ones are brighter.
"""
import math
import struct

W, H = 21, 23
CX, CY, R = 10.0, 11.0, 8.6


def mask_rows(w, h, transparent):
    stride = ((w + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(h)):
        line = bytearray(stride)
        for x in range(w):
            if transparent(x, y):
                line[x // 8] |= 0x80 >> (x % 8)
        out += line
    return out


def image32(w, h, rgba):
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = bytearray()
    for y in reversed(range(h)):
        for x in range(w):
            r, g, b, a = rgba(x, y)
            body += bytes((b, g, r, a))
    return header + body + mask_rows(w, h, lambda x, y: rgba(x, y)[3] == 0)


def write_ico(path, w, h, data):
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', w, h, 0, 0, 1, 32, len(data), 6 + 16)
    with open(path, 'wb') as f:
        f.write(header + entry + data)


def chevron_hit(x, y, up):
    """Two chevrons, 2 pixels thick, centred on the disc."""
    px, py = x + 0.5 - CX, y + 0.5 - CY
    if up:
        py = -py
    for top in (-4.0, 0.0):
        # A "v": |px| <= 4 and py - top between |px| and |px| + 2, shifted down.
        if abs(px) <= 4.2 and 0 <= (py - top) - (-abs(px) + 2.0) <= 2.0:
            return True
    return False


def arrow(main, expanded, hot):
    if main:
        disc = (255, 255, 255, 120 if not hot else 170)
        ring = (255, 255, 255, 255)
        mark = (255, 255, 255, 255)
    else:
        disc = (255, 255, 255, 255)
        ring = (150, 160, 190, 255) if not hot else (90, 110, 170, 255)
        mark = (40, 60, 120, 255) if not hot else (60, 110, 230, 255)

    def rgba(x, y):
        d = math.hypot(x + 0.5 - CX, y + 0.5 - CY)
        if chevron_hit(x, y, expanded):
            return mark if not main else ((40, 70, 160, 255) if not hot else (20, 50, 200, 255))
        if d <= R - 1.0:
            return disc
        if d <= R:
            return ring
        if d <= R + 0.7:
            return ring[:3] + (110,)
        return (0, 0, 0, 0)
    return image32(W, H, rgba)


NAMES = [
    ('arrow_collapsed', False, False, False),
    ('arrow_collapsed_hot', False, False, True),
    ('arrow_expanded', False, True, False),
    ('arrow_expanded_hot', False, True, True),
    ('main_arrow_collapsed', True, False, False),
    ('main_arrow_collapsed_hot', True, False, True),
    ('main_arrow_expanded', True, True, False),
    ('main_arrow_expanded_hot', True, True, True),
]

if __name__ == '__main__':
    for name, main, expanded, hot in NAMES:
        write_ico(name + '.ico', W, H, arrow(main, expanded, hot))
