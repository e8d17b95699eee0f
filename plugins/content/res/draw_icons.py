#!/usr/bin/env python3
"""Writes the module's icons beside this script, 32 bits with alpha: the
plug-in's globe with a shield (16 x 16 and 32 x 32) and the three group
icons (privacy: a lock, page optimization: a page, scripting: braces)."""
import struct

CLEAR = (0, 0, 0, 0)
EDGE = (40, 60, 110, 255)
SEA = (70, 130, 210, 255)
LAND = (80, 170, 90, 255)
SHIELD = (200, 60, 50, 255)
DARK = (70, 70, 70, 255)
PAPER = (250, 250, 245, 255)
GOLD = (220, 170, 40, 255)


def globe(x, y, n):
    """The globe in an n x n square, a shield at its lower right."""
    s = n / 16.0
    if x >= 9 * s and y >= 8 * s and x <= 15 * s and y <= 15 * s - abs(x - 12 * s):
        return SHIELD
    cx = cy = (n - 1) / 2.0
    d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
    r = n / 2.0 - 0.5
    if d > r:
        return CLEAR
    if d > r - s:
        return EDGE
    return LAND if (x + 2 * y) % int(5 * s + 1) < 2 * s else SEA


def lock(x, y, n):
    if 3 <= x <= 12 and 7 <= y <= 14:
        return GOLD if (x, y) != (7, 10) and (x, y) != (8, 10) else DARK
    if y in range(2, 7) and (x in (4, 5, 10, 11) or (y in (2, 3) and 4 <= x <= 11)):
        return DARK
    return CLEAR


def page(x, y, n):
    if 3 <= x <= 12 and 1 <= y <= 14:
        if x in (3, 12) or y in (1, 14):
            return DARK
        return SEA if y % 3 == 0 and 5 <= x <= 10 else PAPER
    return CLEAR


def braces(x, y, n):
    left = {1: 5, 2: 4, 3: 4, 4: 4, 5: 4, 6: 3, 7: 2, 8: 3, 9: 4, 10: 4, 11: 4, 12: 4, 13: 5}
    if y in left and (x == left[y] or x == 15 - left[y]):
        return DARK
    if y == 7 and x in (7, 8):
        return SHIELD
    return CLEAR


def image(draw, n):
    header = struct.pack('<IiiHHIIiiII', 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(n)):  # bottom-up rows
        for x in range(n):
            r, g, b, a = draw(x, y, n)
            rows.append(bytes((b, g, r, a)))
    stride = ((n + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(n)):
        row = bytearray(stride)
        for x in range(n):
            if draw(x, y, n)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + b''.join(rows) + bytes(mask)


def write(name, draw, n):
    data = image(draw, n)
    with open(name, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, 1))
        f.write(struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 32, len(data), 6 + 16))
        f.write(data)


write('contentguard.ico', globe, 16)
write('contentguard_large.ico', globe, 32)
write('privacy.ico', lock, 16)
write('optimization.ico', page, 16)
write('scripting.ico', braces, 16)
