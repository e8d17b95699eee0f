// The named command table: adding commands, finding them by name, their menu texts and hints.
#include "commands/command_site_impl.h"

#include <cstring>

namespace {

// Keeps a list of command descriptions and answers questions about them by id or by name.
// add_command fills the list, set_owner gives the module whose string table supplies the texts,
// and get_text needs both. Running a command and asking its state both go to on_command, told
// apart by the second argument.
constexpr size_t kLongestSplitText = 1023;
constexpr int kLoadBuffer = 512;

_string load_text(HINSTANCE module, int id) {
  char buffer[kLoadBuffer] = {};
  if (LoadStringA(module, static_cast<UINT>(id), buffer, kLoadBuffer) <= 0) buffer[0] = '\0';
  return _string(buffer);
}

}  // namespace

void cmd_descr_free_func(cmd_descr* descr) {
  delete descr;
}

void split_command_text(const char* text, _string& menu_text, _string& hint) {
  menu_text.assign("");
  hint.assign("");
  // Both parts are already empty here, so a null or overlong text leaves no old content behind.
  if (!text || std::strlen(text) > kLongestSplitText) return;
  const char* line_feed = std::strchr(text, '\n');
  if (!line_feed) {
    menu_text.assign(text);
    return;
  }
  menu_text.assign(text, static_cast<int32_t>(line_feed - text) + 1);
  hint.assign(line_feed + 1);
}

int command_site_impl::execute(int id) {
  // 1 asks on_command to carry the command out; query_state passes 0 for the same id.
  return on_command(id, 1);
}

int command_site_impl::query_state(int id) {
  return on_command(id, 0);
}

const cmd_descr* command_site_impl::find_command(int id) const {
  // The first match in the list wins; add_command does not check for an id or name already
  // present.
  for (auto* n = commands_.first; n; n = n->next)
    if (n->data->id == id) return n->data;
  return nullptr;
}

int command_site_impl::get_text(int id, char* buffer, unsigned size, int which) {
  if (!text_module_) return 0;
  const cmd_descr* descr = find_command(id);
  if (!descr || (which != 0 && which != 1)) return 0;
  int string_id = which == 1 ? descr->hint_id : descr->menu_text_id;
  _string text;
  // One string then serves both texts: "Copy\nCopies the rows" gives the menu text "Copy" and the
  // hint "Copies the rows".
  if (string_id == -1) {
    _string menu_text, hint;
    split_command_text(load_text(text_module_, descr->id).c_str(), menu_text, hint);
    text = which == 1 ? hint : menu_text;
  } else {
    text = load_text(text_module_, string_id);
  }
  // Covers a missing string as well as a missing half: without a line feed the hint is empty, so
  // the command's name is returned for it.
  if (text.empty()) text = descr->name;
  size_t length = std::strlen(text.c_str());
  // The text is never cut short: a buffer without room for it and its terminator gets nothing, and
  // the result is 0.
  if (!buffer || size < length + 1) return 0;
  std::memcpy(buffer, text.c_str(), length + 1);
  return 1;
}

int command_site_impl::find_id(const char* name) {
  if (!name) return -1;
  for (auto* n = commands_.first; n; n = n->next)
    if (_stricmp(n->data->name.c_str(), name) == 0) return n->data->id;
  return -1;
}

void command_site_impl::set_owner(void* module) {
  text_module_ = static_cast<HINSTANCE>(module);
}

void command_site_impl::add_command(int id, const char* name, int menu_text_id, int hint_id) {
  auto* descr = new cmd_descr;
  descr->id = id;
  // A null name is stored as an empty one, so the command can still be found by its id.
  descr->name.assign(name ? name : "");
  descr->menu_text_id = menu_text_id;
  descr->hint_id = hint_id;
  commands_.add(descr);
}
