#!/usr/bin/env python3
"""Draws the shared text library's group icons: icon_00.ico .. icon_33.ico.

Each holds a 16x16 and a 32x32 image in 16 colours: a coloured square,
disc or diamond (by number) with a light stripe per tens digit; icon 32,
the folder of the plug-ins' logs, is a yellow folder. Run from this folder.
"""
import struct

COUNT = 34
FOLDER = 32
# The 16 standard colours; index 0 is black, the transparent pixels' colour.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255),
    (255, 255, 255),
]
WHITE = 15
YELLOW = 11
OLIVE = 3


def shape_pixels(number, size):
    """Rows of palette indexes, None where transparent."""
    colour = 1 + number % 14
    shape = number // 14 % 3
    px = [[None] * size for _ in range(size)]
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            if shape == 0:
                inside = 1 <= x < size - 1 and 1 <= y < size - 1
            elif shape == 1:
                inside = (x - c) ** 2 + (y - c) ** 2 <= (size / 2 - 0.5) ** 2
            else:
                inside = abs(x - c) + abs(y - c) <= size / 2
            if inside:
                px[y][x] = colour
    # A light stripe per tens digit of the number, across the middle.
    step = size // 8
    for k in range(number // 10 + 1):
        x = size // 4 + k * 2 * step
        for y in range(size // 3, size - size // 3):
            for dx in range(step):
                if 0 <= x + dx < size and px[y][x + dx] is not None:
                    px[y][x + dx] = WHITE
    return px


def folder_pixels(size):
    px = [[None] * size for _ in range(size)]
    s = size / 16
    for y in range(size):
        for x in range(size):
            tab = int(2 * s) <= y < int(4 * s) and int(1 * s) <= x < int(7 * s)
            body = int(4 * s) <= y < int(14 * s) and int(1 * s) <= x < int(15 * s)
            if tab or body:
                edge = y in (int(2 * s), int(14 * s) - 1) or x in (int(1 * s), int(15 * s) - 1)
                px[y][x] = OLIVE if edge else YELLOW
    return px


def image(px):
    size = len(px)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(px):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, v in enumerate(row):
            index = 0 if v is None else v
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if v is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    return header + palette + bytes(xor) + bytes(mask)


def write_icon(path, images):
    data = b''
    entries = b''
    offset = 6 + 16 * len(images)
    for size, body in images:
        entries += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(body), offset + len(data))
        data += body
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)) + entries + data)


for n in range(COUNT):
    draw = (lambda s: folder_pixels(s)) if n == FOLDER else (lambda s, n=n: shape_pixels(n, s))
    write_icon('icon_%02d.ico' % n, [(16, image(draw(16))), (32, image(draw(32)))])
