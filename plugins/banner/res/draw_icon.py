#!/usr/bin/env python3
"""Writes the module's icon beside this script, 32 bits with alpha, at
16 x 16 and 32 x 32 in one file: a banner crossed by a red bar."""
import struct

CLEAR = (0, 0, 0, 0)
EDGE = (60, 60, 90, 255)
BANNER = (250, 210, 70, 255)
TEXT = (120, 90, 30, 255)
BAR = (200, 40, 40, 255)


def pixel(x, y, n):
    """Colour (r, g, b, a) at x, y counted from the top left of n x n."""
    s = n / 16.0
    u, v = x / s, y / s
    # The bar, from the lower left to the upper right.
    if abs((15 - v) - u) < 1.3 and 1 <= u <= 15:
        return BAR
    if 0.5 <= u < 15.5 and 4 <= v < 12:
        if u < 1.5 or u >= 14.5 or v < 5 or v >= 11:
            return EDGE
        if 7 <= v < 9 and 3 <= u < 13 and int(u) % 3 != 2:
            return TEXT
        return BANNER
    return CLEAR


def image(n):
    header = struct.pack('<IiiHHIIiiII', 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(n)):  # bottom-up rows
        for x in range(n):
            r, g, b, a = pixel(x, y, n)
            rows.append(bytes((b, g, r, a)))
    stride = ((n + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(n)):
        row = bytearray(stride)
        for x in range(n):
            if pixel(x, y, n)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + b''.join(rows) + bytes(mask)


images = [image(16), image(32)]
with open('bannerguard.ico', 'wb') as f:
    f.write(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for n, data in zip((16, 32), images):
        f.write(struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset))
        offset += len(data)
    for data in images:
        f.write(data)
