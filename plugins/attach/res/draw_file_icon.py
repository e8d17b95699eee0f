#!/usr/bin/env python3
"""Writes the icon of a file type Windows does not describe beside this
script: a plain page with a folded corner, 32 x 32 and 16 x 16, 32 bits with
alpha."""
import struct

CLEAR = (0, 0, 0, 0)
EDGE = (96, 96, 96, 255)
PAPER = (250, 250, 245, 255)
FOLD = (190, 190, 190, 255)
LINE = (150, 170, 200, 255)


def pixel(size, x, y):
    """Colour (r, g, b, a) at x, y counted from the top left."""
    s = size / 16
    left, right, top, bottom = round(3 * s), round(12 * s), round(1 * s), round(14 * s)
    corner = round(3 * s)
    if not (left <= x <= right and top <= y <= bottom):
        return CLEAR
    # The folded corner at the top right.
    if x > right - corner and y < top + corner:
        if x - (right - corner) > y - top:
            return CLEAR
        return EDGE if x - (right - corner) == y - top or x == right - corner else FOLD
    if x in (left, right) or y in (top, bottom):
        return EDGE
    if y >= top + corner + 1 and (y - top) % max(2, round(2 * s)) == 0 and left + 2 <= x <= right - 2:
        return LINE
    return PAPER


def image(size):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):  # bottom-up rows
        for x in range(size):
            r, g, b, a = pixel(size, x, y)
            rows.append(bytes((b, g, r, a)))
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if pixel(size, x, y)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + b''.join(rows) + bytes(mask)


images = [image(32), image(16)]
with open('file_type.ico', 'wb') as f:
    f.write(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        f.write(struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset))
        offset += len(data)
    for data in images:
        f.write(data)
