#!/usr/bin/env python3
"""Draws hb_viewer's icons as 32-bit images with alpha, each shape sampled
4 x 4 times a pixel for smooth edges: the program (107), the default node
(133), the favorites (134-136) and the toolbar's buttons (149-155), each
.ico holding 16x16, 24x24 and 32x32 images. Run from this folder."""
import math
import struct

S = 4  # samples per pixel edge


def inside_poly(x, y, pts):
    c = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            c = not c
        j = i
    return c


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def poly(pts):
    return lambda x, y: inside_poly(x, y, pts)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1, a0=0, a1=360):
    def f(x, y):
        d = math.hypot(x - cx, y - cy)
        if not r0 <= d <= r1:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return a0 <= a <= a1 if a0 <= a1 else (a >= a0 or a <= a1)
    return f


# Each picture: a list of (shape, colour) on a 32-unit canvas, painted in order.
BLUE = (40, 100, 200)
DARK = (30, 50, 90)
GREEN = (40, 160, 70)
ORANGE = (230, 140, 30)
PAPER = (250, 250, 245)
GREY = (120, 120, 120)
YELLOW = (240, 200, 60)

PICTURES = {
    'viewer': [  # 107: a log page under a magnifier
        (rect(5, 3, 23, 28), GREY), (rect(6, 4, 22, 27), PAPER),
        (rect(8, 8, 20, 10), BLUE), (rect(8, 13, 20, 15), BLUE), (rect(8, 18, 16, 20), BLUE),
        (ring(21, 20, 5, 8), DARK), (poly([(25, 25), (28, 23), (31, 29), (28, 31)]), DARK),
    ],
    'node': [  # 133: a log sheet
        (rect(6, 3, 26, 29), GREY), (rect(7, 4, 25, 28), PAPER),
        (rect(9, 8, 23, 10), BLUE), (rect(9, 13, 23, 15), BLUE), (rect(9, 18, 23, 20), BLUE),
        (rect(9, 23, 18, 25), BLUE),
    ],
    'back': [  # 152
        (poly([(3, 16), (15, 4), (15, 11), (29, 11), (29, 21), (15, 21), (15, 28)]), GREEN),
    ],
    'forward': [  # 150
        (poly([(29, 16), (17, 4), (17, 11), (3, 11), (3, 21), (17, 21), (17, 28)]), GREEN),
    ],
    'up': [  # 151: a folder with an arrow up
        (rect(3, 12, 29, 29), YELLOW), (rect(3, 9, 13, 13), YELLOW),
        (poly([(16, 3), (24, 12), (19, 12), (19, 24), (13, 24), (13, 12), (8, 12)]), GREEN),
    ],
    'tree': [  # 153: a console tree
        (rect(4, 4, 12, 10), BLUE), (rect(7, 10, 9, 26), GREY), (rect(9, 15, 16, 17), GREY),
        (rect(9, 24, 16, 26), GREY), (rect(16, 12, 28, 20), ORANGE), (rect(16, 21, 28, 29), ORANGE),
    ],
    'export': [  # 149: a page with an arrow out
        (rect(4, 3, 20, 29), GREY), (rect(5, 4, 19, 28), PAPER),
        (rect(7, 8, 17, 10), BLUE), (rect(7, 13, 17, 15), BLUE),
        (poly([(12, 18), (22, 18), (22, 13), (30, 21), (22, 29), (22, 24), (12, 24)]), GREEN),
    ],
    'help': [  # 154: a question mark
        (disc(16, 16, 14), BLUE),
        (ring(16, 12, 3.5, 7, 300, 200), PAPER), (rect(14, 15, 18, 21), PAPER), (disc(16, 25, 2.3), PAPER),
    ],
    'folder': [  # 134: a closed folder
        (rect(3, 8, 14, 12), YELLOW), (rect(3, 11, 29, 27), DARK), (rect(4, 12, 28, 26), YELLOW),
    ],
    'folder_open': [  # 135: an open folder
        (rect(3, 8, 14, 12), YELLOW), (rect(3, 11, 25, 27), DARK), (rect(4, 12, 24, 26), PAPER),
        (poly([(8, 16), (31, 16), (26, 27), (3, 27)]), YELLOW),
    ],
    'favorite': [  # 136: a star on a log sheet
        (rect(6, 3, 26, 29), GREY), (rect(7, 4, 25, 28), PAPER),
        (poly([(16, 7), (19, 14), (26, 14), (20, 19), (22, 26), (16, 22), (10, 26), (12, 19), (6, 14), (13, 14)]),
         ORANGE),
    ],
    'live': [  # 155: two arrows round
        (ring(16, 16, 8, 12, 20, 170), GREEN), (poly([(1, 14), (9, 14), (5, 21)]), GREEN),
        (ring(16, 16, 8, 12, 200, 350), ORANGE), (poly([(31, 18), (23, 18), (27, 11)]), ORANGE),
    ],
}

FILES = {'viewer': 'viewer.ico', 'node': 'node.ico', 'back': 'back.ico', 'forward': 'forward.ico',
         'up': 'up_level.ico', 'tree': 'console_tree.ico', 'export': 'export.ico', 'help': 'context_help.ico',
         'live': 'live_log.ico', 'folder': 'favorites_folder.ico', 'folder_open': 'favorites_open.ico',
         'favorite': 'favorite.ico'}


def render(shapes, size):
    pixels = []  # rows top down, (b, g, r, a)
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(S):
                for sx in range(S):
                    x = (px + (sx + 0.5) / S) * 32 / size
                    y = (py + (sy + 0.5) / S) * 32 / size
                    colour = None
                    for shape, c in shapes:
                        if shape(x, y):
                            colour = c
                    if colour:
                        acc[0] += colour[2]
                        acc[1] += colour[1]
                        acc[2] += colour[0]
                        acc[3] += 1
            n = acc[3]
            if n == 0:
                row.append((0, 0, 0, 0))
            else:
                # Premultiplied edges would darken; store plain colour and coverage.
                row.append((round(acc[0] / n), round(acc[1] / n), round(acc[2] / n), round(255 * n / (S * S))))
        pixels.append(row)
    return pixels


def image_bytes(pixels, size):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes(p) for row in reversed(pixels) for p in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = b''
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + xor + mask


def write_ico(path, shapes, sizes=(16, 24, 32)):
    images = [image_bytes(render(shapes, s), s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    for name, shapes in PICTURES.items():
        write_ico(FILES[name], shapes)
