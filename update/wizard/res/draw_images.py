#!/usr/bin/env python3
"""Writes the update wizard's images beside this script: wizard.ico, a
green circle with a white downward arrow at 16 x 16 and 32 x 32 (32 bits
with alpha), and logo.bmp, the pages' 80 x 100 picture (24 bits)."""
import struct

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


def icon_image(n):
    header = struct.pack('<IiiHHIIiiII', 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(n)):
        for x in range(n):
            r, g, b, a = icon_pixel(x, y, n)
            rows.append(bytes((b, g, r, a)))
    stride = ((n + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(n)):
        row = bytearray(stride)
        for x in range(n):
            if icon_pixel(x, y, n)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + b''.join(rows) + bytes(mask)


def write_icon():
    images = [icon_image(16), icon_image(32)]
    offset = 6 + 16 * len(images)
    with open('wizard.ico', 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)))
        for n, data in zip((16, 32), images):
            f.write(struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset))
            offset += len(data)
        for data in images:
            f.write(data)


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


def write_bitmap():
    w, h = 80, 100
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(h)):
        row = bytearray()
        for x in range(w):
            r, g, b = logo_pixel(x, y, w, h)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        pixels += row
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open('logo.bmp', 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(info) + len(pixels), 0, 0, 14 + len(info)))
        f.write(info + pixels)


write_icon()
write_bitmap()
