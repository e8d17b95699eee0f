// hb_cmn's entry and exports: tokenizers and dialogs, each call written to
// "hb_cmn.log" in the machine root.
#include <windows.h>
#include <commctrl.h>

#include "call_log.h"
#include "dialog_impl.h"
#include "dialogs.h"
#include "interfaces/hb_cmn.h"
#include "tokenizer.h"

using namespace hb::host;

// Prepares the module on load and wraps each factory in an exported function that logs the call
// before making the object. The instance stored here is the one run_dialog takes the templates
// from, and the list view class must be registered before the column dialog can be created.
HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    set_hb_cmn_instance(instance);
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
  }
  return TRUE;
}

// Kinds 1 to 3; other kinds have no tokenizer.
HB_EXPORT cmn_tokenizer* create_tokenizer(int kind, int flag) {
  log_callf("hb_cmn.log", "create_tokenizer %d %d", kind, flag);
  // Relies on the tokenizer_kind values being consecutive; flag is logged but has no influence on
  // the result.
  if (kind < tokenizer_kind::tcp_ports || kind > tokenizer_kind::ip_protocols) return nullptr;
  return new tokenizer_impl(kind);
}

HB_EXPORT cmn_icmp_tokenizer* create_tokenizer_icmp() {
  log_call("hb_cmn.log", "create_tokenizer_icmp");
  return create_icmp_tokenizer();
}

HB_EXPORT cmn_address_dialog* create_address_dlg() {
  log_call("hb_cmn.log", "create_address_dlg");
  return create_address_dialog();
}

HB_EXPORT cmn_port_dialog* create_port_dlg() {
  log_call("hb_cmn.log", "create_port_dlg");
  return create_port_dialog();
}

HB_EXPORT cmn_protocol_dialog* create_proto_dlg() {
  log_call("hb_cmn.log", "create_proto_dlg");
  return create_protocol_dialog();
}

// The argument is only logged. The new dialog starts with one reference, which the caller gives up
// with release.
HB_EXPORT cmn_column_dialog* create_column_dlg(int reserved) {
  log_callf("hb_cmn.log", "create_column_dlg %d", reserved);
  return create_column_dialog();
}
