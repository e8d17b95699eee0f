#!/usr/bin/env python3
"""Draws the bitmaps of the side bar tests' style library.

Run from this folder; writes *.bmp beside it: caption backgrounds (24-bit),
caption arrows (32-bit with alpha, 21 x 23), a bar backdrop, and two 32-bit
bitmaps an icon cannot be made from or that have no alpha.
"""
import struct


def bmp(name, w, h, bits, pixel, top_down=False):
    stride = ((w * bits // 8) + 3) & ~3
    rows = []
    for y in range(h):
        line = bytearray()
        for x in range(w):
            r, g, b, a = pixel(x, y)
            line += bytes((b, g, r, a)) if bits == 32 else bytes((b, g, r))
        line += bytes(stride - len(line))
        rows.append(bytes(line))
    if not top_down:
        rows.reverse()
    body = b''.join(rows)
    header = struct.pack('<IiiHHIIiiII', 40, w, -h if top_down else h, 1, bits, 0, len(body),
                         2835, 2835, 0, 0)
    head = b'BM' + struct.pack('<IHHI', 14 + len(header) + len(body), 0, 0, 14 + len(header))
    with open(name, 'wb') as f:
        f.write(head + header + body)


def gradient(c0, c1, w):
    def pixel(x, y):
        t = x / (w - 1)
        return tuple(round(a + (b - a) * t) for a, b in zip(c0, c1)) + (255,)
    return pixel


def chevron(colour, up, hot):
    # A disc with a two-stroke chevron; alpha only on the disc.
    def pixel(x, y):
        dx, dy = x - 10, y - 11
        if dx * dx + dy * dy > 81:
            return (0, 0, 0, 0)
        yy = -dy if up else dy
        on = abs(abs(dx) - (3 - yy)) <= 1 and -4 <= yy <= 3 and abs(dx) <= 5
        if on:
            return colour + (255,)
        return (255, 255, 255, 255) if hot else (235, 240, 250, 255)
    return pixel


bmp('main_caption.bmp', 120, 25, 24, gradient((255, 255, 255), (198, 211, 247), 120))
bmp('caption.bmp', 120, 25, 24, gradient((255, 255, 255), (214, 223, 247), 120))
bmp('backdrop.bmp', 40, 40, 24, lambda x, y: (120, 150, 220, 255) if (x // 8 + y // 8) % 2 else (90, 120, 200, 255))
bmp('arrow_collapsed.bmp', 21, 23, 32, chevron((33, 93, 198), False, False))
bmp('arrow_expanded.bmp', 21, 23, 32, chevron((33, 93, 198), True, False))
bmp('arrow_collapsed_hot.bmp', 21, 23, 32, chevron((66, 142, 255), False, True))
bmp('arrow_expanded_hot.bmp', 21, 23, 32, chevron((66, 142, 255), True, True))
bmp('no_alpha.bmp', 8, 6, 32, lambda x, y: (200, 30, 30, 0))
bmp('top_down.bmp', 8, 6, 32, lambda x, y: (30, 200, 30, 255), top_down=True)
