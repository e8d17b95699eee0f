#!/usr/bin/env python3
"""Draws the browser bar's icons: icon_102.ico (the trash can) and the
groups icon_114.ico .. icon_125.ico of the side bar's captions and items.

Each holds a 16x16 and a 32x32 image of 32 bits with alpha: a rounded
shape in a colour of its own (by number) with a white mark; 102 is a grey
bin. Run from this folder.
"""
import struct

COLOURS = {
    114: (200, 60, 60), 115: (60, 140, 60), 116: (60, 90, 200), 117: (200, 140, 30),
    118: (120, 60, 170), 119: (30, 150, 160), 120: (170, 90, 40), 121: (40, 90, 160),
    122: (160, 40, 110), 123: (90, 160, 40), 124: (110, 110, 110), 125: (40, 130, 200),
}


def shape(number, size):
    """Rows of (r, g, b, a)."""
    rows = []
    c = (size - 1) / 2
    colour = COLOURS.get(number, (120, 120, 120))
    for y in range(size):
        row = []
        for x in range(size):
            if number == 102:
                # A bin: a lid and a tapering body.
                lid = size * 2 // 16 <= y < size * 4 // 16 and size // 8 <= x < size - size // 8
                inset = (y - size * 4 // 16) * size // 64
                body = size * 4 // 16 <= y < size - size // 16 and size // 5 + inset <= x < size - size // 5 - inset
                stripe = body and (x - size // 2) % max(2, size // 6) == 0
                if lid or body:
                    row.append((230, 230, 230, 255) if stripe else (110, 110, 120, 255))
                else:
                    row.append((0, 0, 0, 0))
                continue
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            r = size / 2 - 0.5
            if d <= r - 1:
                mark = abs(x - c) < size / 10 or (number % 2 == 0 and abs(y - c) < size / 10)
                row.append((255, 255, 255, 255) if mark and d < r * 0.6 else colour + (255,))
            elif d <= r:
                row.append(colour + (128,))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def image(rows):
    size = len(rows)
    and_stride = ((size + 31) // 32) * 4
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(and_stride)
        for x, (r, g, b, a) in enumerate(row):
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(xor) + bytes(mask)


def write_icon(path, images):
    data = b''
    entries = b''
    offset = 6 + 16 * len(images)
    for size, body in images:
        entries += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(body), offset + len(data))
        data += body
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)) + entries + data)


for n in [102] + list(range(114, 126)):
    write_icon('icon_%d.ico' % n, [(16, image(shape(n, 16))), (32, image(shape(n, 32)))])
