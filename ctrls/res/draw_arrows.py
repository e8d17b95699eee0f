#!/usr/bin/env python3
# Draws column_arrows.bmp: the three 16 x 15 images of the column lists'
# toolbars (blank, up arrow, down arrow) on the button face colour.
import struct

WIDTH, HEIGHT = 48, 15
FACE = (192, 192, 192)
INK = (0, 0, 0)


def pixel(x, y):
    image, cx = divmod(x, 16)
    if image == 0:
        return FACE
    # A filled triangle 7 pixels wide at its base, centred in the image.
    row = y - 5 if image == 1 else 9 - y
    if 0 <= row <= 3 and abs(cx - 7) <= row:
        return INK
    return FACE


rows = []
for y in reversed(range(HEIGHT)):  # bottom-up
    line = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(WIDTH)))
    rows.append(line + b"\0" * ((4 - len(line) % 4) % 4))
data = b"".join(rows)
header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
with open(__file__.rsplit("/", 1)[0] + "/column_arrows.bmp" if "/" in __file__ else "column_arrows.bmp", "wb") as f:
    f.write(header + info + data)
