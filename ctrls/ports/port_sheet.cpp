// port_sheet: the TCP and UDP pages of ChoosePort2 from in-memory copies
// of the page template, titled "TCP Ports" and "UDP Ports".
#include "ports/port_sheet.h"

#include <cstring>

#include "module/ctrls_module.h"
#include "res/resource_ids.h"

namespace {

// A writable copy of a dialog template of hb_ctrls; empty when missing.
std::vector<DWORD> template_copy(int id) {
  HINSTANCE instance = ctrls_instance();
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), RT_DIALOG);
  if (!found) return {};
  const DWORD size = SizeofResource(instance, found);
  const void* bytes = LockResource(LoadResource(instance, found));
  if (!bytes || size == 0) return {};
  std::vector<DWORD> copy((size + sizeof(DWORD) - 1) / sizeof(DWORD));
  std::memcpy(copy.data(), bytes, size);
  return copy;
}

}  // namespace

port_sheet::port_sheet() {
  udp_page.tcp = 0;
}

bool port_sheet::prepare(const char* text) {
  set_caption(text);
  header.dwFlags |= PSH_NOAPPLYNOW;
  header.hInstance = ctrls_instance();
  port_page* pages_in_order[2] = {&tcp_page, &udp_page};
  const UINT title_ids[2] = {IDS_TCP_PORTS, IDS_UDP_PORTS};
  for (int i = 0; i < 2; ++i) {
    templates_[i] = template_copy(IDD_PORT_PAGE);
    if (templates_[i].empty()) return false;
    titles_[i] = ctrls_text(title_ids[i]);
    add_page(*pages_in_order[i], reinterpret_cast<DLGTEMPLATE*>(templates_[i].data()));
    pages.back().dwFlags |= PSP_USETITLE;
    pages.back().pszTitle = titles_[i].c_str();
    pages.back().hInstance = ctrls_instance();
  }
  return true;
}
