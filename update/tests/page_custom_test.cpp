// The component tree page: the found applications with their components,
// check marks that keep required components consistent, fixed entries of
// the engine, hidden components, and the choice written back on Next.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <commctrl.h>

#include "update/settings/run_state.h"
#include "update/wizard/page_custom.h"
#include "update/wizard/wizard_ids.h"
#include "wizard_page_fixture.h"

namespace {

using pagetest::step;
using pagetest::WizardPage;

// Runs the component tree page in a wizard and works it with simulated clicks and keys. The
// fixture fills a CUpdateParser with applications and components; each test passes a list of steps
// that run in order on the live page, reading the tree's items or acting on them. Once the run is
// over, the test checks the to_update and to_download flags that the page left in the same parser
// objects. Marks carry over from one step to the next, so the order of the steps is part of each
// test.
update_component* add_component(CUpdateParser& parser, uint32_t id, const char* description,
                                uint32_t size, bool hidden = false) {
  auto component = std::make_unique<update_component>();
  component->id = id;
  component->description = description;
  component->size = size;
  component->hidden = hidden;
  parser.components.push_back(std::move(component));
  // The object lives on the heap and the parser owns it, so this pointer stays valid when later
  // calls make the vector grow.
  return parser.components.back().get();
}

// Fills the list of ids and the list of pointers in the same order. The components themselves stay
// owned by the parser, so they must have been added to it first.
update_application* add_application(CUpdateParser& parser, uint32_t id, const char* title,
                                    bool found, std::vector<update_component*> components) {
  auto app = std::make_unique<update_application>();
  app->id = id;
  app->title = title;
  app->found = found;
  for (update_component* c : components) {
    app->component_ids.push_back(c->id);
    app->components.push_back(c);
  }
  parser.applications.push_back(std::move(app));
  return parser.applications.back().get();
}

// Records one direct requirement, as an id and as a pointer, which must be kept in step.
void require(update_component* component, update_component* required) {
  component->required_ids.push_back(required->id);
  component->required.push_back(required);
}

// The engine's own entry, a firewall whose rules need its driver and which
// has a hidden helper, and an application that is not installed.
class ComponentTree : public WizardPage {
 protected:
  void SetUp() override {
    WizardPage::SetUp();
    core = add_component(parser, 0x10, "Engine core", 999);
    // The sizes are chosen for the totals in the tree: 2048 + 512 is 2560 bytes, shown as "2.5
    // Kb". The hidden helper's 100 bytes would make that 2.6 if they were counted.
    driver = add_component(parser, 0x21, "Driver", 2048);
    rules = add_component(parser, 0x22, "Rules", 512);
    helper = add_component(parser, 0x23, "Helper", 100, true);
    extra = add_component(parser, 0x31, "Extra", 10);
    require(rules, driver);
    // The tests expect this entry and its component to be fixed: always marked and deaf to input.
    add_application(parser, 0, "Engine", true, {core});
    firewall = add_application(parser, 5, "Firewall", true, {driver, rules, helper});
    add_application(parser, 6, "Missing", false, {extra});
  }

  // The page with the tree, followed by a plain page that Next leads to.
  void run_page(std::vector<step> steps) {
    run({new CPageCustom(parser), new CPageBase(IDD_PAGE_ERROR)}, 0, std::move(steps));
  }

  struct item_view {
    std::string text;
    int state;
    bool operator==(const item_view&) const = default;
  };
  // A friend defined in the fixture is found by argument lookup because item_view is nested in it.
  // The test framework uses it to print lists that differ.
  friend std::ostream& operator<<(std::ostream& out, const item_view& v) {
    return out << v.text << "/" << v.state;
  }

  static HWND tree_of(HWND page) { return GetDlgItem(page, 1001); }

  // The tree keeps the number of an item's state image in the bits from 12 up. Images count from 1
  // and the marks from 0, so image 1 is reported as 0, and an item without a state image as -1.
  static item_view view(HWND tree, HTREEITEM item) {
    char text[128] = {};
    TVITEMA tv{};
    tv.mask = TVIF_TEXT | TVIF_STATE;
    tv.hItem = item;
    tv.stateMask = TVIS_STATEIMAGEMASK;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return {text, static_cast<int>(tv.state >> 12) - 1};
  }

  // Every item, depth first.
  static std::vector<item_view> items(HWND page) {
    HWND tree = tree_of(page);
    std::vector<item_view> out;
    auto next = [tree](HTREEITEM item, UINT code) {
      return reinterpret_cast<HTREEITEM>(
          SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    };
    // Reads two levels, applications and their components. Children are asked for directly, so
    // they are listed even under a collapsed application.
    for (HTREEITEM root = next(nullptr, TVGN_ROOT); root; root = next(root, TVGN_NEXT)) {
      out.push_back(view(tree, root));
      for (HTREEITEM child = next(root, TVGN_CHILD); child; child = next(child, TVGN_NEXT))
        out.push_back(view(tree, child));
    }
    return out;
  }

  // The item whose text begins with name.
  static HTREEITEM find(HWND page, const std::string& name) {
    HWND tree = tree_of(page);
    for (HTREEITEM item =
             reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
         item; item = reinterpret_cast<HTREEITEM>(SendMessageA(
                   tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item))))
      if (view(tree, item).text.rfind(name, 0) == 0) return item;
    ADD_FAILURE() << "no item " << name;
    return nullptr;
  }

  // Clicks the state image of the item named.
  static step click_mark(const std::string& name) {
    // The name is captured by value because the step runs later, when the argument is gone.
    return [name](HWND, HWND page) {
      HWND tree = tree_of(page);
      HTREEITEM item = find(page, name);
      RECT label{};
      std::memcpy(&label, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle
      SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
      TVHITTESTINFO hit{};
      // The rectangle covers the label alone, so 8 pixels to its left, at half its height, should
      // lie on the check mark.
      hit.pt = POINT{label.left - 8, (label.top + label.bottom) / 2};
      SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      // The point is verified before the click, so a change in the tree's layout fails here and
      // not as a puzzling difference in the marks.
      ASSERT_EQ(hit.hItem, item) << name;
      ASSERT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMSTATEICON)) << name;
      POINT screen = hit.pt;
      // The hit test works in the tree's client coordinates, while the simulated click is given a
      // point on the screen.
      ClientToScreen(tree, &screen);
      HbInputClick(VK_LBUTTON, screen.x, screen.y);
    };
  }

  static step press_space_on(const std::string& name) {
    return [name](HWND, HWND page) {
      HWND tree = tree_of(page);
      // The space key goes to the window with the focus and acts on its selected item, so both are
      // set before the key is pressed.
      SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(find(page, name)));
      SetFocus(tree);
      HbInputKeyPress(VK_SPACE);
    };
  }

  step expect(std::vector<item_view> expected, const char* label) {
    // The list is copied into the step but the label only as a pointer, so it has to be a literal
    // or otherwise outlive the run.
    return [expected, label](HWND, HWND page) { EXPECT_EQ(items(page), expected) << label; };
  }

  CUpdateParser parser;
  update_component *core = nullptr, *driver = nullptr, *rules = nullptr, *helper = nullptr,
                   *extra = nullptr;
  update_application* firewall = nullptr;
};

constexpr int kOff = kCheckOff, kOn = kCheckOn, kPartly = kCheckPartly, kFixed = kCheckFixed;

TEST_F(ComponentTree, ShowsFoundApplicationsWithSizesAndMarksHiddenComponents) {
  run_page({expect({{"Engine (999 bytes)", kFixed},
                    {"Engine core (999 bytes)", kFixed},
                    {"Firewall (2.5 Kb)", kOn},
                    {"Driver (2.0 Kb)", kOn},
                    {"Rules (512 bytes)", kOn}},
                   "the found applications, all marked")});
  // Next was not pressed in this run, yet the hidden component is already marked.
  EXPECT_TRUE(helper->to_download) << "hidden: marked without an item";
  EXPECT_FALSE(extra->to_download) << "not found: not shown";
}

TEST_F(ComponentTree, RequiredComponentsFollowTheirMarks) {
  // The rules require the driver, so unmarking the driver takes the rules with it, and marking the
  // rules brings the driver back. Unmarking the rules alone leaves the driver on, as nothing it
  // requires has changed. The application follows its components: 0 bytes and off with none
  // marked, 2048 bytes and partly marked with the driver only.
  run_page({click_mark("Driver"),
            expect({{"Engine (999 bytes)", kFixed},
                    {"Engine core (999 bytes)", kFixed},
                    {"Firewall (0 bytes)", kOff},
                    {"Driver (2.0 Kb)", kOff},
                    {"Rules (512 bytes)", kOff}},
                   "the rules need the driver"),
            click_mark("Rules"),
            expect({{"Engine (999 bytes)", kFixed},
                    {"Engine core (999 bytes)", kFixed},
                    {"Firewall (2.5 Kb)", kOn},
                    {"Driver (2.0 Kb)", kOn},
                    {"Rules (512 bytes)", kOn}},
                   "the rules bring the driver back"),
            press_space_on("Rules"),
            expect({{"Engine (999 bytes)", kFixed},
                    {"Engine core (999 bytes)", kFixed},
                    {"Firewall (2.0 Kb)", kPartly},
                    {"Driver (2.0 Kb)", kOn},
                    {"Rules (512 bytes)", kOff}},
                   "one of two: partly marked, the marked size only"),
            click_mark("Firewall"),
            expect({{"Engine (999 bytes)", kFixed},
                    {"Engine core (999 bytes)", kFixed},
                    {"Firewall (2.5 Kb)", kOn},
                    {"Driver (2.0 Kb)", kOn},
                    {"Rules (512 bytes)", kOn}},
                   "a partly marked application becomes marked whole")});
}

TEST_F(ComponentTree, TheEnginesEntriesIgnoreClicksAndKeys) {
  const std::vector<item_view> all_on = {{"Engine (999 bytes)", kFixed},
                                         {"Engine core (999 bytes)", kFixed},
                                         {"Firewall (2.5 Kb)", kOn},
                                         {"Driver (2.0 Kb)", kOn},
                                         {"Rules (512 bytes)", kOn}};
  // The typed "Dr" goes to the tree, which still has the focus from the step before it. It may
  // move the selection to the driver but must not change a mark.
  run_page({click_mark("Engine core"), click_mark("Engine ("), press_space_on("Engine core"),
            [](HWND, HWND page) { HbInputText("Dr"); }, expect(all_on, "nothing changed")});
}

TEST_F(ComponentTree, NextWritesTheChoiceBack) {
  // Unmarking the rules leaves the firewall partly marked, which is still enough for it to be
  // updated. The last step finds no tree control, which shows that the wizard has moved on.
  run_page(
      {press_space_on("Rules"),
       [](HWND sheet, HWND) {
         SendMessageA(GetDlgItem(sheet, IDD_PROPSHEET_NEXT), BM_CLICK, 0, 0);
       },
       [](HWND, HWND page) { EXPECT_EQ(GetDlgItem(page, 1001), nullptr) << "on the next page"; }});
  EXPECT_TRUE(firewall->to_update) << "partly marked";
  EXPECT_TRUE(driver->to_download);
  EXPECT_FALSE(rules->to_download);
  EXPECT_TRUE(helper->to_download) << "hidden ones follow their application";
  EXPECT_TRUE(core->to_download);
  // Going on with Next records this page in the history; popping the entry also takes it out
  // again.
  EXPECT_FALSE(history_empty());
  EXPECT_EQ(history_pop(), static_cast<uint32_t>(IDD_PAGE_CUSTOM));
}

// Unseen, nobody marks anything: the page goes on with the marks it shows.
TEST_F(ComponentTree, AnUnseenRunGoesOnWithTheMarksAsShown) {
  // The run state is shared, so the flag is set before the page is created and cleared straight
  // after the run. No step presses Next: the page must already have moved on when the first step
  // runs.
  current_run().invisible = true;
  run_page({[](HWND, HWND page) { EXPECT_EQ(GetDlgItem(page, 1001), nullptr) << "moved on by itself"; }});
  current_run().invisible = false;
  EXPECT_TRUE(firewall->to_update);
  EXPECT_TRUE(driver->to_download);
  EXPECT_TRUE(rules->to_download);
  EXPECT_TRUE(helper->to_download);
  EXPECT_FALSE(history_empty());
  EXPECT_EQ(history_pop(), static_cast<uint32_t>(IDD_PAGE_CUSTOM));
}

TEST_F(ComponentTree, AnUnmarkedApplicationLeavesItsComponents) {
  // A click on a wholly marked application turns it off, whereas a partly marked one is turned on.
  run_page({click_mark("Firewall"),
            [](HWND sheet, HWND) {
              SendMessageA(GetDlgItem(sheet, IDD_PROPSHEET_NEXT), BM_CLICK, 0, 0);
            },
            [](HWND, HWND) {}});
  EXPECT_FALSE(firewall->to_update);
  EXPECT_FALSE(driver->to_download);
  EXPECT_FALSE(rules->to_download);
  // The helper has no item that could be clicked, so it can only have been cleared along with its
  // application.
  EXPECT_FALSE(helper->to_download);
}

}  // namespace
