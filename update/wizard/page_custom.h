// CPageCustom: the wizard page that shows the found applications of the
// update description with their components as a tree of check marks,
// keeps required components consistent, and writes the choice back into
// the description model when the user goes on.
#pragma once

#include <afxcmn.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "update/parser/update_parser.h"
#include "update/wizard/page_base.h"

// Check states of the tree's items (the state image index less 1).
constexpr int kCheckOff = 0;
constexpr int kCheckOn = 1;
constexpr int kCheckPartly = 2;  // applications only
constexpr int kCheckFixed = 3;   // shown, never changed

class CPageCustom;

// The page's tree: a click on a state image and the space bar toggle
// through the page; typed characters never reach the incremental search.
class CComponentTree : public CTreeCtrl {
 public:
  explicit CComponentTree(CPageCustom& page) : page_(page) {}

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

 private:
  CPageCustom& page_;
};

struct custom_entry {
  bool application = false;
  update_application* app = nullptr;
  update_component* component = nullptr;
  HTREEITEM item = nullptr;
  uint32_t id = 0;
};

class CPageCustom : public CPageBase {
  DECLARE_DYNAMIC(CPageCustom)
 public:
  explicit CPageCustom(CUpdateParser& parser);
  CPageCustom();  // over the engine's one description

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  // Sets the item of id checked or unchecked with what follows from it:
  // an application's components, a component's required ones, or the
  // components that require it; at depth 0 the applications' marks follow.
  void set_checked(uint32_t id, bool checked, int depth);
  // What a click on the state image or the space bar does to an item.
  void toggle(HTREEITEM item);
  int state_of(HTREEITEM item) const;

  CComponentTree& tree() { return tree_; }

 private:
  void add_application(update_application& app);
  void add_entry(std::unique_ptr<custom_entry> entry);
  void set_state(HTREEITEM item, int state);
  void refresh_text(const custom_entry& entry);
  void refresh_applications();
  void clear_entries();

  CUpdateParser& parser_;
  CComponentTree tree_;
  CImageList state_images_;
  CImageList images_;
  std::vector<std::unique_ptr<custom_entry>> entries_;
  std::unordered_map<uint32_t, custom_entry*> by_id_;
};
