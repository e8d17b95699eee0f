// The port dialog: a port list shown with the caller's tokenizer's names
// and parsed with it on OK.
#include <string>
#include <vector>

#include "dialog_impl.h"
#include "dialogs.h"
#include "interfaces/hb_cmn_ids.h"
#include "port_list.h"
#include "tokenizer.h"

namespace hb::host {
namespace {

// Edits a port list as text. set_input turns the caller's ranges into text_, on_init shows it, and
// on_ok parses what was typed into a new result_. The dialog holds its own references to the
// tokenizer and the result and drops them in the destructor. result hands out the pointer without
// adding a reference, so it is good only until the next accepted OK or the dialog's end.
class port_dialog final : public dialog_impl<cmn_port_dialog> {
 public:
  port_dialog() : dialog_impl("port_dlg", IDD_HB_CMN_PORTS) {}
  ~port_dialog() override {
    if (tokenizer_) tokenizer_->release();
    if (result_) result_->release();
  }

  // The ranges are read now; the tokenizer is kept until release.
  void set_input(cmn_range_list* ranges, cmn_tokenizer* tokenizer) override {
    // Added before the old one is released, so passing the same tokenizer again cannot drop its
    // last reference.
    if (tokenizer) tokenizer->add_ref();
    if (tokenizer_) tokenizer_->release();
    // Must be set before the loop below, because name_of asks this tokenizer for the names.
    tokenizer_ = tokenizer;
    text_.clear();
    if (ranges && ranges->count > 0 && ranges->ranges) {
      std::vector<uint32_t> values(ranges->ranges, ranges->ranges + ranges->count);
      for (uint32_t range : values) {
        if (!text_.empty()) text_ += ", ";
        text_ += name_of(port_range_first(range));
        // A range of one port is written once: 80 to 80 gives "80", 80 to 90 gives "80-90" when
        // neither has a name.
        if (port_range_last(range) != port_range_first(range))
          text_ += "-" + name_of(port_range_last(range));
      }
    }
    log_callf("hb_cmn.log", "%s set_input %d %s", name_, ranges ? ranges->count : -1,
              tokenizer ? "tokenizer" : "null");
  }

  cmn_range_list* result() override {
    log_callf("hb_cmn.log", "%s result %d", name_, result_ ? result_->count : -1);
    return result_;
  }

 private:
  std::string name_of(uint32_t port) {
    char name[256] = {};
    if (tokenizer_ && tokenizer_->name(port, name, sizeof name) > 0) return name;
    return std::to_string(port);
  }

  void on_init(HWND dialog) override { SetDlgItemTextA(dialog, IDC_HB_CMN_PORTS, text_.c_str()); }

  // Without a tokenizer of the caller's, numbers and ranges only.
  bool on_ok(HWND dialog) override {
    HWND edit = GetDlgItem(dialog, IDC_HB_CMN_PORTS);
    std::string text = text_of(edit);
    cmn_range_list* parsed = nullptr;
    bool ok = false;
    if (tokenizer_) {
      ok = tokenizer_->parse(&parsed, text.c_str(), 0, 0);
    } else if (auto ranges = parse_port_list(text, token_table())) {
      parsed = new range_list_impl(std::move(*ranges));
      ok = true;
    }
    // The earlier result_ and text_ survive a refused text.
    if (!ok || !parsed) {
      point_at(edit, 0, text.size());
      return false;
    }
    if (result_) result_->release();
    result_ = parsed;
    // A later run without a new set_input starts from the text as typed.
    text_ = text;
    return true;
  }

  cmn_tokenizer* tokenizer_ = nullptr;  // a reference of the dialog's own
  cmn_range_list* result_ = nullptr;
  std::string text_;
};

}  // namespace

cmn_port_dialog* create_port_dialog() {
  return new port_dialog;
}

}  // namespace hb::host
