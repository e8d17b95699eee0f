// port_page: the port chooser's page, its list of known ports and the
// check of the typed text.
#include "ports/port_page.h"

#include <cstring>
#include <string>

#include "module/ctrls_exports.h"
#include "module/ctrls_module.h"
#include "res/resource_ids.h"
#include "ui/dlg_impl.h"

namespace {

// Lets the user type a port list or build it from known ports, and accepts it only when the
// tokenizer can parse it. The member ports carries the text: on_init_dialog puts it into the edit,
// edit changes read it back and on_apply checks it. The tokenizer is opened in on_init_dialog for
// the protocol in tcp, so tcp, ports and caption must be set before the page is shown. The same
// page serves as a dialog or in a sheet, and in_sheet decides what follows a good check.
constexpr int kMaxPortText = 1023;
constexpr int kMaxName = 255;
// Puts the caret at wparam once the sheet has shown the failing page.
constexpr UINT kPlaceCaret = WM_USER + 1027;

void place_caret(HWND page, int position) {
  HWND edit = GetDlgItem(page, IDC_PORT_EDIT);
  SetFocus(edit);
  // Equal start and end place the caret without selecting text.
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(position), position);
}

}  // namespace

void list_ctrl::insert_column(int index, const char* text, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<char*>(text);
  column.iSubItem = index;
  SendMessageA(window, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(&column));
}

void list_ctrl::insert_item(int index, const char* text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<char*>(text);
  SendMessageA(window, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// The row must already exist, since this message only changes text; insert_item comes first and
// fills column 0.
void list_ctrl::set_item_text(int index, int sub_item, const char* text) {
  LVITEMA item{};
  item.iSubItem = sub_item;
  item.pszText = const_cast<char*>(text);
  SendMessageA(window, LVM_SETITEMTEXTA, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(&item));
}

port_page::port_page(bool sheet_page)
    : page_impl(sheet_page ? IDD_PORT_PAGE : IDD_PORT_DIALOG), in_sheet(sheet_page ? 1 : 0) {}

port_page::~port_page() {
  CloseTokenizer(tokenizer);
}

LRESULT port_page::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && LOWORD(wparam) == IDC_PORT_EDIT && HIWORD(wparam) == EN_CHANGE)
    on_edit_change();
  if (message == kPlaceCaret) {
    place_caret(window, static_cast<int>(wparam));
    return 0;
  }
  return page_impl::process_message(message, wparam, lparam);
}

LRESULT port_page::on_init_dialog() {
  LRESULT result = page_impl::on_init_dialog();
  // If no tokenizer can be had, the page still opens, but its list stays empty and on_apply
  // rejects any text.
  tokenizer = OpenTokenizer(tcp ? ctrls_tokenizer::tcp_ports : ctrls_tokenizer::udp_ports, 0);
  if (!caption.empty()) SetWindowTextA(window, caption.c_str());
  list.attach(GetDlgItem(window, IDC_PORT_LIST), false);
  SendMessageA(list.window, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
               LVS_EX_FULLROWSELECT);
  RECT client{};
  GetClientRect(list.window, &client);
  list.insert_column(0, ctrls_text(IDS_COLUMN_NAME).c_str(), 100);
  list.insert_column(1, ctrls_text(IDS_COLUMN_PORT).c_str(), 100);
  // The last column takes what the two 100-pixel columns leave: a 450-pixel client area gives it
  // 250.
  list.insert_column(2, ctrls_text(IDS_COLUMN_DESCRIPTION).c_str(),
                     client.right - client.left - 200);
  const int count = tokenizer ? tokenizer->GetCount() : 0;
  for (int i = 0; i < count; ++i) {
    list.insert_item(i, tokenizer->GetName(i));
    list.set_item_text(i, 1, std::to_string(tokenizer->GetNumber(i)).c_str());
    list.set_item_text(i, 2, tokenizer->GetDescription(i));
  }
  exchange_text(false);
  return result;
}

LRESULT port_page::on_notify(int control_id, NMHDR* header) {
  if (!header) return page_impl::on_notify(control_id, header);
  if (header->code == NM_DBLCLK && control_id == IDC_PORT_LIST) {
    on_list_double_click();
    return 0;
  }
  // Sheet notifications carry control id 0, which sets them apart from those of the page's
  // controls.
  if (header->code == PSN_APPLY && control_id == 0) {
    on_apply();
    // A page whose text fails keeps the sheet open on it.
    const LRESULT answer = text_valid_ ? PSNRET_NOERROR : PSNRET_INVALID;
    // A dialog procedure's notification result is read from DWLP_MSGRESULT, so the sheet learns of
    // a failed check through this value.
    SetWindowLongPtrA(window, DWLP_MSGRESULT, answer);
    return answer;
  }
  return page_impl::on_notify(control_id, header);
}

LRESULT port_page::on_help(HELPINFO* info) {
  if (!info) return 0;
  // The fallback id goes into a copy, leaving the caller's structure unchanged. A context id of 0
  // is replaced by the control id, and if that is 0 too, no help is shown.
  HELPINFO request = *info;
  if (request.dwContextId == 0) request.dwContextId = static_cast<DWORD_PTR>(request.iCtrlId);
  if (request.dwContextId == 0) return 0;
  return show_dialog_help(window, &request);
}

// The edit is read afresh before the check. On failure the caret goes to the position the
// tokenizer reported; on success a sheet page only clears its modified mark, while the dialog ends
// with IDOK, which ChoosePort takes as acceptance.
void port_page::on_apply() {
  exchange_text(true);
  int error_pos = 0;
  text_valid_ = tokenizer && tokenizer->ParsePortsEx(ports.c_str(), false, false, &error_pos);
  if (!text_valid_) {
    place_caret(window, error_pos);
    // The sheet moves the focus to the page it shows after the apply.
    if (in_sheet) PostMessageA(window, kPlaceCaret, static_cast<WPARAM>(error_pos), 0);
    return;
  }
  if (in_sheet)
    set_modified(false);
  else
    end_dialog(IDOK);
}

void port_page::on_edit_change() {
  exchange_text(true);
}

void port_page::exchange_text(bool save) {
  HWND edit = GetDlgItem(window, IDC_PORT_EDIT);
  if (!save) {
    SetWindowTextA(edit, ports.c_str());
    return;
  }
  char text[kMaxPortText + 1] = {};
  // The size includes the terminator, so at most 1023 characters reach ports.
  GetWindowTextA(edit, text, sizeof text);
  ports = text;
}

void port_page::on_list_double_click() {
  exchange_text(true);
  POINT at{};
  GetCursorPos(&at);
  // The hit test expects coordinates relative to the list, not the screen.
  ScreenToClient(list.window, &at);
  LVHITTESTINFO hit{};
  hit.pt = at;
  const int row =
      static_cast<int>(SendMessageA(list.window, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // A double click below the last row hits no item and gives -1.
  if (row < 0) return;
  char name[kMaxName + 1] = {};
  LVITEMA item{};
  item.iSubItem = 0;
  item.pszText = name;
  item.cchTextMax = sizeof name;
  SendMessageA(list.window, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(&item));

  std::string text = ports;
  // Trailing blanks are skipped to see whether a comma already ends the text. With the name
  // "http", "80" becomes "80, http", "80," gains only the blank, and "80, " gets the name straight
  // away.
  const size_t last = text.find_last_not_of(" \t");
  if (last == std::string::npos) {
    text = name;  // an empty or all-blank text becomes the name alone
  } else {
    if (text[last] != ',')
      text += ", ";
    else if (last + 1 == text.size())
      text += ' ';
    text += name;
  }
  // The joined text is tried before it is stored; if the tokenizer refuses it, both ports and the
  // edit keep what the user had.
  if (!tokenizer || !tokenizer->ParsePorts(text.c_str(), false, true)) return;
  ports = text;
  exchange_text(false);
}
