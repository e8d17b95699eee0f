// The tree view's state images: the state list beside the normal one, hit
// tests on the state image, check boxes flipped by clicks and the space key
// unless the parent keeps them, and indexes past the list kept but not drawn.
#include <gtest/gtest.h>

#include <string>

#include "tree_test_util.h"

using namespace tvtest;

namespace {

// A list of `count` 16x16 images, image i filled with colours[i].
HIMAGELIST solid_images(std::initializer_list<COLORREF> colours) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, static_cast<int>(colours.size()), 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  for (COLORREF c : colours) {
    HBITMAP bm = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, bm);
    HBRUSH brush = CreateSolidBrush(c);
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    ImageList_Add(list, bm, nullptr);
    DeleteObject(bm);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return list;
}

UINT state_index(HWND tree, HTREEITEM item) {
  return state_of(tree, item, TVIS_STATEIMAGEMASK) >> 12;
}

void set_state_index(HWND tree, HTREEITEM item, UINT index) {
  TVITEMA it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = item;
  it.state = INDEXTOSTATEIMAGEMASK(index);
  it.stateMask = TVIS_STATEIMAGEMASK;
  SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
}

class TreeState : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    parent = make_parent();
    recording().keep<NMHDR>(NM_CLICK);
  }
  void TearDown() override { DestroyWindow(parent); }
  void make(DWORD extra) {
    tree = make_tree(parent,
                     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | extra);
    a = insert(tree, TVI_ROOT, "Alpha");
    a1 = insert(tree, a, "One");
    b = insert(tree, TVI_ROOT, "Beta");
    expand(tree, a, TVE_EXPAND);
    SetFocus(tree);
    HbPumpMessages();
    recording().clear();
  }
  // The middle of an item's state image: left of its label by the state
  // image's width (and the normal image's, with its gap, when there is one).
  POINT state_point(HTREEITEM item, int image_room = 0) {
    RECT r = item_rect(tree, item);
    return POINT{r.left - image_room - 8, (r.top + r.bottom) / 2};
  }
  HWND parent = nullptr, tree = nullptr;
  HTREEITEM a{}, a1{}, b{};
};

TEST_F(TreeState, TheStateListTakesRoomLeftOfTheImagesAndAnswersHitTests) {
  make(0);
  RECT plain = item_rect(tree, a);
  HIMAGELIST states = solid_images({RGB(255, 0, 0), RGB(0, 0, 255)});
  HIMAGELIST images = solid_images({RGB(0, 160, 0)});
  EXPECT_EQ(SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states)), 0);
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_STATE, 0)),
            states);
  RECT ra = item_rect(tree, a);
  EXPECT_EQ(ra.left - plain.left, 16 + 16 + 3);  // the state image, the image and its gap
  int mid = (ra.top + ra.bottom) / 2;
  struct probe {
    POINT pt;
    HTREEITEM item;
    UINT flags;
  };
  const probe probes[] = {
      {POINT{ra.left + 2, mid}, a, TVHT_ONITEMLABEL},
      {POINT{ra.left - 3 - 8, mid}, a, TVHT_ONITEMICON},
      {POINT{ra.left - 3 - 16, mid}, a, TVHT_ONITEMICON},  // the image's left column
      {POINT{ra.left - 3 - 16 - 1, mid}, a,
       TVHT_ONITEMSTATEICON},                                   // the state image's right column
      {POINT{ra.left - 3 - 32, mid}, a, TVHT_ONITEMSTATEICON},  // its left column
      {POINT{ra.left - 3 - 33, mid}, a, TVHT_ONITEMBUTTON},     // beside it: the button's column
  };
  for (const auto& p : probes) {
    TVHITTESTINFO hi{};
    hi.pt = p.pt;
    auto h = reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    EXPECT_EQ(label(tree, h), label(tree, p.item)) << p.pt.x;
    EXPECT_EQ(hi.flags, p.flags) << p.pt.x;
  }
  // Taking the list away gives the room back.
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, 0)),
            states);
  EXPECT_EQ(item_rect(tree, a).left - plain.left, 16 + 3);
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  ImageList_Destroy(states);
  ImageList_Destroy(images);
}

TEST_F(TreeState, CheckBoxesFlipByClickOnTheBoxAndBySpace) {
  make(TVS_CHECKBOXES);
  EXPECT_NE(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_STATE, 0), 0);  // the control's own boxes
  EXPECT_EQ(state_index(tree, a), 1u);
  EXPECT_EQ(state_index(tree, a1), 1u);
  struct step {
    const char* what;
    POINT at;  // a click there, or a space press when x < 0
    UINT a_after, a1_after;
    size_t clicks;  // NM_CLICK heard so far
  };
  const step steps[] = {
      {"box checks", state_point(a), 2, 1, 1},
      {"box clears", state_point(a), 1, 1, 2},
      {"child's box", state_point(a1), 1, 2, 3},
      {"label only selects", middle(item_rect(tree, a)), 1, 2, 3},
      {"space on the caret", POINT{-1, 0}, 2, 2, 3},
      {"space again", POINT{-1, 0}, 1, 2, 3},
  };
  for (const auto& s : steps) {
    if (s.at.x < 0)
      hbtest::press(VK_SPACE);
    else
      hbtest::click(tree, s.at);
    EXPECT_EQ(state_index(tree, a), s.a_after) << s.what;
    EXPECT_EQ(state_index(tree, a1), s.a1_after) << s.what;
    EXPECT_EQ(recording().notifications(NM_CLICK).size(), s.clicks) << s.what;
  }
  EXPECT_EQ(caret(tree), a);  // a click on a box leaves the selection alone
}

TEST_F(TreeState, AParentThatTakesTheClickOrTheKeyKeepsTheBox) {
  make(TVS_CHECKBOXES);
  recording().answer_notification(NM_CLICK, [](NMHDR*, LRESULT* r) {
    *r = 1;
    return true;
  });
  recording().answer_notification(TVN_KEYDOWN, [](NMHDR* h, LRESULT* r) {
    *r = reinterpret_cast<NMTVKEYDOWN*>(h)->wVKey == VK_SPACE ? 1 : 0;
    return true;
  });
  hbtest::click(tree, state_point(b));
  EXPECT_EQ(state_index(tree, b), 1u);
  EXPECT_EQ(recording().notifications(NM_CLICK).size(), 1u);
  select(tree, b);
  hbtest::press(VK_SPACE);
  EXPECT_EQ(state_index(tree, b), 1u);
  // Without check boxes a click on a state image flips nothing either.
  DestroyWindow(tree);
  recording().answer_notification(NM_CLICK, {});
  make(0);
  HIMAGELIST states = solid_images({RGB(255, 0, 0), RGB(0, 0, 255)});
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states));
  set_state_index(tree, b, 1);
  hbtest::click(tree, state_point(b));
  EXPECT_EQ(state_index(tree, b), 1u);
  EXPECT_EQ(recording().notifications(NM_CLICK).size(), 1u);
  DestroyWindow(tree);
  ImageList_Destroy(states);
}

TEST_F(TreeState, AnIndexPastTheListIsKeptAndDrawsNothing) {
  make(0);
  HIMAGELIST states = solid_images({RGB(255, 0, 0), RGB(0, 0, 255)});
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states));
  set_state_index(tree, a, 2);
  set_state_index(tree, b, 3);  // the list has two images
  hbtest::repaint(tree);
  auto box_of = [&](HTREEITEM item) {
    POINT p = state_point(item);
    return RECT{p.x - 6, p.y - 6, p.x + 6, p.y + 6};
  };
  EXPECT_TRUE(hbtest::has_color(tree, box_of(a), RGB(0, 0, 255)));
  EXPECT_FALSE(hbtest::has_color(tree, box_of(b), RGB(0, 0, 255)));
  EXPECT_FALSE(hbtest::has_color(tree, box_of(b), RGB(255, 0, 0)));
  EXPECT_EQ(state_index(tree, b), 3u);
  // Index 0 shows no state image.
  set_state_index(tree, a, 0);
  hbtest::repaint(tree);
  EXPECT_FALSE(hbtest::has_color(tree, box_of(a), RGB(0, 0, 255)));
  DestroyWindow(tree);
  ImageList_Destroy(states);
}

}  // namespace
