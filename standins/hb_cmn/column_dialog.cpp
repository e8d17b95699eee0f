// The column dialog: a check list of the grid's column captions, in the
// list's order; Up and Down move the selected column, the checks say which
// are shown. On OK the list holds the records in the chosen order.
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "dialog_impl.h"
#include "dialogs.h"
#include "interfaces/hb_cmn_ids.h"

namespace hb::host {
namespace {

// Lets the user reorder columns and show or hide them by editing a private copy of the list.
// on_init copies the record pointers and their visibility into order_ and shown_, which stay in
// step: index i in both is row i of the control. The buttons change only these copies and on_ok
// writes them back, so Cancel leaves the caller's list as it was. The records stay the caller's
// and must outlive the run.
class column_dialog final : public dialog_impl<cmn_column_dialog> {
 public:
  column_dialog() : dialog_impl("column_dlg", IDD_HB_CMN_COLUMNS) {}

  // The grid fills the list after handing it over: it is read when the
  // dialog runs.
  void set_input(IColsDescription* columns) override {
    log_callf("hb_cmn.log", "%s set_input %s", name_, columns ? "list" : "null");
    columns_ = columns;
  }

  IColsDescription* result() override {
    log_callf("hb_cmn.log", "%s result", name_);
    return columns_;
  }

 private:
  void on_init(HWND dialog) override {
    // Cleared first because one dialog object can be run more than once.
    order_.clear();
    shown_.clear();
    // get_next advances the position itself, so the loop has no step of its own; null records are
    // skipped.
    if (columns_)
      for (COLS_POSITION at = columns_->get_first(); at;)
        if (COLUMN_INFO* record = columns_->get_next(at)) {
          order_.push_back(record);
          shown_.push_back(record->visible != 0);
        }
    HWND list = GetDlgItem(dialog, IDC_HB_CMN_COLUMNS);
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    RECT client{};
    GetClientRect(list, &client);
    // A list view in report view shows no rows without a column; this one needs only a width.
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    column.cx = client.right - client.left;
    (void)ListView_InsertColumn(list, 0, &column);
    fill(list, 0);
  }

  bool on_command(HWND dialog, int id, int code) override {
    if ((id != IDC_HB_CMN_UP && id != IDC_HB_CMN_DOWN) || code != BN_CLICKED) return false;
    HWND list = GetDlgItem(dialog, IDC_HB_CMN_COLUMNS);
    // The check boxes hold the user's latest clicks and fill rebuilds every row from shown_, so
    // they must be read before the swap.
    read_checks(list);
    int at = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    int to = id == IDC_HB_CMN_UP ? at - 1 : at + 1;
    // With no selection at is -1 and nothing moves; with three rows, Down on row 2 gives 3 and is
    // ignored too.
    if (at >= 0 && to >= 0 && to < static_cast<int>(order_.size())) {
      std::swap(order_[static_cast<size_t>(at)], order_[static_cast<size_t>(to)]);
      // vector<bool> yields proxies rather than bool references, hence the exchange by hand.
      bool moved = shown_[static_cast<size_t>(at)];
      shown_[static_cast<size_t>(at)] = shown_[static_cast<size_t>(to)];
      shown_[static_cast<size_t>(to)] = moved;
      fill(list, to);
    }
    return true;
  }

  bool on_ok(HWND dialog) override {
    read_checks(GetDlgItem(dialog, IDC_HB_CMN_COLUMNS));
    if (!columns_) return true;
    // Relies on clear dropping only the entries: the same records are written to and appended
    // next.
    columns_->clear();
    for (size_t i = 0; i < order_.size(); ++i) {
      order_[i]->visible = shown_[i] ? 1 : 0;
      columns_->append(order_[i]);
    }
    return true;
  }

  void fill(HWND list, int selected) {
    (void)ListView_DeleteAllItems(list);
    for (size_t i = 0; i < order_.size(); ++i) {
      LVITEMA item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<char*>(order_[i]->caption ? order_[i]->caption : "");
      (void)ListView_InsertItem(list, &item);
      ListView_SetCheckState(list, static_cast<int>(i), shown_[i]);
    }
    if (!order_.empty()) {
      UINT state = LVIS_SELECTED | LVIS_FOCUSED;
      ListView_SetItemState(list, selected, state, state);
    }
  }

  void read_checks(HWND list) {
    for (size_t i = 0; i < order_.size(); ++i)
      shown_[i] = ListView_GetCheckState(list, static_cast<int>(i)) != 0;
  }

  IColsDescription* columns_ = nullptr;  // the caller's
  std::vector<COLUMN_INFO*> order_;
  std::vector<bool> shown_;
};

}  // namespace

cmn_column_dialog* create_column_dialog() {
  return new column_dialog;
}

}  // namespace hb::host
