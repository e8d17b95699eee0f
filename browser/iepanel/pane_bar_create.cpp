// The pane dialog's creation: the side bar control, its metrics, the
// three panes and their items, the trash can and the first update.
#include <string>

#include "bar_settings.h"
#include "base/module_path.h"
#include "interfaces/panebar.h"
#include "module_state.h"
#include "pane_bar_wnd.h"
#include "pane_items.h"
#include "plugin_fw/util/icon_image.h"
#include "ui/alpha_image.h"

namespace {

constexpr int caption_icon_group = 121;
// Eleven groups, matching the 11 that create_panes passes when it makes the list; change both
// together.
constexpr int button_icon_groups[] = {120, 123, 124, 125, 122, 119, 117, 118, 115, 114, 116};
// This table and the two after it are read in parallel: entry i of each describes the pane
// inserted as number i.
constexpr int pane_captions[pane_count] = {111, 112, 113};
constexpr int pane_kinds[pane_count] = {1, 3, 1};
constexpr int pane_heights[pane_count] = {150, 76, 150};

// A side bar's copy of an image list made from pixels of ours.
panebar_image_list describe(const alpha_image_list& list) {
  // The record borrows the list's pixels, so the list must stay alive and unchanged until the
  // message carrying the record has returned.
  return {list.width, list.height, list.count, list.growth_step, list.capacity, list.pixels.data()};
}

}  // namespace

// Brings the dialog up in dependency order: flags, side bar, trash can, panes, items. When the
// side bar cannot be loaded, the trash can is still created and the connect message still sent;
// only panes, items and their updates are left out.
void pane_bar_wnd::on_create() {
  log_context::operation op(trace_, "on_create");
  const std::string ini = module_ini_path();
  // The settings number the panes from 1, the array from 0.
  for (int i = 0; i < pane_count; ++i) pane_flags_[i] = read_pane_flag(i + 1, ini.c_str());
  // Gives the idle thread a window to post its search request to; on_idle does nothing while there
  // is none.
  transfer_->set_own_window(window);
  const bool loaded = load_side_bar();

  RECT area;
  GetClientRect(window, &area);
  if (trash_.create(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, area, nullptr, window, nullptr))
    trash_.set_side_bar(side_bar_);
  else
    trace_.trace("Creating trash can", nullptr, false);

  if (loaded) {
    // Panes come first because create_items looks them up with pane_at, and after the trash can
    // because its window is put into one of them.
    create_panes();
    create_items();
  }
  if (trash_.window) {
    RECT inner;
    GetWindowRect(trash_.window, &inner);
    // GetWindowRect gives screen coordinates and MoveWindow wants those of the parent's client
    // area. The parent is asked for here because the window may by now sit inside a pane.
    MapWindowPoints(nullptr, GetParent(trash_.window), reinterpret_cast<POINT*>(&inner), 2);
    // Leaves a margin of 5 on each side: a window of 100 by 80 at (10, 20) moves to (15, 25) and
    // becomes 90 by 70.
    InflateRect(&inner, -5, -5);
    MoveWindow(trash_.window, inner.left, inner.top, inner.right - inner.left,
               inner.bottom - inner.top, TRUE);
  }
  transfer_->send_connect();
  ready_ = true;
  if (loaded) {
    build_update_map();
    update_items(false);
  }
}

// Returns false only when the library or the control is missing. A missing caption icon or a frame
// that cannot be watched leaves the bar usable, so neither changes the result.
bool pane_bar_wnd::load_side_bar() {
  const std::string path = module_folder(bar_instance()) + "panebar.dll";
  trace_.trace("panebar.dll path: ", path.c_str(), true);
  // The control's window class has to be registered before CreateWindowExA can use it, so the
  // library is loaded first and its handle passed as the instance.
  side_bar_library_ = LoadLibraryA(path.c_str());
  trace_.trace("Loading library", nullptr, side_bar_library_ != nullptr);
  if (!side_bar_library_) return false;
  side_bar_ = CreateWindowExA(WS_EX_LEFT, "quellor_xppane", nullptr,
                              WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window,
                              nullptr, side_bar_library_, nullptr);
  trace_.trace("Creating panebar ctrl", nullptr, side_bar_ != nullptr);
  if (!side_bar_) return false;
  ShowWindow(side_bar_, SW_SHOW);

  auto captions = alpha_image_list::create(32, 32, 1, 1);
  if (HICON icon = load_icon_image(bar_instance(), MAKEINTRESOURCEA(caption_icon_group), 32, 32)) {
    captions->add_icon(icon);
    DestroyIcon(icon);
  }
  panebar_image_list record = describe(*captions);
  SendMessageA(side_bar_, PANEBAR_SET_IMAGE_LIST, 0, reinterpret_cast<LPARAM>(&record));
  // Freed only now, after the synchronous SendMessageA has returned, because the record points
  // into it.
  captions.reset();

  panebar_metrics metrics{};
  // The mask is filled in before the message, as it names the metrics being asked for. The
  // structure travels in wParam here, unlike the image list above.
  metrics.mask = METRICS_WIDTH | METRICS_FONT | METRICS_LINK | METRICS_GREY | METRICS_BODY;
  SendMessageA(side_bar_, PANEBAR_GET_METRICS, reinterpret_cast<WPARAM>(&metrics), 0);
  store_metrics(metrics);
  SendMessageA(side_bar_, WM_SETFOCUS, 0, 0);
  if (HWND frame = GetParent(GetParent(window)); frame && frame_watcher_.attach(frame, false))
    frame_watcher_.watch(side_bar_, window);
  return true;
}

void pane_bar_wnd::create_panes() {
  auto buttons = alpha_image_list::create(16, 16, 11, 1);
  for (int group : button_icon_groups)
    if (buttons->add_group_icon(bar_instance(), MAKEINTRESOURCEA(group)) < 0)
      trace_.trace("Loading button image", std::to_string(group).c_str(), false);
  // Both panes with items get this one record, so buttons has to live until the loop is done.
  panebar_image_list images = describe(*buttons);
  for (int i = 0; i < pane_count; ++i) {
    // Zeroed so that a caption string that fails to load gives an empty text.
    char caption[256] = {};
    LoadStringA(bar_instance(), pane_captions[i], caption, sizeof caption);
    panebar_pane_info info{};
    info.mask = PANE_INFO_TYPE | PANE_INFO_TEXT | PANE_INFO_IMAGE | PANE_INFO_STATE | PANE_INFO_HEIGHT;
    info.type = pane_kinds[i];
    info.text = caption;
    info.image = 0;
    // A set flag, as read by on_create, gives state 0 and a cleared one state 2.
    info.state = pane_flags_[i] ? 0 : 2;
    info.expanded_height = pane_heights[i];
    const LPARAM pane =
        SendMessageA(side_bar_, PANEBAR_INSERT_PANE, 0, reinterpret_cast<LPARAM>(&info));
    // A pane that could not be inserted is skipped, and the others are still made.
    if (!pane) continue;
    if (i == trash_pane) {
      SendMessageA(side_bar_, PANEBAR_SET_PANE_WINDOW, static_cast<WPARAM>(pane),
                   reinterpret_cast<LPARAM>(trash_.window));
      SendMessageA(side_bar_, PANEBAR_SET_PANE_WINDOW_OPTION, static_cast<WPARAM>(pane), 1);
    } else {
      panebar_pane_data data{PANE_DATA_IMAGES, &images, 0};
      SendMessageA(side_bar_, PANEBAR_SET_PANE_DATA, static_cast<WPARAM>(pane),
                   reinterpret_cast<LPARAM>(&data));
    }
  }
}

// Fills the ads pane from its table and gives the other item pane only its first item;
// recreate_param_buttons runs last, once these fixed items are in place.
void pane_bar_wnd::create_items() {
  const LPARAM ads = pane_at(side_bar_, ads_pane);
  for (const item_row& row : ads_items) add_item(side_bar_, ads, row, bar_instance());
  add_item(side_bar_, pane_at(side_bar_, ac_pane), ac_first_item, bar_instance());
  recreate_param_buttons();
}
