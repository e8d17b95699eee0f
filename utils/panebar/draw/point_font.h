// Fonts sized in points for the side bar's texts, measured on the device
// context they are drawn on.
#pragma once

#include <windows.h>

// A font of size tenths of a point (width: the face's width in the same
// unit, 0 for the face's own) with the font-style bits (1 bold, 2 italic,
// 4 underline, 8 strikeout); logical: resolution from LOGPIXELSX/Y, else
// from the device's size in millimetres. The caller deletes the font.
HFONT make_point_font(HDC dc, const char* face, int size, int width, int style_bits, bool logical,
                      LOGFONTA* out = nullptr);

struct header_style;
// The point font of the caption font's face, size and width with these
// style bits, as every text of the side bar is drawn.
HFONT make_caption_point_font(HDC dc, const header_style& header, int style_bits);
