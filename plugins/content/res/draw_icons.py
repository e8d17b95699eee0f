#!/usr/bin/env python3
"""Writes the module's icons beside this script, 32 bits with alpha: the
plug-in's globe with a shield (16 x 16 and 32 x 32), the three group icons
(privacy: a lock, page optimization: a page, scripting: braces), and those
of the settings: mail and news (an envelope), a site and a site with its own
settings (the globe, with a gold mark), find (a magnifier), a site's policy
(the globe with a list) and add a site (the globe with a plus)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
import icon_file  # noqa: E402

CLEAR = (0, 0, 0, 0)
EDGE = (40, 60, 110, 255)
SEA = (70, 130, 210, 255)
LAND = (80, 170, 90, 255)
SHIELD = (200, 60, 50, 255)
DARK = (70, 70, 70, 255)
PAPER = (250, 250, 245, 255)
GOLD = (220, 170, 40, 255)
GREEN = (40, 150, 60, 255)
GLASS = (200, 225, 245, 255)


def globe(x, y, n):
    """The globe in an n x n square, a shield at its lower right."""
    s = n / 16.0
    if x >= 9 * s and y >= 8 * s and x <= 15 * s and y <= 15 * s - abs(x - 12 * s):
        return SHIELD
    return earth(x, y, n)


def earth(x, y, n):
    """The plain globe filling an n x n square."""
    s = n / 16.0
    cx = cy = (n - 1) / 2.0
    d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
    r = n / 2.0 - 0.5
    if d > r:
        return CLEAR
    if d > r - s:
        return EDGE
    return LAND if (x + 2 * y) % int(5 * s + 1) < 2 * s else SEA


def lock(x, y, n):
    if 3 <= x <= 12 and 7 <= y <= 14:
        return GOLD if (x, y) != (7, 10) and (x, y) != (8, 10) else DARK
    if y in range(2, 7) and (x in (4, 5, 10, 11) or (y in (2, 3) and 4 <= x <= 11)):
        return DARK
    return CLEAR


def page(x, y, n):
    if 3 <= x <= 12 and 1 <= y <= 14:
        if x in (3, 12) or y in (1, 14):
            return DARK
        return SEA if y % 3 == 0 and 5 <= x <= 10 else PAPER
    return CLEAR


def braces(x, y, n):
    left = {1: 5, 2: 4, 3: 4, 4: 4, 5: 4, 6: 3, 7: 2, 8: 3, 9: 4, 10: 4, 11: 4, 12: 4, 13: 5}
    if y in left and (x == left[y] or x == 15 - left[y]):
        return DARK
    if y == 7 and x in (7, 8):
        return SHIELD
    return CLEAR




def envelope(x, y, n):
    s = n / 16.0
    u, v = x / s, y / s
    if 0.5 <= u < 15.5 and 3 <= v < 13:
        if u < 0.5 + s ** -1 or u >= 15.5 - s ** -1 or v < 3 + s ** -1 or v >= 13 - s ** -1:
            return EDGE
        # The flap's two folds meet in the middle.
        if v < 10.5 and (abs((v - 3) - (u - 0.5)) < 0.7 or abs((v - 3) - (15.5 - u)) < 0.7):
            return EDGE
        return PAPER
    return CLEAR


def badge(mark):
    """The globe in the upper left three quarters, mark over its lower right."""
    def draw(x, y, n):
        s = n / 16.0
        u, v = x / s, y / s
        colour = mark(u, v)
        if colour:
            return colour
        return earth(int(x * 16 / 13), int(y * 16 / 13), n) if x < n * 13 / 16 and y < n * 13 / 16 else CLEAR
    return draw


def gold_mark(u, v):
    if 9 <= u < 15 and 9 <= v < 15:
        return EDGE if u < 10 or u >= 14 or v < 10 or v >= 14 else GOLD
    return None


def list_mark(u, v):
    if 8 <= u < 15 and 7 <= v < 16:
        if u < 9 or u >= 14 or v < 8 or v >= 15:
            return DARK
        return SHIELD if int(v) % 2 == 1 and 10 <= u < 13 else PAPER
    return None


def plus_mark(u, v):
    if 10 <= u < 16 and 10 <= v < 16:
        if 12 <= u < 14 or 12 <= v < 14:
            return GREEN
    return None


def magnifier(x, y, n):
    s = n / 16.0
    u, v = x / s + 0.5 / s, y / s + 0.5 / s
    d = ((u - 6.5) ** 2 + (v - 6.5) ** 2) ** 0.5
    if d < 4.0:
        return GLASS
    if d < 5.5:
        return DARK
    if u >= 9.5 and v >= 9.5 and abs(u - v) < 1.6 and u < 15:
        return GOLD if u < 11 else DARK
    return CLEAR


icon_file.write('contentguard.ico', globe, [16])
icon_file.write('contentguard_large.ico', globe, [32])
icon_file.write('privacy.ico', lock, [16])
icon_file.write('optimization.ico', page, [16])
icon_file.write('scripting.ico', braces, [16])
icon_file.write('mail.ico', envelope, [32, 16])
icon_file.write('site.ico', earth, [16])
icon_file.write('site_own.ico', badge(gold_mark), [16])
icon_file.write('find.ico', magnifier, [32])
icon_file.write('policy.ico', badge(list_mark), [32])
icon_file.write('add_site.ico', badge(plus_mark), [32])
