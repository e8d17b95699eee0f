"""The modules' icon and bitmap files, drawn pixel by pixel: icons of 32
bits with alpha and an AND mask from a function draw(x, y, n) that gives
(r, g, b, a) at x, y counted from the top left of an n x n image, and
24-bit bitmaps from a function draw(x, y, w, h) that gives (r, g, b). The
scripts under the modules' res/ folders import it to write their images
beside themselves."""
import os
import struct
import sys


def image(draw, n):
    """The bitmap of one n x n image: its header, colours and mask."""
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


def write(name, draw, sizes):
    """An icon file with one image per size, in the order given, beside the
    script that runs."""
    images = [image(draw, n) for n in sizes]
    with open(os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), name), 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)))
        offset = 6 + 16 * len(images)
        for n, data in zip(sizes, images):
            f.write(struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 32, len(data), offset))
            offset += len(data)
        for data in images:
            f.write(data)


def write_bitmap(name, draw, w, h):
    """A 24-bit bitmap file of w x h pixels beside the script that runs."""
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(h)):  # bottom-up rows
        row = bytearray()
        for x in range(w):
            r, g, b = draw(x, y, w, h)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        pixels += row
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), name), 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(info) + len(pixels), 0, 0, 14 + len(info)))
        f.write(info + pixels)
