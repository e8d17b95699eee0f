// The About box with its version line, logo and build text, and the Customize View dialog.
#include "dialogs/view_dialogs.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/viewer_paths.h"
#include "frame/main_frame.h"
#include "frame/outside_parts.h"
#include "frame/viewer_strings.h"

namespace {

// Shows the About box and the Customize View dialog, both modal over the frame. The About box
// builds its version line from the program's version resource and can take its logo from a
// separate library; the font, bitmap and library it holds are released together in free_parts. The
// Customize dialog gets its check marks in shown before it runs, then reports each click to its
// parent by message at once, so closing it has nothing left to apply.
constexpr int kAboutTemplate = 103, kCustomizeTemplate = 141;
constexpr int kLogo = 1015, kVersion = 1018;
constexpr UINT kVersionString = 32804;
// Message of the first check box; the others follow in id order. Box 1012 is index 2 and sends
// WM_USER + 302.
constexpr UINT kFirstPartMessage = WM_USER + 300;

using about_bmp_fn = HBITMAP (*)();

// Puts text on the clipboard as CF_TEXT, which needs the terminating null, hence size + 1. It
// gives up quietly when the clipboard can't be opened.
void copy_to_clipboard(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  // The clipboard takes only movable memory.
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* bytes = GlobalLock(block)) {
      std::memcpy(bytes, text.c_str(), text.size() + 1);
      GlobalUnlock(block);
      // On success the system owns the block and it must not be freed here; on failure it is still
      // ours.
      if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    } else {
      GlobalFree(block);
    }
  }
  CloseClipboard();
}

}  // namespace

std::string program_file_version() {
  const char* path = program_path().c_str();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (!size) return {};
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(path, 0, size, data.data())) return {};
  // Will point into data, so the fields must be read while that buffer lives.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  return text;
}

about_dlg::about_dlg() : dlg_impl(kAboutTemplate) {}

about_dlg::~about_dlg() {
  free_parts();
}

// Runs from on_destroy and again from the destructor. Clearing the handles makes the second run do
// nothing, and the destructor still covers a dialog whose window was never destroyed through
// on_destroy.
void about_dlg::free_parts() {
  if (bold_) DeleteObject(bold_);
  if (logo_) DeleteObject(logo_);
  if (brandres_) FreeLibrary(brandres_);
  bold_ = nullptr, logo_ = nullptr, brandres_ = nullptr;
}

LRESULT about_dlg::on_init_dialog() {
  run_opening_steps();
  const std::string version = program_file_version();
  // The fixed number stands in when the program has no readable version resource.
  const std::string line = load_string(kVersionString, 512) + " " + (version.empty() ? "2.7" : version);
  SetDlgItemTextA(window, kVersion, line.c_str());
  HWND edit = GetDlgItem(window, kVersion);
  LOGFONTA font{};
  auto current = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0));
  if (current && GetObjectA(current, sizeof font, &font)) {
    font.lfWeight = FW_BOLD;
    bold_ = CreateFontIndirectA(&font);
    if (bold_) SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(bold_), FALSE);
  }
  brandres_ = LoadLibraryA("brandres.dll");
  // The library is optional: without it, or without its export, no image is set. It stays loaded
  // until free_parts, after the bitmap is deleted.
  if (brandres_) {
    auto get_logo = reinterpret_cast<about_bmp_fn>(reinterpret_cast<void*>(GetProcAddress(brandres_, "get_about_bmp")));
    if (get_logo) logo_ = get_logo();
    if (logo_)
      SendDlgItemMessageA(window, kLogo, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_));
  }
  return 1;
}

LRESULT about_dlg::on_destroy() {
  free_parts();
  return default_proc();
}

LRESULT about_dlg::on_lbutton_down(POINT* pt) {
  // The high bit of the key state means the key is down. The copy happens only with Ctrl held, and
  // every path still passes the click on to default_proc.
  if (!pt || !(GetKeyState(VK_CONTROL) & 0x8000)) return default_proc();
  // The click's x with y 0, taken from the version edit's client origin, inside the edit's window.
  HWND edit = GetDlgItem(window, kVersion);
  RECT box{};
  if (!edit || !GetWindowRect(edit, &box)) return default_proc();
  POINT at{pt->x, 0};
  ClientToScreen(edit, &at);
  if (PtInRect(&box, at)) copy_to_clipboard(window, "Log System Build " + program_file_version());
  return default_proc();
}

LRESULT about_dlg::on_help(HELPINFO* info) {
  return show_dialog_help(window, info);
}

customize_dlg::customize_dlg() : dlg_impl(kCustomizeTemplate) {}

LRESULT customize_dlg::on_init_dialog() {
  run_opening_steps();
  // shown must be filled before run_modal, since it is read only here. Index i belongs to control
  // 1010 + i, so shown[4] sets box 1014.
  for (int i = 0; i < check_count; ++i)
    CheckDlgButton(window, first_check + i, shown[i] ? BST_CHECKED : BST_UNCHECKED);
  return 1;
}

LRESULT customize_dlg::on_command(WPARAM wparam) {
  const int id = LOWORD(wparam);
  // Accepts ids 1010 to 1014; the rest, OK and Cancel included, goes to the base class.
  if (id >= first_check && id < first_check + check_count) {
    const LRESULT state = SendDlgItemMessageA(window, id, BM_GETCHECK, 0, 0);
    // At once: the frame shows the change while the dialog stays open.
    SendMessageA(GetParent(window), kFirstPartMessage + static_cast<UINT>(id - first_check),
                 static_cast<WPARAM>(state), 0);
    return 0;
  }
  return dlg_impl::on_command(wparam);
}

LRESULT customize_dlg::on_help(HELPINFO* info) {
  return show_dialog_help(window, info);
}

void show_about_dialog(main_frame& frame) {
  about_dlg dialog;
  dialog.run_modal(frame.window);
}

void show_customize_view_dialog(main_frame& frame) {
  customize_dlg dialog;
  // The order must match the boxes' ids and the messages derived from them. A bar that doesn't
  // exist counts as hidden.
  dialog.shown[0] = frame.splitter().is_left_pane_shown();
  dialog.shown[1] = frame.menu_bar_shown();
  dialog.shown[2] = frame.rebar() && IsWindowVisible(frame.rebar());
  dialog.shown[3] = frame.splitter().is_caption_shown();
  dialog.shown[4] = frame.status_bar() && IsWindowVisible(frame.status_bar());
  dialog.run_modal(frame.window);
}
