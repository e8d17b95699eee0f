// Where the dialog manager puts a top-level window it places itself.
#include <algorithm>

#include "dialog/dialog_internal.h"

namespace hb::dlg {

POINT on_work_area(int x, int y, int width, int height) {
  RECT work{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return POINT{x, y};
  // Right and bottom first, so that a window larger than the area keeps
  // its caption and first line on it.
  x = std::max<int>(work.left, std::min<int>(x, work.right - width));
  y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));
  return POINT{x, y};
}

}  // namespace hb::dlg
