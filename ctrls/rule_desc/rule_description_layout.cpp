// _CRuleDescriptionCtrl's layout: conditions as runs of words that wrap at
// the right edge, with a region per value link, and the heading's height.
#include <algorithm>
#include <cstring>
#include <string>

#include "module/ctrls_module.h"
#include "res/resource_ids.h"
#include "rule_desc/rule_description_ctrl.h"

namespace {

// Places a condition's words from left to right in one routine that serves both measuring and
// drawing. MeasureItem runs LayoutCondition without drawing, which yields the row's height and
// fills m_regions for the hit test; DrawItem runs it again with drawing on. Item 0 is the heading
// and the items from 1 on follow the rule's entries in order. CreateFonts has to run before either
// pass, since the fonts and m_lineHeight come from it.
constexpr int kJoinIndent = 10;  // a joined condition starts this far in
constexpr int kWrapX = 20;       // where a wrapped line starts
constexpr int kItemMargin = 2;   // each side of an item
constexpr int kHeadingMargin = 4;

// The result points into the caller's string, so it holds only while that string lives unchanged.
// A conjunction other than 1 or 2 gives null, and the condition then starts without a join word.
const char* join_word(int conjunction, std::string& text) {
  if (conjunction == 1)
    text = ctrls_text(IDS_JOIN_OR);
  else if (conjunction == 2)
    text = ctrls_text(IDS_JOIN_AND);
  else
    return nullptr;
  return text.c_str();
}

}  // namespace

void _CRuleDescriptionCtrl::CreateFonts() {
  LOGFONTA font{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfWeight = FW_BOLD;
  // A CFont has to let go of its old font before it can take another, so this lets CreateFonts run
  // more than once.
  m_fontBold.DeleteObject();
  m_fontBold.CreateFontIndirect(&font);
  font.lfWeight = FW_NORMAL;
  m_fontNormal.DeleteObject();
  m_fontNormal.CreateFontIndirect(&font);
  font.lfUnderline = TRUE;
  m_fontLink.DeleteObject();
  m_fontLink.CreateFontIndirect(&font);
  CClientDC screen(nullptr);
  CFont* old = screen.SelectObject(&m_fontNormal);
  m_lineHeight = screen.GetTextExtent("WWW", 3).cy;
  screen.SelectObject(old);
}

// Walks the list from its head at every call, counting from 1 because item 0 is the heading. Null
// means no rule or an item past the last entry.
RULE_ENTRY* _CRuleDescriptionCtrl::ConditionOf(int item) const {
  if (!m_rule || item < 1) return nullptr;
  int n = 1;
  for (RULE::position at = m_rule->first_position(); at; at = m_rule->next_position(at), ++n)
    if (n == item) return m_rule->entry_at(at);
  return nullptr;
}

// The point is both input and result: each run goes on where the one before it stopped. Words are
// split at spaces, and several spaces in a row collapse, as empty words are skipped.
void _CRuleDescriptionCtrl::LayoutRun(CDC& dc, const char* text, const CRect& area, CPoint& at,
                                      bool drawing, CRgn* region) {
  if (!text) return;
  const char* word = text;
  while (*word) {
    const char* end = std::strchr(word, ' ');
    const size_t length = end ? static_cast<size_t>(end - word) : std::strlen(word);
    if (length > 0) {
      const std::string shown = std::string(word, length) + ' ';
      const CSize size = dc.GetTextExtent(shown.c_str(), static_cast<int>(shown.size()));
      // The trailing space counts towards the width. With the edge at 200, a word of 30 at x 180
      // would reach 210, so it moves to x 20 one line down. A word wider than the whole line is
      // still placed and runs past the edge.
      if (at.x + size.cx > area.right) {
        at.x = kWrapX;
        at.y += m_lineHeight;
      }
      CRect box(at.x, at.y, at.x + size.cx, at.y + m_lineHeight);
      if (drawing) {
        dc.DrawText(shown.c_str(), static_cast<int>(shown.size()), &box,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      } else if (region) {
        CRgn word_region;
        word_region.CreateRectRgn(box.left - area.left, box.top - area.top, box.right - area.left,
                                  box.bottom - area.top);
        // CombineRgn needs an existing target, so the first word creates an empty one. A run
        // without words leaves the region without a handle, which LayoutCondition tests for.
        if (!region->GetSafeHandle()) region->CreateRectRgn(0, 0, 0, 0);
        region->CombineRgn(region, &word_region, RGN_OR);
      }
      at.x += size.cx;
    }
    if (!end) break;
    word = end + 1;
  }
}

// Changes the font and text colour of the device context and does not put them back; the callers
// wrap it in SaveDC and RestoreDC.
int _CRuleDescriptionCtrl::LayoutCondition(CDC& dc, RULE_ENTRY* entry, const CRect& area,
                                           bool drawing) {
  std::vector<std::unique_ptr<CRgn>>* regions = nullptr;
  if (!drawing) {
    regions = &m_regions[entry];
    regions->clear();  // every measure starts afresh
  }
  const COLORREF link_color = entry->marked ? RGB(255, 0, 0) : RGB(0, 0, 255);
  // Measuring takes the drawing's fonts, so that the regions and heights
  // are those of the text drawn.
  auto plain_style = [&] {
    dc.SelectObject(&m_fontNormal);
    if (drawing) dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  };
  auto link_style = [&] {
    dc.SelectObject(&m_fontLink);
    if (drawing) dc.SetTextColor(link_color);
  };

  CPoint at(area.left, area.top);
  std::string join;
  if (const char* word = join_word(entry->conjunction, join)) {
    at.x = area.left + kJoinIndent;
    if (entry->is_rule_ok())
      link_style();
    else
      plain_style();
    LayoutRun(dc, word, area, at, drawing, nullptr);
  }
  const int parts = entry->get_line_count();
  for (int i = 0; i < parts; ++i) {
    plain_style();
    LayoutRun(dc, entry->get_description_line(i), area, at, drawing, nullptr);
    link_style();
    auto region = std::make_unique<CRgn>();
    LayoutRun(dc, entry->get_description(i), area, at, drawing, drawing ? nullptr : region.get());
    if (regions) {
      if (!region->GetSafeHandle()) region.reset();  // a link without words
      // A null is pushed as well, so that an index in the vector stays the link number that edit
      // receives.
      regions->push_back(std::move(region));
    }
  }
  // With a line height of 13 and two wraps, at.y is 26 below the top and the result is 39.
  return m_lineHeight + at.y - area.top;
}

void _CRuleDescriptionCtrl::MeasureItem(LPMEASUREITEMSTRUCT item) {
  if (!item) return;
  if (item->itemID == 0) {
    item->itemHeight = static_cast<UINT>(MeasureHeading());
    return;
  }
  RULE_ENTRY* entry = ConditionOf(static_cast<int>(item->itemID));
  if (!entry) return;
  CRect area;
  GetClientRect(&area);
  area.right = WrapEdge();
  area.left += kItemMargin;
  CClientDC screen(nullptr);
  const int saved = SaveDC(screen.m_hDC);
  item->itemHeight = static_cast<UINT>(LayoutCondition(screen, entry, area, false));
  item->itemWidth = static_cast<UINT>(area.Width());
  RestoreDC(screen.m_hDC, saved);
}

int _CRuleDescriptionCtrl::WrapEdge() const {
  CRect client;
  GetClientRect(&client);
  return client.right - GetSystemMetrics(SM_CXVSCROLL) - kItemMargin;
}

CRect _CRuleDescriptionCtrl::LayoutArea(const RECT& item) const {
  CRect area(item);
  area.DeflateRect(kItemMargin, 0);
  // Drawn text wraps where it was measured, with or without a scroll bar.
  area.right = std::min<LONG>(area.right, WrapEdge());
  return area;
}

// Returns 0 for a complete rule that is on, the same case in which DrawHeading draws nothing.
int _CRuleDescriptionCtrl::MeasureHeading() {
  CClientDC screen(nullptr);
  CFont* old = screen.SelectObject(&m_fontNormal);
  int height = 0;
  if (!m_rule) {
    const std::string text = ctrls_text(IDS_NO_RULE);
    height = 3 * screen.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cy;
  } else if (m_incomplete || !m_rule->is_rule_on()) {
    const std::string text = ctrls_text(m_incomplete ? IDS_RULE_INCOMPLETE : IDS_RULE_OFF);
    CRect area;
    GetClientRect(&area);
    area.right -= GetSystemMetrics(SM_CXVSCROLL) + kHeadingMargin;
    screen.SelectObject(&m_fontBold);
    height = screen.DrawText(text.c_str(), -1, &area, DT_CALCRECT | DT_WORDBREAK);
  }
  screen.SelectObject(old);
  return height;
}
