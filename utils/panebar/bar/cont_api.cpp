// The side bar's messages 1026-1053: panes, buttons, image lists, style
// bits and metrics.
#include <cstring>

#include "bar/library.h"
#include "bar/panebar_cont.h"
#include "draw/draw_manager.h"
#include "draw/point_font.h"
#include "panes/pane_factory.h"
#include "panes/xpstatus_pane.h"
#include "panes/xptoolbar_pane.h"
#include "panes/xpwindow_pane.h"
#include "style/explorer_bar_info.h"

static_assert(sizeof(LOGFONTA) == sizeof(panebar_logfont), "the metrics record carries a LOGFONTA");

std::unique_ptr<alpha_image_list> copy_image_list(const panebar_image_list* record) {
  if (!record) return nullptr;
  if (record->width < 0 || record->height < 0 || record->count < 0 || record->capacity < 0 ||
      record->count > record->capacity)
    return nullptr;
  size_t bytes = 0;
  if (__builtin_mul_overflow(size_t(record->width), size_t(record->height), &bytes) ||
      __builtin_mul_overflow(bytes, size_t(record->capacity), &bytes) ||
      __builtin_mul_overflow(bytes, size_t{4}, &bytes) || bytes > alpha_image_list::max_store_bytes)
    return nullptr;
  if (record->count > 0 && record->width > 0 && record->height > 0 && !record->pixels) return nullptr;
  auto list = alpha_image_list::create(record->width, record->height, record->capacity,
                                       record->growth_step);
  if (!list) return nullptr;
  list->count = record->count;
  const size_t used = list->image_bytes() * size_t(record->count);
  if (used) std::memcpy(list->pixels.data(), record->pixels, used);
  return list;
}

namespace {

uintptr_t handle_of(const void* item) { return reinterpret_cast<uintptr_t>(item); }

// A copy's description as clients read it; valid while the copy lives.
panebar_image_list* describe(const alpha_image_list* list, panebar_image_list* view) {
  if (!list) return nullptr;
  *view = panebar_image_list{list->width, list->height, list->count, list->growth_step,
                             list->capacity, list->pixels.data()};
  return view;
}

xptoolbar_button* find_button(const _list_t<panebar_pane*, free_pane>& panes, WPARAM handle) {
  auto* button = reinterpret_cast<xptoolbar_button*>(handle);
  for (auto* n = panes.first; n; n = n->next)
    if (auto* toolbar = dynamic_cast<xptoolbar_pane*>(n->data))
      if (toolbar->holds(button)) return button;
  return nullptr;
}

}  // namespace

bool panebar_cont::api_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message < PANEBAR_REMOVE_ALL_PANES || message > PANEBAR_SET_METRICS) return false;
  if (message <= PANEBAR_GET_IMAGE_LIST)
    *result = pane_message(message, wparam, lparam);
  else if (message <= PANEBAR_SET_PANE_WINDOW_OPTION && message != PANEBAR_SET_STYLE_BITS &&
           message != PANEBAR_GET_STYLE_BITS)
    *result = toolbar_message(message, wparam, lparam);
  else
    *result = style_message(message, wparam, lparam);
  return true;
}

LRESULT panebar_cont::insert_pane(WPARAM before, const panebar_pane_info* info) {
  if (!info) return 0;
  std::unique_ptr<panebar_pane> pane = make_pane(info->type, window);
  if (!pane) return 0;
  pane->set_info(info);
  auto* at = before ? find_node(find_pane(before)) : nullptr;
  panebar_pane* made = pane.release();
  panes.insert_before(made, at);
  hot_items.add(made);
  relayout(0);
  return static_cast<LRESULT>(handle_of(made));
}

void panebar_cont::remove_pane(panebar_pane* pane) {
  remove_hot(pane);
  if (auto* toolbar = dynamic_cast<xptoolbar_pane*>(pane))
    for (auto* n = toolbar->buttons.first; n; n = n->next) remove_hot(n->data);
  pane_views_.erase(pane);
  if (auto* node = find_node(pane)) panes.remove_node(node);
}

void panebar_cont::set_image_list(const panebar_image_list* record) {
  image_list = copy_image_list(record);
}

LRESULT panebar_cont::pane_message(UINT message, WPARAM wparam, LPARAM lparam) {
  auto* info = reinterpret_cast<panebar_pane_info*>(lparam);
  switch (message) {
    case PANEBAR_REMOVE_ALL_PANES:
      hot_items.clear();
      pane_views_.clear();
      panes.clear();
      relayout(RELAYOUT_ANIMATE);
      return 1;
    case PANEBAR_INSERT_PANE: return insert_pane(wparam, info);
    case PANEBAR_REMOVE_PANE:
      if (panebar_pane* pane = find_pane(wparam)) remove_pane(pane);
      relayout(RELAYOUT_REPAINT);
      return 1;
    case PANEBAR_GET_PANE_COUNT: return panes.count;
    case PANEBAR_GET_FIRST_PANE: return panes.first ? handle_of(panes.first->data) : 0;
    case PANEBAR_GET_NEXT_PANE: {
      auto* node = find_node(find_pane(wparam));
      return node && node->next ? handle_of(node->next->data) : 0;
    }
    case PANEBAR_GET_PANE_INFO:
      if (panebar_pane* pane = find_pane(wparam)) pane->get_info(info);
      return 1;
    case PANEBAR_SET_PANE_INFO:
      if (panebar_pane* pane = find_pane(wparam); pane && info) {
        pane->set_info(info);
        relayout(0);
      }
      return 1;
    case PANEBAR_SET_IMAGE_LIST: set_image_list(reinterpret_cast<panebar_image_list*>(lparam)); return 1;
    case PANEBAR_GET_IMAGE_LIST:
      return reinterpret_cast<LRESULT>(describe(image_list.get(), &image_view_));
  }
  return 0;
}

LRESULT panebar_cont::toolbar_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == PANEBAR_GET_BUTTON_INFO || message == PANEBAR_SET_BUTTON_INFO) {
    auto* info = reinterpret_cast<panebar_button_info*>(lparam);
    xptoolbar_button* button = find_button(panes, wparam);
    if (!button || !info) return 0;
    if (message == PANEBAR_GET_BUTTON_INFO) {
      button->get_info(info);
    } else {
      button->set_info(info);
      relayout(RELAYOUT_REPAINT);
    }
    return 0;
  }
  panebar_pane* pane = find_pane(wparam);
  if (message == PANEBAR_SET_STATUS_TEXT) {
    auto* status = dynamic_cast<xpstatus_pane*>(pane);
    if (!status) return 0;
    status->set_status_text(reinterpret_cast<const char*>(lparam));
    return 1;
  }
  if (message >= PANEBAR_SET_PANE_WINDOW) {
    auto* hosting = dynamic_cast<xpwindow_pane*>(pane);
    if (!hosting) return 0;
    if (message == PANEBAR_GET_PANE_WINDOW) return reinterpret_cast<LRESULT>(hosting->get_window());
    if (message == PANEBAR_SET_PANE_WINDOW_OPTION) {
      hosting->set_option(static_cast<int>(lparam));
      return 1;
    }
    hosting->set_window(reinterpret_cast<HWND>(lparam));
    relayout(0);
    return 1;
  }
  auto* toolbar = dynamic_cast<xptoolbar_pane*>(pane);
  if (!toolbar) return 0;
  switch (message) {
    case PANEBAR_SET_PANE_DATA: {
      auto* data = reinterpret_cast<panebar_pane_data*>(lparam);
      if (data && (data->mask & PANE_DATA_IMAGES)) toolbar->set_images(copy_image_list(data->image_list));
      relayout(0);
      return 1;
    }
    case PANEBAR_GET_PANE_DATA: {
      auto* data = reinterpret_cast<panebar_pane_data*>(lparam);
      if (!data) return 1;
      data->image_list = describe(toolbar->button_images.get(), &pane_views_[toolbar]);
      auto* node = find_node(toolbar);
      data->next_pane = node && node->next ? handle_of(node->next->data) : 0;
      return 1;
    }
    case PANEBAR_ADD_BUTTON: {
      auto* info = reinterpret_cast<const panebar_button_info*>(lparam);
      xptoolbar_button* button = info ? toolbar->add_button(info) : nullptr;
      if (!button) return 0;
      hot_items.add(button);
      relayout(RELAYOUT_ANIMATE);
      return 1;
    }
    case PANEBAR_REMOVE_LAST_BUTTON:
      if (!toolbar->buttons.last) return 0;
      remove_hot(toolbar->buttons.last->data);
      toolbar->remove_last_button();
      relayout(RELAYOUT_ANIMATE);
      return 1;
    case PANEBAR_GET_BUTTON_COUNT: return toolbar->button_count();
    case PANEBAR_GET_FIRST_BUTTON: return handle_of(toolbar->first_button());
    case PANEBAR_GET_NEXT_BUTTON:
      return handle_of(toolbar->next_button(reinterpret_cast<xptoolbar_button*>(lparam)));
    case PANEBAR_REMOVE_ALL_BUTTONS:
      toolbar->remove_all_buttons();
      hot_items.clear();
      relayout(RELAYOUT_ANIMATE);
      return 1;
  }
  return 0;
}

LRESULT panebar_cont::style_message(UINT message, WPARAM wparam, LPARAM lparam) {
  ExplorerBarInfo* style = ExplorerBarInfo::current;
  auto* metrics = reinterpret_cast<panebar_metrics*>(wparam);
  switch (message) {
    case PANEBAR_SET_STYLE_BITS: {
      const auto bits = static_cast<int32_t>(wparam);
      style_bits = lparam ? (style_bits | bits) : (style_bits & ~bits);
      if ((style_bits & PANEBAR_STYLE_BUILTIN) && style)
        style->reset_defaults();
      else
        load_style();
      if (draw_manager::current) draw_manager::current->set_style_bits(style_bits);
      InvalidateRect(window, nullptr, FALSE);
      return style_bits;
    }
    case PANEBAR_GET_STYLE_BITS: return style_bits;
    case PANEBAR_GET_METRICS:
      if (!metrics) return 0;
      if (metrics->mask & METRICS_WIDTH) metrics->width = width;
      if ((metrics->mask & METRICS_FONT) && style) {
        HDC screen = GetDC(nullptr);
        LOGFONTA font{};
        const LOGFONTA& caption = style->header_style.caption_font;
        HFONT made = make_point_font(screen, caption.lfFaceName, caption.lfHeight * 10,
                                     caption.lfWidth, 0, true, &font);
        if (made) DeleteObject(made);
        ReleaseDC(nullptr, screen);
        std::memcpy(&metrics->font, &font, sizeof font);
      }
      if ((metrics->mask & METRICS_LINK) && style) metrics->link_colour = style->task_style.text_colour.colorref();
      if (metrics->mask & METRICS_GREY) metrics->grey_colour = GetSysColor(COLOR_GRAYTEXT);
      if ((metrics->mask & METRICS_BODY) && style) metrics->body_colour = style->body_style.body_fill.colorref();
      return 0;
    case PANEBAR_SET_METRICS: {
      if (!metrics) return 0;
      if (metrics->mask & METRICS_WIDTH) width = metrics->width;
      if ((metrics->mask & METRICS_LINK) && style)
        style->task_style.text_colour = style_colour::from(metrics->link_colour, 255);
      if ((metrics->mask & METRICS_BODY) && style)
        style->body_style.body_fill = style_colour::from(metrics->body_colour, 255);
      RECT client{};
      GetClientRect(GetParent(window), &client);
      MoveWindow(window, 0, 0, width, client.bottom - client.top, TRUE);
      return 0;
    }
  }
  return 0;
}
