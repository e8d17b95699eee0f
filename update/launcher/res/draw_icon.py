#!/usr/bin/env python3
"""Writes the launcher's icon beside this script: qupdrun.ico, a green
circle with a white downward arrow at 16 x 16 and 32 x 32 (32 bits with
alpha)."""
import struct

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
    with open('qupdrun.ico', 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)))
        for n, data in zip((16, 32), images):
            f.write(struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset))
            offset += len(data)
        for data in images:
            f.write(data)


write_icon()
