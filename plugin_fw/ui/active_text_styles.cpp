// The description control's text styles and its links: drawing, clicks and
// the keyboard's current link.
#include "plugin_fw/ui/active_text_ctrl.h"

void text_style::init(active_text_ctrl* control) {
  owner = control;
  colour = GetSysColor(COLOR_WINDOWTEXT);
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
}

bool text_style::draw(HDC dc, active_word* word) {
  HFONT made = CreateFontIndirectA(&font);
  HGDIOBJ old = SelectObject(dc, made);
  SetTextColor(dc, colour);
  RECT r = word->rect;
  DrawTextA(dc, word->text.c_str(), static_cast<int>(word->text.size()), &r, 0);
  SelectObject(dc, old);
  DeleteObject(made);
  return true;
}

void text_style_read_only::init(active_text_ctrl* control) {
  text_style::init(control);
  colour = 0xFF0000;
}

void active_text_style::init(active_text_ctrl* control) {
  text_style::init(control);
  font.lfUnderline = 1;
  colour = 0xFF0000;
}

void active_text_style::attach_item(active_text_item* item) {
  link_list::node* node = links.add(item);
  link_nodes[item] = node;
  if (!current && link_nodes.size() == 1) current = node;
}

void active_text_style::detach_item(active_text_item* item) {
  auto found = link_nodes.find(item);
  if (found == link_nodes.end()) return;
  link_list::node* node = found->second;
  if (node == current) current = node->next;
  link_nodes.erase(found);
  links.remove_node(node);
  if (!current) current = links.last;
}

bool active_text_style::on_click(active_word* word) {
  auto found = link_nodes.find(word->item);
  if (found == link_nodes.end()) return true;
  owner->set_current_link(found->second);
  owner->notify_activated(word->item);
  return true;
}

bool active_text_style::on_key(UINT virtual_key) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  link_list::node* next = nullptr;
  if ((virtual_key == VK_TAB && !shift) || virtual_key == VK_DOWN) {
    next = current && current->next ? current->next : links.first;
  } else if ((virtual_key == VK_TAB && shift) || virtual_key == VK_UP) {
    next = current && current->prev ? current->prev : links.last;
  }
  if (next) owner->set_current_link(next);
  if ((virtual_key == VK_RETURN || virtual_key == VK_SPACE) && current)
    owner->notify_activated(current->data);
  return true;
}
