// The address dialog: the caller's address list, stored into a storage of
// the dialog's own, shown one address a line, and loaded back on OK.
#include <string>
#include <vector>

#include "address_lines.h"
#include "dialog_impl.h"
#include "dialogs.h"
#include "interfaces/hb_cmn_ids.h"
#include "plugin_fw/storage/rule_storage_mem.h"

namespace hb::host {
namespace {

class address_dialog final : public dialog_impl<cmn_address_dialog> {
 public:
  address_dialog() : dialog_impl("address_dlg", IDD_HB_CMN_ADDRESSES) {}

  void set_input(serializable_object* list) override {
    list_ = list;
    items_.clear();
    if (list_) {
      list_->store(&storage_, nullptr);
      items_ = read_address_items(storage_, nullptr);
    }
    log_callf("hb_cmn.log", "%s set_input %d", name_, list_ ? static_cast<int>(items_.size()) : -1);
  }

  serializable_object* result() override {
    log_callf("hb_cmn.log", "%s result", name_);
    return list_;
  }

 private:
  void on_init(HWND dialog) override {
    std::string text;
    for (const auto& item : items_) text += format_address_line(item) + "\r\n";
    SetDlgItemTextA(dialog, IDC_HB_CMN_ADDRESSES, text.c_str());
  }

  // Every non-empty line must be an address; the first that is not is
  // selected and the dialog stays.
  bool on_ok(HWND dialog) override {
    HWND edit = GetDlgItem(dialog, IDC_HB_CMN_ADDRESSES);
    std::string text = text_of(edit);
    std::vector<address_item> items;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t") != std::string::npos) {
        auto item = parse_address_line(line);
        if (!item) {
          point_at(edit, start, start + line.size());
          return false;
        }
        items.push_back(std::move(*item));
      }
      start = end + 1;
    }
    items_ = items;
    write_address_items(storage_, nullptr, items_);
    if (list_) list_->load(&storage_, nullptr);
    return true;
  }

  serializable_object* list_ = nullptr;  // the caller's
  rule_storage_mem storage_;
  std::vector<address_item> items_;
};

}  // namespace

cmn_address_dialog* create_address_dialog() {
  return new address_dialog;
}

}  // namespace hb::host
