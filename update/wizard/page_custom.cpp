// CPageCustom: the component tree, its check marks with their propagation,
// and the choice written back into the description model.
#include "update/wizard/page_custom.h"

#include <string>

#include "update/core/text_helpers.h"
#include "update/parser/global_parser.h"
#include "update/wizard/page_history.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

namespace {

constexpr int kTree = 1001;
constexpr UINT kStateImages = 1003;
constexpr COLORREF kMaskColor = RGB(255, 0, 255);

}  // namespace

BEGIN_MESSAGE_MAP(CComponentTree, CTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_CHAR()
END_MESSAGE_MAP()

// The tree would flip its own boxes between two states; the page decides.
void CComponentTree::OnLButtonDown(UINT, CPoint point) {
  UINT flags = 0;
  HTREEITEM item = HitTest(point, &flags);
  // The item is selected before the state image is tested, so a click on the box also moves the
  // selection.
  if (item) SelectItem(item);
  if (item && (flags & TVHT_ONITEMSTATEICON)) {
    page_.toggle(item);
    return;
  }
  Default();
}

void CComponentTree::OnKeyDown(UINT nChar, UINT, UINT) {
  if (nChar == VK_SPACE) {
    if (HTREEITEM item = GetSelectedItem()) page_.toggle(item);
    return;
  }
  Default();
}

void CComponentTree::OnChar(UINT, UINT, UINT) {}

IMPLEMENT_DYNAMIC(CPageCustom, CPageBase)

CPageCustom::CPageCustom(CUpdateParser& parser)
    : CPageBase(IDD_PAGE_CUSTOM), parser_(parser), tree_(*this) {}

CPageCustom::CPageCustom() : CPageCustom(global_parser()) {}

BOOL CPageCustom::OnInitDialog() {
  CPageBase::OnInitDialog();
  clear_entries();
  tree_.SubclassDlgItem(kTree, this);
  // Both lists use images 16 pixels wide, with the mask colour drawn as transparent. The state
  // list must be attached before marks can be seen, since a check state is shown as an image of
  // it.
  state_images_.Create(kStateImages, 16, 0, kMaskColor);
  images_.Create(IDB_WIZARD_LOGO, 16, 0, kMaskColor);
  tree_.SetImageList(&state_images_, TVSIL_STATE);
  return TRUE;
}

// by_id_ holds plain pointers to the objects entries_ owns, so it is emptied first and never
// points at freed entries.
void CPageCustom::clear_entries() {
  by_id_.clear();
  entries_.clear();
}

// The state image index lies in the bits from 12 up, and index 0 means "no image". State bits of
// 0x2000 give index 2 and so kCheckOn; an item without an image gives -1.
int CPageCustom::state_of(HTREEITEM item) const {
  const UINT index = tree_.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12;
  return static_cast<int>(index) - 1;
}

void CPageCustom::set_state(HTREEITEM item, int state) {
  tree_.SetItemState(item, INDEXTOSTATEIMAGEMASK(state + 1), TVIS_STATEIMAGEMASK);
}

void CPageCustom::add_entry(std::unique_ptr<custom_entry> entry) {
  // The pointer stays valid when entries_ grows, because the vector moves the unique_ptr and not
  // the entry. The map is filled before the move, which leaves entry null.
  by_id_[entry->id] = entry.get();  // a later entry of the same id wins
  entries_.push_back(std::move(entry));
}

// The engine's own entry (id 0) and its components are fixed.
void CPageCustom::add_application(update_application& app) {
  const int state = app.id != 0 ? kCheckOn : kCheckFixed;
  HTREEITEM root = tree_.InsertItem(app.title.c_str());
  tree_.SetItemData(root, app.id);
  set_state(root, state);
  add_entry(std::make_unique<custom_entry>(custom_entry{true, &app, nullptr, root, app.id}));
  for (update_component* component : app.components) {
    if (!component) continue;
    // A hidden component gets neither a tree item nor an entry, so set_checked finds nothing under
    // its id. Its mark is set here, and OnWizardNext later gives it the application's choice.
    if (component->hidden) {
      component->to_download = true;
      continue;
    }
    HTREEITEM child = tree_.InsertItem(component->description.c_str(), root);
    tree_.SetItemData(child, component->id);
    set_state(child, state);
    add_entry(std::make_unique<custom_entry>(
        custom_entry{false, nullptr, component, child, component->id}));
  }
}

// Each activation rebuilds the tree from the parser with the starting marks, so choices made on an
// earlier visit don't show again.
BOOL CPageCustom::OnSetActive() {
  const BOOL shown = CPageBase::OnSetActive();
  if (CWizard* sheet = wizard())
    sheet->SetWizardButtons(history_empty() ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_NEXT);
  tree_.DeleteAllItems();
  clear_entries();
  for (const auto& app : parser_.applications)
    if (app && app->found) add_application(*app);
  // The texts wait until all entries exist, because an application's size is summed through its
  // children's entries in by_id_.
  for (const auto& entry : entries_) refresh_text(*entry);
  for (HTREEITEM root = tree_.GetRootItem(); root; root = tree_.GetNextSiblingItem(root))
    tree_.Expand(root, TVE_EXPAND);
  // Unseen, the marks stay as the selection set them.
  take_default(PSBTN_NEXT);
  return shown;
}

// "name (size)": a component's own size, an application's the sum of its
// marked children.
void CPageCustom::refresh_text(const custom_entry& entry) {
  uint64_t size = 0;
  std::string name;
  if (entry.application) {
    name = entry.app->title;
    for (HTREEITEM child = tree_.GetChildItem(entry.item); child;
         child = tree_.GetNextSiblingItem(child)) {
      // Fixed children count as well as checked ones. With children of 300 and 500 bytes and the
      // second unchecked, the application shows the size of 300.
      if (state_of(child) == kCheckOff) continue;
      auto found = by_id_.find(static_cast<uint32_t>(tree_.GetItemData(child)));
      if (found != by_id_.end() && found->second->component) size += found->second->component->size;
    }
  } else {
    name = entry.component->description;
    size = entry.component->size;
  }
  const std::string text = name + " (" + format_size(size) + ")";
  tree_.SetItemText(entry.item, text.c_str());
}

// The new state is stored before the recursion, and an entry already in the wanted state returns
// at once. This ends cycles: if A and B require each other, checking A checks B, whose call back
// to A finds it on. Within one cascade the direction never changes. An id without an entry, such
// as a hidden component's, stops the cascade there.
void CPageCustom::set_checked(uint32_t id, bool checked, int depth) {
  auto found = by_id_.find(id);
  if (found == by_id_.end()) return;
  custom_entry& entry = *found->second;
  const int state = state_of(entry.item);
  // A fixed entry stays as it is, also when another one asks it to follow.
  if (state == kCheckFixed || (state == kCheckOn) == checked) return;
  set_state(entry.item, checked ? kCheckOn : kCheckOff);
  if (entry.application) {
    for (update_component* component : entry.app->components)
      if (component) set_checked(component->id, checked, depth + 1);
  } else {
    if (HTREEITEM parent = tree_.GetParentItem(entry.item)) {
      auto owner = by_id_.find(static_cast<uint32_t>(tree_.GetItemData(parent)));
      // An id can be taken over by a later entry, so the entry found must also own the parent's
      // tree item before its text is refreshed.
      if (owner != by_id_.end() && owner->second->item == parent) refresh_text(*owner->second);
    }
    if (checked) {
      for (update_component* required : entry.component->required)
        if (required) set_checked(required->id, true, depth + 1);
    } else {
      // Unchecking runs the dependency backwards: if component 7 lists 5 among its required ids,
      // unchecking 5 unchecks 7 and then whatever requires 7. The search covers the parser's
      // components across applications.
      for (const auto& other : parser_.components)
        for (uint32_t required_id : other->required_ids)
          if (required_id == entry.component->id) set_checked(other->id, false, depth + 1);
    }
  }
  // The outermost call alone does this, once the whole cascade is through, since it may have
  // changed children of several applications.
  if (depth == 0) refresh_applications();
}

// An application is marked as its children are: none, some or all. One
// without children keeps its mark.
void CPageCustom::refresh_applications() {
  for (HTREEITEM root = tree_.GetRootItem(); root; root = tree_.GetNextSiblingItem(root)) {
    // The entry of id 0 is skipped, as the count would otherwise replace its fixed mark with an
    // ordinary one.
    if (tree_.GetItemData(root) == 0) continue;
    int marked = 0, unmarked = 0;
    for (HTREEITEM child = tree_.GetChildItem(root); child; child = tree_.GetNextSiblingItem(child))
      ++(state_of(child) != kCheckOff ? marked : unmarked);
    if (marked + unmarked == 0) continue;
    // Two marked children out of three give kCheckPartly, three of three kCheckOn. Fixed children
    // count as marked.
    set_state(root, marked == 0 ? kCheckOff : unmarked == 0 ? kCheckOn : kCheckPartly);
  }
}

void CPageCustom::toggle(HTREEITEM item) {
  if (!item) return;
  const auto id = static_cast<uint32_t>(tree_.GetItemData(item));
  const int state = state_of(item);
  if (id == 0 || state == kCheckFixed) return;
  // An application marked partly becomes checked on the first toggle and unchecked on the next.
  set_checked(id, state != kCheckOn, 0);
}

// The order of the two passes matters. The first gives all components of an application its
// choice, which is how hidden ones get theirs; the second then sets the shown ones to their own
// marks. Run the other way round, it would lose the single choices. A partly marked application
// counts as chosen, so with one of two components unchecked it is updated and that one is not
// downloaded.
LRESULT CPageCustom::OnWizardNext() {
  for (const auto& entry : entries_) {
    if (!entry->application) continue;
    const bool chosen = state_of(entry->item) != kCheckOff;
    entry->app->to_update = chosen;
    for (update_component* component : entry->app->components)
      if (component) component->to_download = chosen;
  }
  for (const auto& entry : entries_)
    if (!entry->application) entry->component->to_download = state_of(entry->item) != kCheckOff;
  history_push(IDD_PAGE_CUSTOM);
  return CPageBase::OnWizardNext();
}
