// The main frame's window: creation of bars and panes, layout, parts shown and hidden, focus,
// timer, teardown.
#include <cstring>

#include "favorites/favorites_commands.h"
#include "favorites/favorites_ctrl.h"
#include "frame/frame_command_table.h"
#include "frame/main_frame.h"
#include "frame/viewer_strings.h"
#include "res/resource_ids.h"

// Builds the frame window, lays out its bars and panes, and takes it down again. on_create makes
// the bars and panes, loads the plug-ins into the tree, restores the saved state and last applies
// the command line. From then on the timer opens delayed views, the show messages set the shown
// flags that layout reads, and pre_translate offers each key to the frame and its parts in turn.
// on_destroy saves the state and frees things in dependency order, and the base version here then
// ends the message loop.
LRESULT frame_impl::on_destroy() {
  PostQuitMessage(0);
  return default_proc();
}

main_frame::main_frame() : commands_(std::make_unique<frame_command_table>(*this)) {}

command_site* main_frame::commands() const {
  return commands_.get();
}

// Destroying the window in the body, while the object is still a main_frame, lets its own
// on_destroy run with the members intact.
main_frame::~main_frame() {
  // The windows go before the plug-ins whose code their views run.
  if (window && IsWindow(window)) DestroyWindow(window);
  plugins_.clear();
}

// WM_NOTIFY and WM_WININICHANGE are taken only for tooltip texts and for "WindowMetrics"; what no
// case returns for goes on to frame_impl.
LRESULT main_frame::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case frame_message::show_tree:
    case frame_message::show_menu_bar:
    case frame_message::show_toolbar:
    case frame_message::show_description:
    case frame_message::show_status_bar: return on_show_part(message, wparam);
    case frame_message::hand_over: return on_hand_over(wparam, lparam);
    case frame_message::deferred_menu: return on_deferred_menu(wparam, lparam);
    case WM_MENUSELECT: return on_menu_select(wparam, lparam);
    case WM_NOTIFY:
      if (lparam && reinterpret_cast<NMHDR*>(lparam)->code == static_cast<UINT>(TTN_GETDISPINFOA))
        return on_frame_notify(wparam, reinterpret_cast<NMHDR*>(lparam));
      break;
    case WM_WININICHANGE:
      if (lparam && _stricmp(reinterpret_cast<const char*>(lparam), "WindowMetrics") == 0)
        return on_setting_change(lparam);
      break;
    default: break;
  }
  return frame_impl::process_message(message, wparam, lparam);
}

LRESULT main_frame::on_show_part(UINT message, WPARAM wparam) {
  // Only 1 shows the part; any other value hides it.
  const bool show = wparam == 1;
  switch (message) {
    case frame_message::show_tree: splitter_.show_left_pane(show); break;
    case frame_message::show_menu_bar: show_menu_bar(show); break;
    case frame_message::show_toolbar: show_toolbar(show); break;
    case frame_message::show_description: splitter_.show_caption(show); break;
    default: show_status_bar(show); break;
  }
  return 1;
}

LRESULT main_frame::on_setting_change(LPARAM lparam) {
  for (HWND tree : {tree_.window, favorites_})
    if (tree) SendMessageA(tree, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_WINDOW)));
  auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (HWND part : {tree_.window, favorites_, tab_.window, description_.window})
    if (part) SendMessageA(part, WM_SETFONT, font, TRUE);
  if (view_window_ && IsWindow(view_window_))
    SendMessageA(view_window_, WM_WININICHANGE, 0, lparam);
  return 1;
}

// A top-level popup gets its position plus 100 as item data: the first has 100, the third 102.
// Items without a popup get no tag but still count in the position. The caller takes over the
// menu.
HMENU main_frame::load_tagged_menu() const {
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAIN));
  if (!menu) return nullptr;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (!GetSubMenu(menu, i)) continue;
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    info.dwItemData = static_cast<ULONG_PTR>(i + 100);
    SetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
  }
  return menu;
}

// on_create goes on after a false result, which is why it and layout test window handles before
// using them.
bool main_frame::create_bars() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  base_menu_ = load_tagged_menu();
  accelerators_ = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_MAIN));
  default_icon_ =
      static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_NODE), IMAGE_ICON, 16, 16, 0));
  image_list_ = ImageList_Create(16, 16, ILC_MASK, 1, 1);
  node_icons_ = alpha_image_list::create(16, 16, 10, 1);
  if (default_icon_) default_icon_index_ = add_icon(*node_icons_, default_icon_);
  SetMenu(window, base_menu_);
  // Tips show a status text whole where its part cuts it.
  status_bar_ = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | SBARS_TOOLTIPS, "", window,
                                    frame_ids::status_bar);
  if (!status_bar_) return false;
  update_status_bar();
  RECT none{0, 0, 0, 0};
  if (!rebar_.create_ex(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_AUTOSIZE |
                            RBS_VARHEIGHT | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_TOP,
                        none, nullptr, window, nullptr, REBARCLASSNAMEA, WS_EX_TOOLWINDOW))
    return false;
  if (!toolbar_.create(rebar_.window)) return false;
  RECT toolbar_rect{};
  GetWindowRect(toolbar_.window, &toolbar_rect);
  REBARBANDINFOA band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE;
  band.fStyle = RBBS_CHILDEDGE;
  band.hwndChild = toolbar_.window;
  // Leaves 8 pixels beyond the toolbar's own height: a toolbar 22 high gives a band of at least
  // 30.
  band.cyMinChild = static_cast<UINT>(toolbar_rect.bottom - toolbar_rect.top + 8);
  band.cx = 500;
  SendMessageA(rebar_.window, RB_INSERTBANDA, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(&band));
  rebar_.set_band_child(toolbar_.window);
  return true;
}

// Parents are created before their children: the frame holds the splitter, the splitter holds the
// tab control, description and data view, and the tab control holds both trees.
bool main_frame::create_panes() {
  RECT none{0, 0, 0, 0};
  if (!splitter_.create_ex(0x56000400, none, nullptr, window,
                           reinterpret_cast<HMENU>(frame_ids::splitter), nullptr,
                           WS_EX_CONTROLPARENT))
    return false;
  if (!tab_.create_ex(0x56000400, none, nullptr, splitter_.window,
                      reinterpret_cast<HMENU>(frame_ids::tab), WC_TABCONTROLA, WS_EX_CONTROLPARENT))
    return false;
  if (!tree_.create(0x5001002F, none, nullptr, tab_.window,
                    reinterpret_cast<HMENU>(frame_ids::console_tree), WC_TREEVIEWA))
    return false;
  favorites_ = CreateWindowExA(0, WC_TREEVIEWA, nullptr, 0x40011828, 0, 0, 0, 0, tab_.window,
                               reinterpret_cast<HMENU>(frame_ids::favorites_tree),
                               GetModuleHandleA(nullptr), nullptr);
  if (!favorites_) return false;
  attach_favorites();
  if (!description_.create(0x5000000C, none, nullptr, splitter_.window,
                           reinterpret_cast<HMENU>(frame_ids::description), "STATIC"))
    return false;
  if (!data_view_.create_ex(0x56000000, none, nullptr, splitter_.window,
                            reinterpret_cast<HMENU>(frame_ids::data_view), nullptr,
                            WS_EX_CONTROLPARENT))
    return false;
  tab_.add_page(tree_.window, load_string(IDS_TAB_TREE, 256).c_str(), 0);
  tab_.add_page(favorites_, load_string(IDS_TAB_FAVORITES, 256).c_str(), 1);
  SendMessageA(tree_.window, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(image_list_));
  tree_.set_images(node_icons_.get());
  splitter_.set_left_pane(tab_.window);
  splitter_.set_view(data_view_.window);
  splitter_.set_caption(description_.window);
  tab_.set_notify_target(this);
  tree_.set_owner(this);
  data_view_.set_frame(this);
  tab_.layout();
  return true;
}

LRESULT main_frame::on_create(CREATESTRUCTA* cs) {
  LRESULT result = frame_impl::on_create(cs);
  create_bars();
  create_panes();
  load_plugins();
  insert_plugin_roots();
  if (tree_.window) sort_subtree(tree_.window, first_root());
  timer_ = SetTimer(window, frame_timer_id, 100, nullptr);
  // The panes take the frame's size before the saved splitter width is
  // checked against it.
  layout();
  const std::string key = parse_entry(command_line_);
  // The last active item is restored only when the command line names no entry; otherwise
  // apply_command_line chooses the item at the end, when the tree and the saved layout are ready.
  restore_state(key.empty());
  apply_saved_layout();
  if (toolbar_.window) {
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STATE;
    // The button is pressed or not to match the left pane, so this must follow apply_saved_layout.
    info.fsState =
        static_cast<BYTE>(TBSTATE_ENABLED | (splitter_.is_left_pane_shown() ? TBSTATE_CHECKED : 0));
    SendMessageA(toolbar_.window, TB_SETBUTTONINFOA, ID_SHOW_CONSOLE,
                 reinterpret_cast<LPARAM>(&info));
  }
  if (tree_.window) SetFocus(tree_.window);
  if (!key.empty()) apply_command_line(command_line_);
  return result;
}

// Switches only the parts that differ from the saved state, through the handler of the show
// messages; the bools arrive there as 1 or 0.
void main_frame::apply_saved_layout() {
  if (state_.tree_shown != splitter_.is_left_pane_shown())
    on_show_part(frame_message::show_tree, state_.tree_shown);
  if (state_.toolbar_shown != toolbar_shown_)
    on_show_part(frame_message::show_toolbar, state_.toolbar_shown);
  if (state_.description_shown != splitter_.is_caption_shown())
    on_show_part(frame_message::show_description, state_.description_shown);
  if (state_.status_shown != status_bar_shown_)
    on_show_part(frame_message::show_status_bar, state_.status_shown);
}

// In an 800 by 600 client area with a rebar 30 high and a status bar 20 high, the splitter gets y
// 30 and height 550, the status bar y 580. A hidden bar counts as 0, so the splitter takes its
// room.
void main_frame::layout() {
  RECT client{};
  GetClientRect(window, &client);
  const int w = client.right, h = client.bottom;
  if (splitter_.window) {
    int rebar_height = 0, status_height = 0;
    if (toolbar_shown_ && rebar_.window) {
      RECT r{};
      GetWindowRect(rebar_.window, &r);
      rebar_height = r.bottom - r.top;
      MoveWindow(rebar_.window, 0, 0, w, rebar_height, TRUE);
    }
    if (status_bar_shown_ && status_bar_) {
      RECT r{};
      GetWindowRect(status_bar_, &r);
      status_height = r.bottom - r.top;
    }
    MoveWindow(splitter_.window, 0, rebar_height, w, h - rebar_height - status_height, TRUE);
    if (status_bar_shown_ && status_bar_)
      MoveWindow(status_bar_, 0, h - status_height, w, status_height, TRUE);
  }
  if (status_bar_shown_ && status_bar_) {
    // These are right edges: a width of 800 gives 420, 650 and 800, so the last two parts keep 230
    // and 150 pixels and the first takes the rest.
    int parts[3] = {w - 380, w - 150, w};
    SendMessageA(status_bar_, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
  }
}

LRESULT main_frame::on_size(int width, int height, UINT type) {
  layout();
  return 0;
}

void main_frame::show_menu_bar(bool show) {
  menu_bar_shown_ = show;
  // An open view's merged menu goes before the base menu. Null takes the bar off the window but
  // destroys neither menu.
  if (window) set_frame_menu(show ? (merged_menu_ ? merged_menu_ : base_menu_) : nullptr);
}

void main_frame::set_frame_menu(HMENU menu) {
  SetMenu(window, menu);
  // The bar shows a view's merged menu at once, not at the frame's next
  // repaint: until then its titles would answer clicks under other names.
  DrawMenuBar(window);
}

void main_frame::show_toolbar(bool show) {
  toolbar_shown_ = show;
  if (!window) return;
  if (rebar_.window) ShowWindow(rebar_.window, show ? SW_SHOW : SW_HIDE);
  layout();
}

void main_frame::show_status_bar(bool show) {
  status_bar_shown_ = show;
  if (!window) return;
  if (status_bar_) ShowWindow(status_bar_, show ? SW_SHOW : SW_HIDE);
  layout();
}

LRESULT main_frame::on_timer(UINT_PTR id) {
  if (id != frame_timer_id) return default_proc();
  update_toolbar_states();
  // Each new selection restarts the delay, so moving quickly through the tree opens only the item
  // it stops on. The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
  // 0x200 is 768 ms, which is over 500.
  if (last_change_ && pending_item_ && GetTickCount() - last_change_ > open_delay_ms) open_view();
  return 0;
}

// Climbs from the focused window to the pane that holds it, as from the console tree to the tab
// control. Focus outside both panes leaves the last one remembered for on_set_focus to give back.
LRESULT main_frame::on_child_focus(HWND focused) {
  for (HWND w = focused; w; w = GetParent(w)) {
    if (w == tab_.window) {
      focus_pane_ = tab_.window;
      break;
    }
    if (w == data_view_.window) {
      focus_pane_ = data_view_.window;
      break;
    }
  }
  return 1;
}

LRESULT main_frame::on_set_focus(HWND) {
  HWND pane = focus_pane_ ? focus_pane_ : tab_.window;
  if (pane) SetFocus(pane);
  return 1;
}

// The reference is taken for the receiver of the pointer, who has to release it.
LRESULT main_frame::on_message_1803() {
  com_unknown::add_ref();
  return reinterpret_cast<LRESULT>(static_cast<IUnknown*>(get_self()));
}

// The order matters. The timer stops first so that no delayed open starts during teardown; the
// state is saved while the tree and the open view still exist; the view closes before the plug-ins
// whose code it runs are unloaded. The base class comes last and ends the message loop.
LRESULT main_frame::on_destroy() {
  if (timer_) KillTimer(window, frame_timer_id);
  timer_ = 0;
  save_state();
  close_view();
  unload_plugins();
  free_resources();
  if (context_menu_) DestroyMenu(context_menu_);
  context_menu_ = nullptr;
  return frame_impl::on_destroy();
}

void main_frame::free_resources() {
  // Windows destroys a menu still set on a window together with that window, so it is taken off
  // before the frame destroys its menus itself.
  if (GetMenu(window)) SetMenu(window, nullptr);
  for (HMENU* menu : {&base_menu_, &merged_menu_}) {
    if (*menu) DestroyMenu(*menu);
    *menu = nullptr;
  }
  for (HICON* icon : {&default_icon_, &status_icon_}) {
    if (*icon) DestroyIcon(*icon);
    *icon = nullptr;
  }
  node_icons_.reset();
  tree_.set_images(nullptr);
  if (image_list_) ImageList_Destroy(image_list_);
  image_list_ = nullptr;
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  accelerators_ = nullptr;
}

// True means the message was used up here. The order decides who wins a key: the frame's
// accelerators, the open view, the tab control, and last the dialog handling, which takes keys
// such as Tab.
bool main_frame::pre_translate(MSG* msg) {
  // Keys typed into a label being edited must reach the edit control before any accelerator can
  // take them.
  if (tree_.is_editing() || favorites_is_editing(*this)) return false;
  // Shift+F1 is swallowed; the high bit from GetKeyState means that Shift is down.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && (GetKeyState(VK_SHIFT) & 0x8000))
    return true;
  if (accelerators_ && TranslateAcceleratorA(window, accelerators_, msg)) return true;
  if (msg_listener* listener = view_listener(); listener && listener->translate(msg)) return true;
  if (tab_.window && tab_.filter_key(msg)) return true;
  return splitter_.window && IsDialogMessageA(splitter_.window, msg);
}
