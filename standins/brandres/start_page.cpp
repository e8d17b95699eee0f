// The start page renderer: links of the log tree's child nodes and of the
// database repair; a click posts the link's command to the notify window.
#include "start_page.h"

#include <cstring>

#include "call_log.h"
#include "start_page_look.h"

namespace hb::host {
namespace {

// Takes over a view window by replacing its window procedure and draws a list of links there. A
// window property leads from the view back to its page, so view_proc can route painting, clicks
// and the cursor to it. Drawing, hit testing and get_link_rect share link_rect(), which keeps the
// clickable areas where the links are drawn. Links are numbered with the menu's items first and
// the repair link last.
constexpr char kRendererProp[] = "brandres.start_page";
constexpr char kRepairText[] = "Repair log database";
constexpr int kMaxMenuText = 256;

}  // namespace

BOOL start_page::attach(HWND view) {
  log_call("brandres.log", view ? "attach" : "attach null");
  if (!view || !IsWindow(view)) return FALSE;
  // Lets go of the earlier view first. Attaching the same view twice would otherwise save
  // view_proc as the view's own procedure, and it would call itself without end.
  detach();
  view_ = view;
  // Set before the procedure is replaced, because view_proc finds its page through this property.
  SetPropA(view, kRendererProp, this);
  view_own_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&start_page::view_proc)));
  InvalidateRect(view, nullptr, TRUE);
  return TRUE;
}

BOOL start_page::set_property(int id, const void* data, int size) {
  // Only the repair command is accepted, and its size must match exactly since that many bytes are
  // copied.
  if (id != render_property::repair_command || !data ||
      size != static_cast<int>(sizeof repair_command_)) {
    log_callf("brandres.log", "set_property %d %d refused", id, size);
    return FALSE;
  }
  std::memcpy(&repair_command_, data, sizeof repair_command_);
  has_repair_command_ = true;
  log_callf("brandres.log", "set_property %d %d %u", id, size, repair_command_);
  return TRUE;
}

// The caller destroys the menu when this returns: the items are copied.
BOOL start_page::set_menu(HMENU menu) {
  // The new menu replaces the old links. A null menu counts as -1: only the repair link remains
  // and the answer is FALSE.
  menu_links_.clear();
  int count = menu ? GetMenuItemCount(menu) : -1;
  for (int i = 0; i < count; ++i) {
    char text[kMaxMenuText] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    menu_links_.push_back({text, GetMenuItemID(menu, i)});
  }
  log_callf("brandres.log", "set_menu %d", count);
  if (view_) InvalidateRect(view_, nullptr, TRUE);
  return count >= 0;
}

void start_page::set_notify_window(HWND window) {
  log_call("brandres.log", window ? "set_notify_window" : "set_notify_window null");
  notify_ = window;
}

BOOL start_page::get_link_rect(int index, RECT* out) {
  log_callf("brandres.log", "get_link_rect %d", index);
  if (!out || index < 0 || index >= link_count()) return FALSE;
  *out = link_rect(index);
  return TRUE;
}

void start_page::destroy() {
  log_call("brandres.log", "destroy");
  detach();
  // The page must come from new, and nobody may use it after this call.
  delete this;
}

const std::string& start_page::link_text(int index) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string repair = kRepairText;
  return index < static_cast<int>(menu_links_.size()) ? menu_links_[static_cast<size_t>(index)].text
                                                      : repair;
}

RECT start_page::link_rect(int index) const {
  return page_link_rect(index, static_cast<int>(menu_links_.size()), link_text(index));
}

int start_page::link_at(POINT at) const {
  // The first link containing the point wins; -1 means none does.
  for (int i = 0; i < link_count(); ++i) {
    RECT r = link_rect(i);
    if (PtInRect(&r, at)) return i;
  }
  return -1;
}

void start_page::paint(HWND view) const {
  std::vector<std::string> links;
  for (int i = 0; i < link_count(); ++i) links.push_back(link_text(i));
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(view, &ps);
  RECT client{};
  GetClientRect(view, &client);
  paint_page(dc, client, kind_ == render_kind::root, links, static_cast<int>(menu_links_.size()));
  EndPaint(view, &ps);
}

void start_page::click(POINT at) {
  int index = link_at(at);
  if (index < 0) return;
  // With 3 menu links, indexes 0 to 2 are theirs and 3 is the repair link, which stays without
  // effect until its command has been set.
  bool repair = index == static_cast<int>(menu_links_.size());
  if (repair && !has_repair_command_) return;
  UINT command = repair ? repair_command_ : menu_links_[static_cast<size_t>(index)].command;
  log_callf("brandres.log", "post %u", command);
  // Posted, not sent, so the click returns before the command is handled. MAKEWPARAM keeps the low
  // 16 bits of the command, and the zero high word is that of a menu command.
  if (notify_) PostMessageA(notify_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// Gives the view its own procedure back, when nobody took it over since.
void start_page::detach() {
  if (!view_) return;
  if (IsWindow(view_)) {
    // If another procedure was installed on top, restoring ours would cut it out, so the chain is
    // left alone. A view_proc still reached that way finds no property and uses DefWindowProcA.
    auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(view_, GWLP_WNDPROC));
    if (current == &start_page::view_proc)
      SetWindowLongPtrA(view_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(view_own_proc_));
    RemovePropA(view_, kRendererProp);
    InvalidateRect(view_, nullptr, TRUE);
  }
  view_ = nullptr;
  view_own_proc_ = nullptr;
}

LRESULT CALLBACK start_page::view_proc(HWND view, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* page = static_cast<start_page*>(GetPropA(view, kRendererProp));
  if (!page) return DefWindowProcA(view, msg, wparam, lparam);
  // Read before the switch: detach() under WM_NCDESTROY clears the member, yet the call at the end
  // still needs it.
  WNDPROC own = page->view_own_proc_;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // the page paints its whole area
    case WM_PAINT:
      page->paint(view);
      return 0;
    case WM_LBUTTONUP:
      // The casts keep the sign, so a low word of 0xFFFF becomes -1 and not 65535.
      page->click(POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
      return 0;
    case WM_SETCURSOR: {
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(view, &at);
      // Outside the client area or off a link, the view's own procedure chooses the cursor.
      if (LOWORD(lparam) == HTCLIENT && page->link_at(at) >= 0) {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    }
    // The last message a window gets: the page lets go here so it keeps no handle to a destroyed
    // view, then the view's own procedure still sees the message.
    case WM_NCDESTROY:
      page->detach();
      break;
  }
  return CallWindowProcA(own, view, msg, wparam, lparam);
}

}  // namespace hb::host
