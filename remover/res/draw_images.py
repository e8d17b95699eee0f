#!/usr/bin/env python3
"""Writes the uninstaller's images beside this script: remover.ico, a
shield with a red cross at 16 x 16 and 32 x 32 (32 bits with alpha), and
side.bmp, the wizard pages' 120 x 244 picture (24 bits)."""
import struct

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
    with open('remover.ico', 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)))
        for n, data in zip((16, 32), images):
            f.write(struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset))
            offset += len(data)
        for data in images:
            f.write(data)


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


def write_bitmap():
    w, h = 120, 244
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(h)):
        row = bytearray()
        for x in range(w):
            r, g, b = side_pixel(x, y, w, h)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        pixels += row
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open('side.bmp', 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(info) + len(pixels), 0, 0, 14 + len(info)))
        f.write(info + pixels)


write_icon()
write_bitmap()
