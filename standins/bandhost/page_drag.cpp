// Drags in the browser stand-in: the page's links dragged with the mouse,
// and the script's drags of text blocks and text-less objects onto the bar.
#include <cstdio>
#include <cstdlib>

#include <hb_testing.h>

#include "band_session.h"
#include "drag_objects.h"

namespace hb::host {
namespace {

constexpr int kPageMargin = 8;  // where the page's text starts

// The drag's path once the loop runs: to the point, released there.
struct drag_path {
  POINT to;
};

BOOL CALLBACK follow_path(void* ctx, int step) {
  const POINT to = static_cast<drag_path*>(ctx)->to;
  if (step == 0) {
    HbInputMouseMove(to.x, to.y);
    return TRUE;
  }
  HbInputMouseButton(VK_LBUTTON, FALSE, to.x, to.y);
  return FALSE;
}

int drag_distance() {
  int d = GetSystemMetrics(SM_CXDRAG);
  return d > 0 ? d : 4;
}

}  // namespace

int band_session::line_height() const {
  HDC dc = GetDC(page_);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(page_, dc);
  return tm.tmHeight + 2;  // as the page paints its lines
}

int band_session::link_at(POINT client) const {
  if (!page_ || client.x < kPageMargin) return -1;
  int line = line_height();
  int row = (client.y - kPageMargin) / line - 1;  // the location's line comes first
  if (client.y < kPageMargin || row < 0 || row >= static_cast<int>(links_.size())) return -1;
  return row;
}

void band_session::set_title(const std::string& title) {
  title_ = title;
  if (frame_) SetWindowTextA(frame_, ((title.empty() ? location() : title) + " - bandhost").c_str());
}

void band_session::run_drag(IDataObject* data) {
  IDropSource* source = make_drop_source();
  last_drag_ = drag_result{};
  last_drag_.result = DoDragDrop(data, source, DROPEFFECT_LINK | DROPEFFECT_COPY, &last_drag_.effect);
  source->Release();
  std::printf("drag: %s, effect %lu\n", last_drag_.result == DRAGDROP_S_DROP ? "dropped" : "cancelled",
              static_cast<unsigned long>(last_drag_.effect));
}

void band_session::page_mouse(UINT msg, WPARAM wparam, LPARAM lparam) {
  POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  if (msg == WM_LBUTTONDOWN) {
    pressed_link_ = link_at(at);
    pressed_at_ = at;
  } else if (msg == WM_LBUTTONUP) {
    pressed_link_ = -1;
  } else if (msg == WM_MOUSEMOVE && pressed_link_ >= 0 && (wparam & MK_LBUTTON) &&
             (std::abs(at.x - pressed_at_.x) >= drag_distance() || std::abs(at.y - pressed_at_.y) >= drag_distance())) {
    // The link's text with its NUL, as a browser puts a dragged link.
    const std::string& link = links_[static_cast<size_t>(pressed_link_)];
    pressed_link_ = -1;
    IDataObject* data = make_text_data_object(std::string(link.c_str(), link.size() + 1));
    run_drag(data);
    data->Release();
  }
}

bool band_session::drag_link(size_t index, POINT bar_point) {
  if (!band_window_ || !page_ || index >= links_.size()) return false;
  POINT from{kPageMargin + 2, kPageMargin + line_height() * static_cast<int>(index + 1) + 2};
  ClientToScreen(page_, &from);
  drag_path path{bar_point};
  ClientToScreen(band_window_, &path.to);
  HbSetDragHandler(follow_path, &path);
  last_drag_ = drag_result{S_FALSE, 0};
  HbInputMouseButton(VK_LBUTTON, TRUE, from.x, from.y);
  HbInputMouseMove(from.x + drag_distance() + 2, from.y);
  HbPumpMessages();
  HbSetDragHandler(nullptr, nullptr);
  return last_drag_.result != S_FALSE;
}

bool band_session::drag_block(const std::optional<std::string>& block, POINT bar_point) {
  if (!band_window_ || !page_) return false;
  POINT from{2, 2};  // on the page, away from its text
  ClientToScreen(page_, &from);
  drag_path path{bar_point};
  ClientToScreen(band_window_, &path.to);
  HbInputMouseButton(VK_LBUTTON, TRUE, from.x, from.y);
  HbPumpMessages();
  HbSetDragHandler(follow_path, &path);
  IDataObject* data = make_text_data_object(block);
  run_drag(data);
  data->Release();
  HbSetDragHandler(nullptr, nullptr);
  return true;
}

}  // namespace hb::host
