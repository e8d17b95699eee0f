#!/usr/bin/env python3
"""Writes the module's icons beside this script, 16 x 16, 32 bits with
alpha: the plug-in's (a globe with a stack of records), the report's (a
warning sign), the exclusion list's (a barred globe) and the records'
(a stack of records)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
import icon_file  # noqa: E402

CLEAR = (0, 0, 0, 0)
EDGE = (40, 60, 120, 255)
SEA = (70, 130, 220, 255)
LAND = (60, 170, 80, 255)
CARD = (245, 245, 235, 255)
CARD_EDGE = (110, 110, 110, 255)
WARN = (240, 190, 30, 255)
DARK = (30, 30, 30, 255)
BAR = (210, 40, 40, 255)


def globe(x, y):
    d = (x - 7.5) ** 2 + (y - 7.5) ** 2
    if d > 49:
        return CLEAR
    if d > 36:
        return EDGE
    return LAND if (x + y) % 7 < 2 or 4 <= x <= 6 and 5 <= y <= 9 else SEA


def records(x, y):
    for top in (2, 6, 10):
        if top <= y <= top + 3 and 2 <= x <= 13:
            if y in (top, top + 3) or x in (2, 13):
                return CARD_EDGE
            return CARD
    return CLEAR


def plugin(x, y):
    if x >= 8 and y >= 8:
        r = records((x - 8) * 2, (y - 8) * 2)
        if r != CLEAR:
            return r
    return globe(x, y)


def warning(x, y):
    half = (y - 1) / 2.0
    if y < 1 or y > 14 or abs(x - 7.5) > half + 0.5:
        return CLEAR
    if y == 14 or abs(x - 7.5) > half - 0.5:
        return DARK
    if 7 <= x <= 8 and (4 <= y <= 9 or 11 <= y <= 12):
        return DARK
    return WARN


def barred(x, y):
    if abs(x - y) <= 1 and 2 <= x <= 13:
        return BAR
    return globe(x, y)


icon_file.write('dnsstore.ico', lambda x, y, n: plugin(x, y), [16])
icon_file.write('dns_report.ico', lambda x, y, n: warning(x, y), [16])
icon_file.write('exclusion.ico', lambda x, y, n: barred(x, y), [16])
icon_file.write('records.ico', lambda x, y, n: records(x, y), [16])
