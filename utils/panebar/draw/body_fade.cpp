// The fade of a sliding body into the bar background.
#include "draw/body_fade.h"

#include <algorithm>
#include <cstdlib>

// Below the expanded height the share is what is still missing of the full body: with E = 120, c =
// 20, d = 45 and B = 25 it is 1 - 25 / 100 = 0.75. Above it the divisor is d, so d = 150 and B =
// 120 give 0.2. At d == E it stays 0 and the body is shown unfaded.
double fade_amount(int d, int B, int E, int c) {
  double x = 0;
  if (d < E) {
    const int span = E - c;
    x = span != 0 ? 1.0 - static_cast<double>(B) / span : 0;
  } else if (E < d) {
    x = d != 0 ? 1.0 - static_cast<double>(B) / d : 0;
  }
  return std::clamp(x, 0.0, 1.0);
}

namespace {

// weight is x in 1/65536ths; the shift rounds down.
inline uint8_t mix(int body, int background, int weight) {
  // Weight 65536 gives exactly the background and 32768 the midpoint: body 200 over background 100
  // becomes 200 - 50 = 150.
  return static_cast<uint8_t>(std::clamp(body + (((background - body) * weight) >> 16), 0, 255));
}

}  // namespace

void fade_body(uint8_t* body, int stride, int width, int height, double x, HDC dc,
               const BITMAPINFOHEADER* info, const void* bits, int at_x, int at_y) {
  if (!body || width <= 0 || height <= 0) return;
  const int weight = static_cast<int>(std::clamp(x, 0.0, 1.0) * 65536 + 0.5);
  if (weight == 0) return;
  const int depth = info ? info->biBitCount : 0;
  const bool direct = bits && (depth == 24 || depth == 32);
  // A null info counts as depth 0 and so ends here; the code below can read info without another
  // check.
  if (!direct && (depth < 8 || !dc)) return;
  const int bw = info->biWidth, bh = std::abs(static_cast<int>(info->biHeight));
  const bool bottom_up = info->biHeight > 0;
  // Rows are rounded up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which take 16
  // bytes.
  const size_t buffer_stride = (static_cast<size_t>(bw) * depth + 31) / 32 * 4;
  const int bpp = depth / 8;
  // Only the part of the body that lies on the buffer.
  const int x0 = std::max(0, -at_x), x1 = std::min(width, bw - at_x);
  // With at_y = -30 the loop starts at body row 30; with at_y = 580 and a buffer 600 high it stops
  // before row 20. A body wholly outside gives an empty range.
  const int y0 = std::max(0, -at_y), y1 = std::min(height, bh - at_y);
  for (int y = y0; y < y1; ++y) {
    uint8_t* px = body + static_cast<size_t>(y) * stride + x0 * 3;
    const int by = at_y + y;
    if (direct) {
      const uint8_t* bg = static_cast<const uint8_t*>(bits) +
                          static_cast<size_t>(bottom_up ? bh - 1 - by : by) * buffer_stride +
                          static_cast<size_t>(at_x + x0) * bpp;
      if (bpp == 3) {
        // Same layout on both sides: one run of channels the compiler can widen.
        const int channels = (x1 - x0) * 3;
        for (int i = 0; i < channels; ++i) px[i] = mix(px[i], bg[i], weight);
        continue;
      }
      // At 32 bits the background advances 4 bytes against the body's 3, and the fourth byte is
      // not read.
      for (int i = x0; i < x1; ++i, px += 3, bg += bpp) {
        px[0] = mix(px[0], bg[0], weight);
        px[1] = mix(px[1], bg[1], weight);
        px[2] = mix(px[2], bg[2], weight);
      }
    } else {
      for (int i = x0; i < x1; ++i, px += 3) {
        // GetPixel returns a COLORREF, so the channels are picked out one by one to match the
        // body's blue, green, red order.
        const COLORREF c = GetPixel(dc, at_x + i, by);
        px[0] = mix(px[0], GetBValue(c), weight);
        px[1] = mix(px[1], GetGValue(c), weight);
        px[2] = mix(px[2], GetRValue(c), weight);
      }
    }
  }
}
