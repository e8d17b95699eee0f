#!/usr/bin/env python3
"""Draws hb_log's icons from 16x16 pixel maps below: each .ico holds the
16x16 image and the same picture doubled to 32x32, in 16 colours.

direction_undefined, direction_in, direction_out (138-140), state_undefined,
state_listen, state_connected (141-143), file (144), application (168),
netbios (185), system (186) and filter (133), the picture of user filter
views in the tree; the console snap-in's pictures: its icon (108) and the
folder bitmaps of its about data, closed (112, 16x16), open (111, 16x16)
and large (113, the closed folder doubled to 32x32), 24-bit with teal as
the transparent colour. Run from this folder.
"""
import struct

# The 16 standard colours; index 0 is black, also the transparent pixels'.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255),
    (255, 255, 255),
]
# Letters of the maps; '.' is transparent.
COLOURS = {
    'k': 0, 'r': 1, 'g': 2, 'o': 3, 'n': 4, 'p': 5, 't': 6, 's': 7,
    'd': 8, 'R': 9, 'G': 10, 'Y': 11, 'B': 12, 'M': 13, 'C': 14, 'W': 15,
}

MAPS = {
    'direction_undefined': [
        '................',
        '.....dddddd.....',
        '...ddssssssdd...',
        '..dssssWWssssd..',
        '..dsssWssWsssd..',
        '.dssssssWssssd..',
        '.dsssssWsssssd..',
        '.dsssssWssssssd.',
        '.dsssssWssssssd.',
        '.dsssssssssssd..',
        '..dssssWsssssd..',
        '..dssssssssssd..',
        '...ddssssssdd...',
        '.....dddddd.....',
        '................',
        '................',
    ],
    'direction_in': [
        '................',
        '................',
        '......g.........',
        '.....gG.........',
        '....gGG.........',
        '...gGGGggggggg..',
        '..gGGGGGGGGGGg..',
        '.gGGGGGGGGGGGg..',
        '..gGGGGGGGGGGg..',
        '...gGGGggggggg..',
        '....gGG.........',
        '.....gG.........',
        '......g.........',
        '................',
        '................',
        '................',
    ],
    'direction_out': [
        '................',
        '................',
        '.........n......',
        '.........Bn.....',
        '.........BBn....',
        '..nnnnnnnBBBn...',
        '..nBBBBBBBBBBn..',
        '..nBBBBBBBBBBBn.',
        '..nBBBBBBBBBBn..',
        '..nnnnnnnBBBn...',
        '.........BBn....',
        '.........Bn.....',
        '.........n......',
        '................',
        '................',
        '................',
    ],
    'state_undefined': [
        '................',
        '................',
        '................',
        '...dddddddddd...',
        '...dssssssssd...',
        '...dssssssssd...',
        '...dssssssssd...',
        '...dssssssssd...',
        '...dssssssssd...',
        '...dssssssssd...',
        '...dssssssssd...',
        '...dddddddddd...',
        '................',
        '................',
        '................',
        '................',
    ],
    'state_listen': [
        '................',
        '.....oooooo.....',
        '...ooYYYYYYoo...',
        '..oYYYYYYYYYYo..',
        '..oYYYooooYYYo..',
        '.oYYYo....oYYYo.',
        '.oYYo......oYYo.',
        '.oYYo......oYYo.',
        '.oYYo......oYYo.',
        '.oYYo......oYYo.',
        '.oYYYo....oYYYo.',
        '..oYYYooooYYYo..',
        '..oYYYYYYYYYYo..',
        '...ooYYYYYYoo...',
        '.....oooooo.....',
        '................',
    ],
    'state_connected': [
        '................',
        '................',
        '................',
        '................',
        '.gggg......gggg.',
        'gGGGGg....gGGGGg',
        'gGGGGgggggGGGGGg',
        'gGGGGGGGGGGGGGGg',
        'gGGGGGGGGGGGGGGg',
        'gGGGGgggggGGGGGg',
        'gGGGGg....gGGGGg',
        '.gggg......gggg.',
        '................',
        '................',
        '................',
        '................',
    ],
    'file': [
        '..ddddddddd.....',
        '..dWWWWWWWdd....',
        '..dWWWWWWWdsd...',
        '..dWWWWWWWdssd..',
        '..dWWWWWWWdddd..',
        '..dWWWWWWWWWWd..',
        '..dWssssssssWd..',
        '..dWWWWWWWWWWd..',
        '..dWssssssssWd..',
        '..dWWWWWWWWWWd..',
        '..dWssssssssWd..',
        '..dWWWWWWWWWWd..',
        '..dWssssssWWWd..',
        '..dWWWWWWWWWWd..',
        '..dWWWWWWWWWWd..',
        '..dddddddddddd..',
    ],
    'application': [
        '................',
        '.dddddddddddddd.',
        '.dnnnnnnnnnWsWd.',
        '.dnnnnnnnnnWsWd.',
        '.dddddddddddddd.',
        '.dWWWWWWWWWWWWd.',
        '.dWWWWWWWWWWWWd.',
        '.dWWWWWWWWWWWWd.',
        '.dWWWWWWWWWWWWd.',
        '.dWWWWWWWWWWWWd.',
        '.dWWWWWWWWWWWWd.',
        '.dWWWWWWWWWWWWd.',
        '.dWWWWWWWWWWWWd.',
        '.dddddddddddddd.',
        '................',
        '................',
    ],
    'netbios': [
        '................',
        'kkkkkk..........',
        'kCCCCk..........',
        'kCCCCk..........',
        'kkkkkk..........',
        '..kk............',
        '.kkkk...........',
        '...t............',
        '...ttttttttt....',
        '...........t....',
        '..........kkkkkk',
        '..........kCCCCk',
        '..........kCCCCk',
        '..........kkkkkk',
        '............kk..',
        '...........kkkk.',
    ],
    'system': [
        '................',
        '...s..s..s..s...',
        '...s..s..s..s...',
        '..kkkkkkkkkkkk..',
        'sskddddddddddkss',
        '..kddddddddddk..',
        '..kddRRddRRddk..',
        'sskddRRddRRddkss',
        '..kddddddddddk..',
        '..kddRRddRRddk..',
        'sskddRRddRRddkss',
        '..kddddddddddk..',
        '..kkkkkkkkkkkk..',
        '...s..s..s..s...',
        '...s..s..s..s...',
        '................',
    ],
    'filter': [
        '................',
        '.nnnnnnnnnnnnnn.',
        '.nBBBBBBBBBBBBn.',
        '..nBBBBBBBBBBn..',
        '...nBBBBBBBBn...',
        '....nBBBBBBn....',
        '.....nBBBBn.....',
        '......nBBn......',
        '......nBBn......',
        '......nBBn......',
        '......nBBn......',
        '......nBBn......',
        '......nBBn......',
        '......nBBnn.....',
        '.......nnn......',
        '................',
    ],
}


# The log grid's pictures, drawn from shapes: the two sort marks of the
# header (176, 177), the header bar's buttons (174 refresh, 173 add, 175
# edit, 172 remove filter) and the status line's states (165 live, 167 text
# log, 157 and 166 with selection conditions, 110 busy, 102 other, 109 open).
def blank():
    return [['.'] * 16 for _ in range(16)]


def disc(grid, cx, cy, r, c, ring=None):
    for y in range(16):
        for x in range(16):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d <= r * r:
                grid[y][x] = c
            if ring and r * r - 2 * r < d <= r * r:
                grid[y][x] = ring


def triangle(grid, down, c):
    for i in range(6):
        y = 5 + i if down else 10 - i
        for x in range(3 + i, 13 - i):
            grid[y][x] = c


def funnel(grid, c, edge):
    for y in range(2, 14):
        half = max(1, 7 - (y - 2)) if y < 8 else 1
        for x in range(7 - half, 9 + half):
            grid[y][x] = edge if x in (7 - half, 8 + half) or y == 2 else c


def mark(grid, kind):
    if kind == 'plus':
        for i in range(9, 16):
            grid[12][i] = 'G'
            grid[i - 3][12] = 'G'
    elif kind == 'cross':
        for i in range(6):
            grid[9 + i][9 + i] = 'R'
            grid[9 + i][14 - i] = 'R'
    elif kind == 'pen':
        for i in range(6):
            grid[14 - i][9 + i] = 'Y'
            grid[13 - i][9 + i] = 'o'


def rows(grid):
    return [''.join(r) for r in grid]


def shape(draw):
    g = blank()
    draw(g)
    return rows(g)


MAPS.update({
    'sort_down': shape(lambda g: triangle(g, True, 'd')),
    'sort_up': shape(lambda g: triangle(g, False, 'd')),
    'refresh': shape(lambda g: (disc(g, 7.5, 7.5, 6.5, '.', 'g'), disc(g, 7.5, 7.5, 5, '.', 'G'))),
    'filter_add': shape(lambda g: (funnel(g, 'C', 'n'), mark(g, 'plus'))),
    'filter_edit': shape(lambda g: (funnel(g, 'C', 'n'), mark(g, 'pen'))),
    'filter_remove': shape(lambda g: (funnel(g, 'C', 'n'), mark(g, 'cross'))),
    'status_live': shape(lambda g: disc(g, 7.5, 7.5, 6.5, 'B', 'n')),
    'status_text': shape(lambda g: [g[y].__setitem__(x, 'W' if 3 < x < 12 and 1 < y < 14 else g[y][x]) for y in range(16) for x in range(16)]),
    'status_filtered': shape(lambda g: funnel(g, 'G', 'g')),
    'status_filtered_live': shape(lambda g: funnel(g, 'B', 'n')),
    # 110 busy: an hourglass; 102 any other state: a grey disc; 109 open and
    # not live: a page of lines.
    'status_busy': [
        '................',
        '...kkkkkkkkkk...',
        '....kYYYYYYk....',
        '....kYYYYYYk....',
        '.....kYYYYk.....',
        '......kYYk......',
        '.......kk.......',
        '.......kk.......',
        '......k..k......',
        '.....k....k.....',
        '....k..YY..k....',
        '....k.YYYY.k....',
        '...kkkkkkkkkk...',
        '................',
        '................',
        '................',
    ],
    'status_other': shape(lambda g: disc(g, 7.5, 7.5, 5.5, 's', 'd')),
    'status_open': [
        '................',
        '..kkkkkkkkkk....',
        '..kWWWWWWWWkk...',
        '..kWWWWWWWWkWk..',
        '..kWnnnnnnWkkkk.',
        '..kWWWWWWWWWWWk.',
        '..kWnnnnnnnnWWk.',
        '..kWWWWWWWWWWWk.',
        '..kWnnnnnnnnWWk.',
        '..kWWWWWWWWWWWk.',
        '..kWnnnnnnnnWWk.',
        '..kWWWWWWWWWWWk.',
        '..kWnnnnnWWWWWk.',
        '..kWWWWWWWWWWWk.',
        '..kkkkkkkkkkkkk.',
        '................',
    ],
})


# The console snap-in's icon: a database drum. As the module's second
# icon group it is also the logs' root, "hb_log.dll, 1".
MAPS['snapin'] = [
    '................',
    '....nnnnnnnn....',
    '..nnCCCCCCCCnn..',
    '.nCCCCCCCCCCCCn.',
    '.nnCCCCCCCCCCnn.',
    '.nBnnnnnnnnnnBn.',
    '.nBBBBBBBBBBBBn.',
    '.nBBBBBBBBBBBBn.',
    '.nnBBBBBBBBBBnn.',
    '.nBnnnnnnnnnnBn.',
    '.nBBBBBBBBBBBBn.',
    '.nBBBBBBBBBBBBn.',
    '.nnBBBBBBBBBBnn.',
    '..nnBBBBBBBBnn..',
    '....nnnnnnnn....',
    '................',
]

# The folders of the snap-in's about data; '.' is the teal mask colour.
FOLDERS = {
    'folder_closed': [
        '................',
        '................',
        '..kkkkk.........',
        '.kWYYYYk........',
        '.kYYYYYYkkkkkkk.',
        '.kWWWWWWWWWWWWk.',
        '.kWYYYYYYYYYYok.',
        '.kWYddddddddYok.',
        '.kWYYYYYYYYYYok.',
        '.kWYddddddddYok.',
        '.kWYYYYYYYYYYok.',
        '.kWYddddddYYYok.',
        '.kooooooooooook.',
        '.kkkkkkkkkkkkkk.',
        '................',
        '................',
    ],
    'folder_open': [
        '................',
        '................',
        '..kkkkk.........',
        '.kWYYYYk........',
        '.kYYYYYkkkkkk...',
        '.kYYYYYYYYYYk...',
        '.kYYYYYYYYYYk...',
        '.kYYkkkkkkkkkkkk',
        '.kYYkWWWWWWWWWWk',
        '.kYkWYddddddYok.',
        '.kYkWYYYYYYYYok.',
        '.kkWYddddddYok..',
        '.kkWoooooooook..',
        '.kkkkkkkkkkkk...',
        '................',
        '................',
    ],
}


def write_bitmap(path, rows):
    size = len(rows)
    stride = (size * 3 + 3) // 4 * 4
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for c in row:
            r, g, b = PALETTE[COLOURS['t' if c == '.' else c]]
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(struct.pack('<2sIHHI', b'BM', 14 + len(header) + len(pixels), 0, 0, 14 + len(header)))
        f.write(header + bytes(pixels))


def scaled(rows, factor):
    return [''.join(c * factor for c in row) for row in rows for _ in range(factor)]


def image(rows):
    size = len(rows)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, c in enumerate(row):
            index = 0 if c == '.' else COLOURS[c]
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if c == '.':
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


for name, rows in MAPS.items():
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), name
    write_icon(name + '.ico', [(16, image(rows)), (32, image(scaled(rows, 2)))])

for name, rows in FOLDERS.items():
    assert len(rows) == 16 and all(len(r) == 16 for r in rows) and 't' not in ''.join(rows), name
    write_bitmap(name + '.bmp', rows)
write_bitmap('folder_large.bmp', scaled(FOLDERS['folder_closed'], 2))
