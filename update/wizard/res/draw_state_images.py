#!/usr/bin/env python3
# Draws state_images.bmp: the component tree's check marks, 16 by 16 each,
# magenta where the tree shows through: none, unchecked, checked, partly
# checked, fixed.
import struct

W, H, N = 16, 16, 5
MAGENTA, WHITE, GREY, DARK, BLACK, FACE = (255, 0, 255), (255, 255, 255), (128, 128, 128), (64, 64, 64), (0, 0, 0), (212, 208, 200)
pixels = [[MAGENTA] * (W * N) for _ in range(H)]


def box(index, fill, mark):
    x0 = index * W
    for y in range(2, 15):
        for x in range(1, 14):
            edge = y in (2, 14) or x in (1, 13)
            pixels[y][x0 + x] = GREY if edge else fill
    if mark:
        for x, y in [(4, 8), (5, 9), (6, 10), (7, 9), (8, 8), (9, 7), (10, 6)]:
            for dy in (0, 1):
                pixels[y + dy][x0 + x] = mark


box(1, WHITE, None)
box(2, WHITE, BLACK)
box(3, FACE, GREY)
box(4, FACE, DARK)

rows = b""
for y in reversed(range(H)):
    row = b"".join(bytes((b, g, r)) for r, g, b in pixels[y])
    rows += row + b"\0" * ((4 - len(row) % 4) % 4)
header = struct.pack("<IiiHHIIiiII", 40, W * N, H, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
with open("state_images.bmp", "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 54) + header + rows)
