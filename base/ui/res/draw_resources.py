#!/usr/bin/env python3
"""Draws the base library's check-box bitmaps and the test icons.

Run from this folder; writes the .bmp and .ico files beside it.
"""
import math
import struct
import zlib

MAGENTA = (255, 0, 255)


def bmp24(path, pixels):
    """pixels: rows top-down of (r, g, b)."""
    h = len(pixels)
    w = len(pixels[0])
    stride = (w * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        body += line
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    file_header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(body), 0, 0, 14 + 40)
    with open(path, 'wb') as f:
        f.write(file_header + header + body)


def check_box(kind):
    """11 x 11: grey frame, white (or hatched grey) inside, a tick when on."""
    px = [[MAGENTA] * 11 for _ in range(11)]
    for y in range(11):
        for x in range(11):
            if x in (0, 10) or y in (0, 10):
                px[y][x] = (128, 128, 128)
            elif kind == 'na':
                px[y][x] = (160, 160, 160) if (x + y) % 3 == 0 else (224, 224, 224)
            else:
                px[y][x] = (255, 255, 255)
    if kind == 'on':
        tick = [(2, 5), (3, 6), (4, 7), (5, 6), (6, 5), (7, 4), (8, 3)]
        for x, y in tick:
            for dy in (0, 1):
                px[y + dy][x] = (0, 0, 0)
    return px


def mask_rows(w, h, transparent):
    """AND rows bottom-up, 1 bit per pixel, rows padded to 4 bytes."""
    stride = ((w + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(h)):
        line = bytearray(stride)
        for x in range(w):
            if transparent(x, y):
                line[x // 8] |= 0x80 >> (x % 8)
        out += line
    return out


def image32(w, h, rgba):
    """rgba(x, y) -> (r, g, b, a); y from the top."""
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = bytearray()
    for y in reversed(range(h)):
        for x in range(w):
            r, g, b, a = rgba(x, y)
            body += bytes((b, g, r, a))
    return header + body + mask_rows(w, h, lambda x, y: rgba(x, y)[3] == 0)


def image24(w, h, rgb, transparent):
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 24, 0, 0, 0, 0, 0, 0)
    stride = (w * 3 + 3) & ~3
    body = bytearray()
    for y in reversed(range(h)):
        line = bytearray()
        for x in range(w):
            r, g, b = rgb(x, y)
            line += bytes((b, g, r))
        body += line + bytes(stride - len(line))
    return header + body + mask_rows(w, h, transparent)


def image8(w, h, palette, index, transparent):
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 8, 0, 0, 0, 0, 0, 0)
    table = bytearray()
    for i in range(256):
        r, g, b = palette[i] if i < len(palette) else (0, 0, 0)
        table += bytes((b, g, r, 0))
    stride = (w + 3) & ~3
    body = bytearray()
    for y in reversed(range(h)):
        line = bytearray(index(x, y) for x in range(w))
        body += line + bytes(stride - len(line))
    return header + table + body + mask_rows(w, h, transparent)


def png(w, h, rgba):
    """A PNG image (8-bit RGBA) of rgba(x, y)."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw += bytes(rgba(x, y))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw))) + chunk(b'IEND', b''))


def write_ico(path, entries):
    """entries: (w, h, bit_count, image bytes)."""
    out = struct.pack('<HHH', 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    blobs = b''
    for w, h, bits, data in entries:
        colours = (1 << bits) if bits < 8 else 0
        out += struct.pack('<BBBBHHII', w % 256, h % 256, colours, 0, 1, bits, len(data), offset + len(blobs))
        blobs += data
    with open(path, 'wb') as f:
        f.write(out + blobs)


def shield(size):
    """A green shield with a soft edge: per-pixel alpha."""
    def rgba(x, y):
        cx, cy = (size - 1) / 2, (size - 1) / 2
        nx, ny = (x - cx) / (size / 2), (y - cy) / (size / 2)
        # round top, pointed bottom
        if ny < 0.1:
            d = max(abs(nx), -ny) if ny < -0.8 else abs(nx)
            inside = 0.85 - d
        else:
            inside = 0.85 - (abs(nx) + (ny - 0.1) * 0.9)
        a = max(0.0, min(1.0, inside * size / 2))
        if a <= 0:
            return (0, 0, 0, 0)
        shade = 1.0 - 0.35 * (ny + 1) / 2
        border = inside * size / 2 < 2.0
        if border:
            return (20, 90, 30, int(255 * a))
        return (int(60 * shade), int(190 * shade), int(80 * shade), int(255 * a))
    return rgba


def palette_of(rgba_fn, size):
    """A small palette image of the same drawing, hard edges."""
    palette = [(0, 0, 0), (20, 90, 30), (60, 190, 80), (255, 255, 255)]
    def index(x, y):
        r, g, b, a = rgba_fn(x, y)
        if a < 128:
            return 0
        return 1 if g < 120 else 2
    return palette, index, lambda x, y: rgba_fn(x, y)[3] < 128


def main():
    bmp24('check_on.bmp', check_box('on'))
    bmp24('check_off.bmp', check_box('off'))
    bmp24('check_na.bmp', check_box('na'))

    s16, s32, s48 = shield(16), shield(32), shield(48)
    p16, i16, t16 = palette_of(s16, 16)
    p32, i32, t32 = palette_of(s32, 32)
    write_ico('shield.ico', [
        (16, 16, 8, image8(16, 16, p16, i16, t16)),
        (32, 32, 8, image8(32, 32, p32, i32, t32)),
        (16, 16, 32, image32(16, 16, s16)),
        (32, 32, 32, image32(32, 32, s32)),
    ])
    write_ico('shield48.ico', [(48, 48, 32, image32(48, 48, s48))])
    # A large entry stored as PNG, as big icons are.
    write_ico('shield_png.ico', [(64, 64, 32, png(64, 64, shield(64)))])

    # 8-bit test icon: red left half, blue right half, the pixel (3, 2) and the
    # top-left 2 x 2 corner transparent.
    palette = [(255, 0, 0), (0, 0, 255), (0, 0, 0)]
    write_ico('eight_bit.ico', [(32, 32, 8, image8(
        32, 32, palette, lambda x, y: 0 if x < 16 else 1,
        lambda x, y: (x, y) == (3, 2) or (x < 2 and y < 2)))])

    # 24-bit test icon: a yellow square on a transparent frame of 4 pixels.
    write_ico('true_color.ico', [(32, 32, 24, image24(
        32, 32, lambda x, y: (250, 200, 0),
        lambda x, y: x < 4 or y < 4 or x >= 28 or y >= 28))])

    # A group whose first entry is deeper but of another size than the 32 x 32
    # entry after it: the red and blue 8-bit square follows a 48 x 48 shield.
    write_ico('deep_first.ico', [
        (48, 48, 32, image32(48, 48, s48)),
        (32, 32, 8, image8(32, 32, palette, lambda x, y: 0 if x < 16 else 1, lambda x, y: False)),
    ])

    # Alpha test icon: black, alpha 128 everywhere.
    write_ico('half_black.ico', [(32, 32, 32, image32(32, 32, lambda x, y: (0, 0, 0, 128)))])


if __name__ == '__main__':
    main()
