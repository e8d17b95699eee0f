// The protocol dialog: the caller's protocol numbers shown with their names,
// and on OK a list of the dialog's own with the numbers typed, in order.
#include <cstdint>
#include <string>
#include <vector>

#include "dialog_impl.h"
#include "dialogs.h"
#include "interfaces/hb_cmn_ids.h"
#include "port_list.h"
#include "token_table.h"

namespace hb::host {
namespace {

constexpr uint32_t kLastProtocol = 255;

class protocol_dialog final : public dialog_impl<cmn_protocol_dialog> {
 public:
  protocol_dialog()
      : dialog_impl("proto_dlg", IDD_HB_CMN_PROTOCOLS),
        names_(token_table::for_kind(tokenizer_kind::ip_protocols)) {}
  ~protocol_dialog() override {
    if (input_) input_->release();
    if (result_) result_->release();
  }

  void set_input(reference_counter_impl* protocols) override {
    if (protocols) protocols->add_ref();
    if (input_) input_->release();
    input_ = protocols;
    log_callf("hb_cmn.log", "%s set_input %d", name_,
              list() ? static_cast<int>(list()->count) : -1);
  }

  _cloneable_list_t<uint16_t>* result() override {
    log_callf("hb_cmn.log", "%s result %d", name_, result_ ? static_cast<int>(result_->count) : -1);
    return result_;
  }

 private:
  // The caller's list is a _cloneable_list_t of 16-bit numbers passed by its
  // counted base.
  _cloneable_list_t<uint16_t>* list() const {
    return static_cast<_cloneable_list_t<uint16_t>*>(input_);
  }

  void on_init(HWND dialog) override {
    std::string text;
    if (list())
      for (auto* n = list()->first; n; n = n->next) {
        if (!text.empty()) text += ", ";
        const std::string* name = names_.name_of(n->data);
        text += name ? *name : std::to_string(n->data);
      }
    SetDlgItemTextA(dialog, IDC_HB_CMN_PROTOCOLS, text.c_str());
  }

  // Numbers or names, one protocol an item: ranges and numbers above 255
  // are refused. An empty text chooses no protocol.
  bool on_ok(HWND dialog) override {
    HWND edit = GetDlgItem(dialog, IDC_HB_CMN_PROTOCOLS);
    std::string text = text_of(edit);
    std::vector<uint16_t> chosen;
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
      auto ranges = parse_port_list(text, names_);
      if (!ranges) return refuse(edit, text);
      for (uint32_t range : *ranges) {
        if (port_range_first(range) != port_range_last(range) ||
            port_range_first(range) > kLastProtocol)
          return refuse(edit, text);
        chosen.push_back(static_cast<uint16_t>(port_range_first(range)));
      }
    }
    if (result_) result_->release();
    result_ = new _cloneable_list_t<uint16_t>;
    for (uint16_t number : chosen) result_->add(number);
    return true;
  }

  static bool refuse(HWND edit, const std::string& text) {
    point_at(edit, 0, text.size());
    return false;
  }

  token_table names_;
  reference_counter_impl* input_ = nullptr;  // a reference of the dialog's own
  _cloneable_list_t<uint16_t>* result_ = nullptr;
};

}  // namespace

cmn_protocol_dialog* create_protocol_dialog() {
  return new protocol_dialog;
}

}  // namespace hb::host
