// property_sheet_impl: the sheet's run, its callback and its centring.
#include "plugin_fw/sheets/property_sheet_impl.h"

#include <algorithm>
#include <atomic>

#include "base/module.h"
#include "plugin_fw/sheets/page_impl.h"
#include "plugin_fw/sheets/page_template_size.h"

namespace {

// The sheet being created, until its callback first sees the window.
std::atomic<property_sheet_impl*> g_sheet_being_created{nullptr};

}  // namespace

property_sheet_impl::property_sheet_impl() {
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE;
}

void property_sheet_impl::add_page(page_impl& page, HINSTANCE instance) {
  PROPSHEETPAGEA record{};
  record.dwSize = sizeof record;
  record.hInstance = instance;
  record.pszTemplate = MAKEINTRESOURCEA(page.template_id);
  record.pfnDlgProc = page_dialog_proc;
  record.lParam = reinterpret_cast<LPARAM>(&page);
  pages.push_back(record);
}

void property_sheet_impl::add_page(page_impl& page, DLGTEMPLATE* in_memory) {
  add_page(page, static_cast<HINSTANCE>(nullptr));
  pages.back().dwFlags |= PSP_DLGINDIRECT;
  pages.back().pResource = in_memory;
}

void property_sheet_impl::set_caption(const char* text) {
  caption = text ? text : "";
}

int CALLBACK property_sheet_impl::sheet_callback(HWND hwnd, UINT, LPARAM) {
  if (!hwnd) return 0;
  if (property_sheet_impl* sheet = g_sheet_being_created.exchange(nullptr))
    sheet->attach(hwnd, false);
  return 0;
}

int property_sheet_impl::run(HWND parent) {
  centred = false;
  header.dwFlags |= PSH_USECALLBACK | PSH_PROPSHEETPAGE;
  header.pfnCallback = sheet_callback;
  header.hwndParent = parent;
  header.nPages = static_cast<UINT>(pages.size());
  header.ppsp = pages.data();
  header.pszCaption = caption.c_str();
  if (!header.hInstance && get_module()) header.hInstance = get_module()->resource_instance;
  if (header.dwFlags & PSH_PROPSHEETPAGE) even_page_template_sizes(pages.data(), header.nPages);
  g_sheet_being_created = this;
  int result = static_cast<int>(PropertySheetA(&header));
  // A sheet that never showed its window is forgotten too.
  property_sheet_impl* expected = this;
  g_sheet_being_created.compare_exchange_strong(expected, nullptr);
  return result;
}

LRESULT property_sheet_impl::on_reflected_notify(NMHDR* header_in, int*) {
  if (header_in && header_in->code == PSN_SETACTIVE && !centred) {
    centred = true;
    centre_over_parent();
  }
  return 0;
}

void property_sheet_impl::centre_over_parent() {
  RECT sheet{}, area{};
  GetWindowRect(window, &sheet);
  HWND parent = GetParent(window);
  // A parent whose place cannot be read counts as none.
  if (!parent || !GetWindowRect(parent, &area)) GetWindowRect(GetDesktopWindow(), &area);
  int width = sheet.right - sheet.left, height = sheet.bottom - sheet.top;
  int x = (area.left + area.right) / 2 - width / 2;
  int y = (area.top + area.bottom) / 2 - height / 2;
  // Over a parent near the screen's edge the whole frame, caption included,
  // still lies on the work area; a sheet larger than the area keeps its
  // top-left corner on it.
  RECT work{};
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
    x = std::max<int>(work.left, std::min<int>(x, work.right - width));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));
  }
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
