// F1 in the system's dialogs: a text pop-up from the module's compiled help.
#include <cstdio>
#include <string>

#include "base/module.h"
#include "base/module_path.h"
#include "base/trace_log.h"
#include "ui/dlg_impl.h"
#include "win/dialog.h"

namespace {

constexpr UINT kDisplayTextPopup = 14;  // HH_DISPLAY_TEXT_POPUP

// The text pop-up record of HTML Help.
struct hh_popup {
  int cbStruct;
  HINSTANCE hinst;
  UINT idString;
  LPCSTR pszText;
  POINT pt;
  COLORREF clrForeground;
  COLORREF clrBackground;
  RECT rcMargins;
  LPCSTR pszFont;
};

using html_help_fn = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

html_help_fn html_help() {
  static html_help_fn fn = nullptr;  // looked up once, then remembered
  if (!fn) {
    if (HMODULE library = LoadLibraryA("hhctrl.ocx"))
      fn = reinterpret_cast<html_help_fn>(reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpA")));
  }
  return fn;
}

// The executable's folder ("\help" below it when that exists), then the
// module's own file name with the extension ".chm".
std::string help_file_path() {
  std::string folder = module_folder(nullptr);
  if (!folder.empty()) folder.pop_back();  // without its separator
  std::string help = folder + "\\help";
  DWORD attributes = GetFileAttributesA(help.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) folder = help;
  char self[MAX_PATH];
  module* m = get_module();
  get_module_path(m ? m->window_instance : nullptr, self, sizeof self);
  const char* name = file_name_of(self);
  return folder + "\\" + std::string(name, extension_of(name)) + ".chm";
}

std::string gui_font_text() {
  LOGFONTA font = {};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  HDC screen = GetDC(nullptr);
  int points = -MulDiv(font.lfHeight, 72, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  char text[LF_FACESIZE + 32];
  std::snprintf(text, sizeof text, "%s, %d, %d", font.lfFaceName, points, font.lfCharSet);
  return text;
}

}  // namespace

LRESULT show_dialog_help(HWND dialog, const HELPINFO* info) {
  if (!info) return 0;
  std::string path = help_file_path();
  if (info->dwContextId == 0) return 0;
  path += "::/Cshelp.txt";

  const std::string font = gui_font_text();
  hh_popup popup = {};
  popup.cbStruct = sizeof popup;
  popup.idString = static_cast<UINT>(info->dwContextId);
  popup.pszText = path.c_str();
  popup.pt = info->MousePos;
  popup.clrForeground = static_cast<COLORREF>(-1);
  popup.clrBackground = static_cast<COLORREF>(-1);
  popup.rcMargins = RECT{-1, -1, -1, -1};
  popup.pszFont = font.c_str();

  if (trace_log::flags() & trace_log::flag_help_ids) {
    char text[MAX_PATH + 64];
    std::snprintf(text, sizeof text, "ID=%08X (%d), File:%s", static_cast<unsigned>(info->dwContextId),
                  static_cast<int>(info->dwContextId), path.c_str());
    MessageBoxA(dialog, text, nullptr, MB_OK);
    return 1;
  }
  html_help_fn fn = html_help();
  if (!fn) {
    MessageBoxA(dialog, "Can't load library or get proc address", nullptr, MB_OK);
    MessageBoxA(dialog, "Can't display help", nullptr, MB_OK);
    return 0;
  }
  if (fn(dialog, path.c_str(), kDisplayTextPopup, reinterpret_cast<DWORD_PTR>(&popup))) return 1;
  MessageBoxA(dialog, "Can't display help", nullptr, MB_OK);
  return 0;
}
