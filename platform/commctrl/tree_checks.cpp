// The tree view's check boxes (TVS_CHECKBOXES): the control's own two state
// images and the toggle between them that clicks and the space key make.
#include "commctrl/treeview.h"

namespace hb::cc::tv {

void update_check_boxes(treeview& tv) {
  bool wanted = (style(tv) & TVS_CHECKBOXES) != 0;
  if (wanted && !tv.own_checks) {
    tv.own_checks = make_check_images();
    // A state list the parent set stays; the boxes only fill an empty slot.
    if (!tv.state_images) tv.state_images = tv.own_checks;
    tv.items.for_each([](node& n) {
      if (!(n.state & TVIS_STATEIMAGEMASK)) n.state |= INDEXTOSTATEIMAGEMASK(1);
    });
    tv.line_height = 0;
  } else if (!wanted && tv.own_checks) {
    if (tv.state_images == tv.own_checks) tv.state_images = nullptr;
    ImageList_Destroy(tv.own_checks);
    tv.own_checks = nullptr;
    tv.line_height = 0;
  }
}

void toggle_check(treeview& tv, node* n) {
  if (!n) return;
  UINT index = (n->state & TVIS_STATEIMAGEMASK) >> 12;
  if (index != 1 && index != 2) return;  // only the two boxes flip
  n->state = (n->state & ~static_cast<UINT>(TVIS_STATEIMAGEMASK)) |
             INDEXTOSTATEIMAGEMASK(index == 1 ? 2 : 1);
  invalidate_item(tv, n);
}

}  // namespace hb::cc::tv
