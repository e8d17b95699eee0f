#!/usr/bin/env python3
"""Draws the side bar's check and radio marks (16 x 16, 32-bit with alpha).

Run from this folder; writes check_off.ico, check_on.ico, radio_off.ico and
radio_on.ico beside it: an open box or ring, and the same with its mark.
"""
import math

from draw_icons import image32, write_ico

S = 16
EDGE = (70, 90, 140, 255)
FACE = (255, 255, 255, 255)
MARK = (30, 120, 40, 255)


def check(on):
    def rgba(x, y):
        if x in (2, 13) and 2 <= y <= 13 or y in (2, 13) and 2 <= x <= 13:
            return EDGE
        if 3 <= x <= 12 and 3 <= y <= 12:
            # A tick: down from (4, 7) to (7, 10), then up to (11, 5).
            if on and ((4 <= x <= 7 and y - x in (3, 4)) or (7 <= x <= 11 and x + y in (16, 17))):
                return MARK
            return FACE
        return (0, 0, 0, 0)
    return image32(S, S, rgba)


def radio(on):
    def rgba(x, y):
        d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
        if on and d <= 3.0:
            return MARK
        if d <= 5.5:
            return FACE
        if d <= 6.6:
            return EDGE
        return (0, 0, 0, 0)
    return image32(S, S, rgba)


if __name__ == '__main__':
    write_ico('check_off.ico', S, S, check(False))
    write_ico('check_on.ico', S, S, check(True))
    write_ico('radio_off.ico', S, S, radio(False))
    write_ico('radio_on.ico', S, S, radio(True))
