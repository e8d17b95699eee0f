#!/usr/bin/env python3
"""Writes the test icons of the framework's tests beside this script."""
import struct


def write_ico(path, w, h, image):
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, 1))
        f.write(struct.pack('<BBBBHHII', w, h, 0, 0, 1, 32, len(image), 6 + 16))
        f.write(image)


def no_alpha(w, h):
    """32-bit green pixels whose alpha is 0 everywhere; the AND mask makes
    the left half transparent."""
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = bytes((0, 255, 0, 0)) * (w * h)
    stride = ((w + 31) // 32) * 4
    row = bytearray(stride)
    for x in range(w // 2):
        row[x // 8] |= 0x80 >> (x % 8)
    return header + body + bytes(row) * h


write_ico('no_alpha.ico', 32, 32, no_alpha(32, 32))
