// The fade of a pane body while its pane slides: the body's pixels moved
// towards the bar background under it by a share x.
#pragma once

#include <cstdint>

#include <windows.h>

// The share of background for a body B pixels high of a pane drawn d pixels
// high, E its expanded height and c its caption height; 0 where a divisor
// would be 0, kept within 0..1.
double fade_amount(int d, int B, int E, int c);

// A 24-bit top-down body of width x height (rows of stride bytes) placed at
// (at_x, at_y) of the buffer: each channel becomes body + x (background -
// body). Pixels outside the buffer keep their colour; a buffer under 8 bits
// per pixel is not read. Buffers of 24 or 32 bits are read from their bits,
// others through dc.
void fade_body(uint8_t* body, int stride, int width, int height, double x, HDC dc,
               const BITMAPINFOHEADER* buffer_info, const void* buffer_bits, int at_x, int at_y);
