// "Ad Trashcan": the dropped line, the proposed keyword and the choice between them.
#include "ad_string_dlg.h"

#include <utility>

#include "bannerguard_ids.h"

namespace {

// Counts the terminating zero, so the edit field takes 499 characters, as many as prepare_ad_drop
// leaves in a line.
constexpr int kTextLimit = 500;

}  // namespace

ad_string_dlg::ad_string_dlg(std::string keyword, std::string line)
    : dlg_impl(IDD_AD_TRASHCAN), keyword(std::move(keyword)), line(std::move(line)) {}

// Covers a dialog whose on_destroy never ran; otherwise the font is already gone and bold is null.
ad_string_dlg::~ad_string_dlg() {
  if (bold) DeleteObject(bold);
}

LRESULT ad_string_dlg::on_init_dialog() {
  dlg_impl::on_init_dialog();
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  // Windows can refuse SetForegroundWindow to a process in the background while this timeout runs.
  // The setting holds for the whole session, but the last argument 0 keeps it out of the user's
  // profile.
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
  SetForegroundWindow(window);
  LOGFONTA font{};
  // The answer is null when the dialog uses the system font, hence the stock font as the base for
  // the bold one.
  auto* dialog_font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  GetObjectA(dialog_font ? dialog_font : GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfWeight = FW_BOLD;
  bold = CreateFontIndirectA(&font);
  for (int id : {IDC_TRASH_LINE, IDC_TRASH_PROMPT})
    SendMessageA(GetDlgItem(window, id), WM_SETFONT, reinterpret_cast<WPARAM>(bold), TRUE);
  SendDlgItemMessageA(window, IDC_TRASH_PORTION_TEXT, EM_LIMITTEXT, kTextLimit - 1, 0);
  SetDlgItemTextA(window, IDC_TRASH_PORTION_TEXT, keyword.c_str());
  SetDlgItemTextA(window, IDC_TRASH_LINE, line.c_str());
  CheckRadioButton(window, IDC_TRASH_WHOLE, IDC_TRASH_PORTION, IDC_TRASH_WHOLE);
  update_portion();
  return TRUE;
}

void ad_string_dlg::update_portion() {
  EnableWindow(GetDlgItem(window, IDC_TRASH_PORTION_TEXT),
               IsDlgButtonChecked(window, IDC_TRASH_PORTION) == BST_CHECKED);
}

LRESULT ad_string_dlg::on_command(WPARAM wparam) {
  // Runs on every command, so a click on either radio button enables or disables the edit field at
  // once.
  update_portion();
  return dlg_impl::on_command(wparam);
}

void ad_string_dlg::on_ok() {
  // With the other button checked, keyword keeps the proposal given to the constructor.
  if (IsDlgButtonChecked(window, IDC_TRASH_PORTION) == BST_CHECKED) {
    char text[kTextLimit] = {};
    GetDlgItemTextA(window, IDC_TRASH_PORTION_TEXT, text, sizeof text);
    // An empty portion keeps the dialog open instead of returning an empty keyword.
    if (!text[0]) return;
    keyword = text;
  }
  end_dialog(IDOK);
}

LRESULT ad_string_dlg::on_destroy() {
  if (bold) {
    DeleteObject(bold);
    // Cleared so that the destructor does not delete the font a second time.
    bold = nullptr;
  }
  return dlg_impl::on_destroy();
}
