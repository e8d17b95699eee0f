// The description control's content: paragraphs, items, words and the
// handles that name them.
#include <memory>

#include "plugin_fw/ui/active_text_ctrl.h"

namespace {

template <class Node>
LONG_PTR handle_of(Node* node) {
  return reinterpret_cast<LONG_PTR>(node);
}

}  // namespace

void split_words(active_text_item& item, const char* text) {
  if (!text) return;
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == '\n') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\n') ++p;
    if (p > start) {
      auto* word = new active_word;
      word->text.assign(start, p);
      word->item = &item;
      item.add(word);
    }
  }
}

active_text_item::~active_text_item() {
  if (style) style->detach_item(this);
}

active_text_ctrl::active_text_ctrl() {
  // The member styles belong to the control, not to the style list.
  plain_style.owned = read_only_style.owned = link_style.owned = 0;
}

active_text_ctrl::~active_text_ctrl() {
  paragraphs.clear();
  handles.clear();
  link_style.link_nodes.clear();
  link_style.links.clear();
  styles.clear();
}

void active_text_ctrl::init_styles() {
  plain_style.init(this);
  link_style.init(this);
  read_only_style.init(this);
  plain_handle = 0;
  handles.emplace(handle_of(styles.add(&plain_style)), handle_kind::style);
  link_handle = handle_of(styles.add(&link_style));
  read_only_handle = handle_of(styles.add(&read_only_style));
  handles.emplace(link_handle, handle_kind::style);
  handles.emplace(read_only_handle, handle_kind::style);
  margin_x = margin_y = 1;
  word_gap = 3;
  line_gap = 1;
  paragraph_gap = 0;
  focus_pad_x = focus_pad_y = 1;
}

active_text_paragraph* active_text_ctrl::paragraph_of(LONG_PTR handle) const {
  auto found = handles.find(handle);
  if (!handle || found == handles.end() || found->second != handle_kind::paragraph) return nullptr;
  return reinterpret_cast<paragraph_list::node*>(handle)->data;
}

active_text_item* active_text_ctrl::item_of(LONG_PTR handle) const {
  auto found = handles.find(handle);
  if (!handle || found == handles.end() || found->second != handle_kind::item) return nullptr;
  return reinterpret_cast<item_list::node*>(handle)->data;
}

text_style* active_text_ctrl::style_of(LONG_PTR handle) const {
  if (handle == 0) return const_cast<text_style*>(&plain_style);
  auto found = handles.find(handle);
  if (found == handles.end() || found->second != handle_kind::style) return nullptr;
  return reinterpret_cast<style_list::node*>(handle)->data;
}

LONG_PTR active_text_ctrl::insert_paragraph(const atc_item_info* info, LONG_PTR before) {
  paragraph_list::node* at = nullptr;
  if (before) {
    // An item's handle is no place among the paragraphs.
    if (!paragraph_of(before)) return 0;
    at = reinterpret_cast<paragraph_list::node*>(before);
  }
  auto paragraph = std::make_unique<active_text_paragraph>();
  if (info && (info->mask & atc_mask_text)) paragraph->indent = static_cast<int>(info->text);
  if (info && (info->mask & atc_mask_value)) paragraph->value = info->value;
  LONG_PTR handle = handle_of(paragraphs.insert_before(paragraph.release(), at));
  handles.emplace(handle, handle_kind::paragraph);
  return handle;
}

LONG_PTR active_text_ctrl::insert_item(const atc_item_info* info, LONG_PTR before) {
  if (!info) return 0;
  active_text_paragraph* paragraph = paragraph_of(info->paragraph);
  text_style* style = style_of(info->style);
  if (!paragraph || !style) return 0;
  item_list::node* at = nullptr;
  if (before) {
    // The insertion point must be an item of the same paragraph.
    active_text_item* next = item_of(before);
    if (!next || next->paragraph != paragraph) return 0;
    at = reinterpret_cast<item_list::node*>(before);
  }
  auto item = std::make_unique<active_text_item>();
  if (info->mask & atc_mask_text) split_words(*item, reinterpret_cast<const char*>(info->text));
  if (info->mask & atc_mask_data) item->data = info->data;
  item->style = style;
  item->paragraph = paragraph;
  active_text_item* added = item.release();
  style->attach_item(added);
  item_list::node* node = paragraph->insert_before(added, at);
  added->handle = node;
  handles.emplace(handle_of(node), handle_kind::item);
  after_change();
  return handle_of(node);
}

void active_text_ctrl::forget_items(active_text_paragraph& paragraph) {
  for (item_list::node* n = paragraph.first; n; n = n->next) handles.erase(handle_of(n));
}

void active_text_ctrl::after_change() {
  if (!auto_layout) return;
  RECT client{};
  GetClientRect(window, &client);
  layout(client.right);
  update_scroll_bars();
  invalidate(nullptr, false);
}

bool active_text_ctrl::clear_paragraph(LONG_PTR handle) {
  active_text_paragraph* paragraph = paragraph_of(handle);
  if (!paragraph) return false;
  forget_items(*paragraph);
  paragraph->clear();
  after_change();
  return true;
}

bool active_text_ctrl::delete_paragraph(LONG_PTR handle) {
  active_text_paragraph* paragraph = paragraph_of(handle);
  if (!paragraph) return false;
  forget_items(*paragraph);
  paragraphs.remove_node(reinterpret_cast<paragraph_list::node*>(handle));
  handles.erase(handle);
  recalc_layout();
  return true;
}

bool active_text_ctrl::delete_item(LONG_PTR handle) {
  active_text_item* item = item_of(handle);
  if (!item) return false;
  item->paragraph->remove_node(reinterpret_cast<item_list::node*>(handle));
  handles.erase(handle);
  recalc_layout();
  return true;
}

bool active_text_ctrl::set_item(LONG_PTR handle, const atc_item_info* info) {
  active_text_item* item = item_of(handle);
  if (!item || !info) return false;
  if (info->mask & atc_mask_text) {
    item->clear();
    split_words(*item, reinterpret_cast<const char*>(info->text));
  }
  if (info->mask & atc_mask_data) item->data = info->data;
  recalc_layout();
  return true;
}

bool active_text_ctrl::get_item(LONG_PTR handle, atc_item_info* info) {
  active_text_item* item = item_of(handle);
  if (!item || !info) return false;
  if (info->mask & atc_mask_data) info->data = item->data;
  return true;
}

LONG_PTR active_text_ctrl::get_style(WPARAM which) const {
  switch (which) {
    case 0: return plain_handle;
    case 1: return link_handle;
    case 2: return read_only_handle;
    default: return 0;
  }
}

void active_text_ctrl::clear() {
  for (paragraph_list::node* n = paragraphs.first; n; n = n->next) {
    forget_items(*n->data);
    handles.erase(handle_of(n));
  }
  paragraphs.clear();
  recalc_layout();
}

LONG_PTR active_text_ctrl::add_paragraph(UINT mask, LONG_PTR first, LONG_PTR second) {
  atc_item_info info{mask, first, second, 0, 0, 0};
  return insert_paragraph(&info, 0);
}

LONG_PTR active_text_ctrl::add_item(const char* text, int style, LONG_PTR paragraph) {
  atc_item_info info{atc_mask_text, reinterpret_cast<LONG_PTR>(text), 0, 0, get_style(style),
                     paragraph};
  return insert_item(&info, 0);
}
