#!/usr/bin/env python3
"""Draws hb_ctrls' hand cursor (32 x 32, monochrome, hot spot at the
fingertip). Run from this folder; writes hand.cur beside it."""
import struct

# '#' black, '.' white, ' ' transparent; the pointing hand.
HAND = [
    "     ##",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..###",
    "    #..#..###",
    "    #..#..#..##",
    "### #..#..#..#.#",
    "#..##........#.#",
    "#...#..........#",
    " #..#..........#",
    "  #............#",
    "  #............#",
    "   #...........#",
    "   #..........#",
    "    #.........#",
    "    #........#",
    "     #.......#",
    "     #.......#",
    "     #########",
]
SIZE = 32


def main():
    and_rows, xor_rows = [], []
    for y in range(SIZE):
        line = HAND[y] if y < len(HAND) else ""
        and_bits = xor_bits = 0
        for x in range(SIZE):
            c = line[x] if x < len(line) else ' '
            bit = 1 << (31 - x)
            if c == ' ':
                and_bits |= bit  # screen shows through
            elif c == '.':
                xor_bits |= bit  # white
        and_rows.append(struct.pack('>I', and_bits))
        xor_rows.append(struct.pack('>I', xor_bits))
    # DIB rows bottom-up: the XOR (colour) mask, then the AND mask.
    body = b''.join(reversed(xor_rows)) + b''.join(reversed(and_rows))
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 1, 0, len(body), 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = header + palette + body
    hot_x, hot_y = 6, 0
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 2, 0, hot_x, hot_y, len(image), 6 + 16)
    with open('hand.cur', 'wb') as f:
        f.write(directory + entry + image)


main()
