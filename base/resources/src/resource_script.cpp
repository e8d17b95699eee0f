// Applying "rc_macro.lst" and the resource script of a language to the
// loaded resources, and expanding the macros in every text.
#include <cstring>

#include "base/resources/format_check.h"
#include "base/resources/resource_set.h"
#include "resource_trace.h"
#include "script_keys.h"

namespace {

using hb_rc::first_number;
using hb_rc::starts_with;

// The resource selected by an "id" line: '#' and a number up to 65535, else
// a name. A larger number selects nothing.
std::optional<res_id> parse_resource_id(const std::u16string& value) {
  if (!value.empty() && value[0] == u'#') {
    std::optional<DWORD> n = first_number(std::u16string_view(value).substr(1));
    // A digit must follow the '#' directly. first_number also serves keys such as "item100", where
    // letters come before the number, so without this test "#x12" could select resource 12.
    if (!n || *n > 0xFFFF || value.size() < 2 || value[1] < u'0' || value[1] > u'9') return std::nullopt;
    return res_id(static_cast<WORD>(*n));
  }
  return res_id::name(value);
}

void set_text(std::optional<std::u16string>& slot, std::u16string_view text) { slot = std::u16string(text); }

}  // namespace

void _resource_set::add_macro(std::u16string name, std::u16string value) {
  // A later definition replaces the value; the node keeps its key, which
  // points into the macro's own name.
  if (auto* n = macros.find(name.c_str())) {
    n->value->value = std::move(value);
    return;
  }
  // The key is taken from the stored macro, not from the parameter, which has been moved from and
  // ends with this call.
  auto* macro = new _macro(std::move(name), std::move(value));
  macros.insert(macro, macro->name.c_str());
}

// Has to run before load(), which expands the macros and then clears them with everything else. A
// non-zero result is the code of the failed open; a file without matching sections still gives 0.
int _resource_set::load_macros(const char* path, const char* language) {
  script_reader reader;
  if (int rc = reader.open(path)) return rc;
  read_macros(reader, language);
  return 0;
}

void _resource_set::read_macros(script_reader& reader, const char* language) {
  std::u16string line, key, value;
  auto read_section = [&] {
    while (reader.read_line(line)) {
      if (script_reader::split_key_value(line, key, value)) add_macro(key, value);
    }
  };
  if (reader.find_section(u"macros")) read_section();
  if (language) {
    std::u16string wide = hb_rc::widen_ascii(language);
    // Read after "macros", so a language's definition replaces a general one of the same name.
    // "en" stands in only when the language has no section at all; the two are not merged.
    if (reader.find_section(wide) || reader.find_section(u"en")) read_section();
  }
}

int _resource_set::parse_script(const char* path) {
  script_reader reader;
  if (int rc = reader.open(path)) return rc;
  apply_script(reader);
  return 0;
}

bool _resource_set::set_string(DWORD string_id, std::u16string_view text) {
  // Keeps the block number below within a WORD: id 1048576 would give 65537, cut to 1, and change
  // a string of the wrong block.
  if (string_id > 0xFFFF) return false;
  // A block holds 16 strings and blocks count from 1: string 1000 is in block 1000 / 16 + 1 = 63,
  // with 992 to 1007. A string whose block the module lacks cannot be added.
  auto* block_node = string_blocks.find(res_id(static_cast<WORD>(string_id / 16 + 1)));
  if (!block_node) return false;
  _string_data* block = block_node->value;
  // A text that takes other arguments than the original would make the code
  // that formats it read or write past its arguments: the original stays.
  const _string_data_entry* current = block->find(string_id);
  // A string missing from its block counts as an empty original, so only a text without
  // conversions can be added there.
  std::u16string_view original = current ? std::u16string_view(current->text) : std::u16string_view();
  if (!translation_fits(original, text)) {
    HB_RC_TRACE("[-] Resource script: string %u keeps its text, the translation takes other arguments",
                         string_id);
    return false;
  }
  block->set(string_id, std::u16string(text), true);
  return true;
}

void _resource_set::apply_script(script_reader& reader) {
  std::u16string line, key, value;

  if (reader.find_section(u"string table")) {
    while (reader.read_line(line)) {
      if (!script_reader::split_key_value(line, key, value)) continue;
      if (std::optional<DWORD> id = first_number(key)) set_string(*id, value);
    }
  }

  if (std::optional<size_t> at = reader.find_section(u"dialog resources")) {
    while ((at = reader.find_section(u"dialog", at))) {
      // Lines ahead of the first "id" line go to resource number 0. An "id" that cannot be parsed
      // empties this, and the lines after it are skipped until a usable one, so they do not land
      // in the previous dialog.
      std::optional<res_id> dialog = res_id(0);
      int static_index = 0;
      while (reader.read_line(line)) {
        if (!script_reader::split_key_value(line, key, value)) continue;
        if (starts_with(line, u"id")) {
          dialog = parse_resource_id(value);
        } else if (!dialog) {
          continue;
        } else if (starts_with(line, u"caption")) {
          set_dialog_caption(*dialog, value);
        } else if (starts_with(line, u"static") || starts_with(line, u"ctrl65535")) {
          // Static controls share one id and are told apart by order: the first such line of the
          // section gets index 0, the second 1. The count goes up even if nothing was found, so
          // leaving out a line shifts the texts after it.
          set_dialog_item_text(*dialog, _dialog_item_data::static_id, value, static_index++);
        } else if (std::optional<DWORD> control = first_number(key)) {
          set_dialog_item_text(*dialog, *control, value, 0);
        }
      }
    }
  }

  if (std::optional<size_t> at = reader.find_section(u"menu resources")) {
    while ((at = reader.find_section(u"menu", at))) {
      std::optional<res_id> menu = res_id(0);
      while (reader.read_line(line)) {
        if (!script_reader::split_key_value(line, key, value)) continue;
        if (starts_with(line, u"id")) {
          menu = parse_resource_id(value);
          continue;
        }
        if (!menu) continue;
        std::optional<DWORD> command = first_number(key);
        // Checked before the casts below, which would turn 65636 into command 100.
        if (!command || *command > 0xFFFF) continue;
        // "item100" names the item with command 100, "popup100" the pop-up whose first non-zero
        // direct command is 100. The results are dropped, so a line for an absent item changes
        // nothing.
        if (starts_with(line, u"item")) set_menu_item_text(*menu, static_cast<WORD>(*command), value);
        else if (starts_with(line, u"popup")) set_popup_text(*menu, static_cast<WORD>(*command), value);
      }
    }
  }
  // The script's own "macros" section has no effect: macros come only
  // from "rc_macro.lst".
}

int _resource_set::set_dialog_caption(const res_id& dialog, std::u16string_view text) {
  auto* n = dialogs.find(dialog);
  if (!n) return -1;
  n->value->caption = sz_or_ord::of_text(std::u16string(text));
  n->value->changed = true;
  return 0;
}

// Only a dialog that is not loaded gives -1; a control that is not found still gives 0. `index`
// picks among controls with the same id.
int _resource_set::set_dialog_item_text(const res_id& dialog, DWORD control, std::u16string_view text, int index) {
  auto* n = dialogs.find(dialog);
  if (!n) return -1;
  if (_dialog_item_data* item = n->value->find_item(control, index)) {
    item->text = sz_or_ord::of_text(std::u16string(text));
    item->changed = true;
  }
  return 0;
}

// Returns -2 when the menu is not loaded and -1 when it has no such command.
int _resource_set::set_menu_item_text(const res_id& menu, WORD command, std::u16string_view text) {
  auto* n = menus.find(menu);
  if (!n) return -2;
  _menu_item* item = n->value->find_command(command);
  if (!item) return -1;
  set_text(item->text, text);
  item->changed = true;
  return 0;
}

int _resource_set::set_popup_text(const res_id& menu, WORD command, std::u16string_view text) {
  auto* n = menus.find(menu);
  if (!n) return -2;
  _menu_item* item = n->value->find_popup(command);
  if (!item) return -1;
  set_text(item->text, text);
  item->changed = true;
  return 0;
}

// Each round searches from the start again, so macros inside an inserted value are expanded too.
// The limits on rounds and length stop a macro that contains itself. The first '<' that opens no
// known macro ends the work, and macros behind it stay as they are.
void _resource_set::expand_macros(std::u16string& text) const {
  for (int replaced = 0; replaced < max_macro_replacements; ++replaced) {
    size_t open = text.find(u'<');
    if (open == std::u16string::npos) return;
    size_t close = text.find(u'>', open);
    if (close == std::u16string::npos || close - open >= 100) return;
    std::u16string name = text.substr(open + 1, close - open - 1);
    auto* n = macros.find(name.c_str());
    if (!n) return;
    const std::u16string& value = n->value->value;
    // The length after replacement, with 2 for the brackets: "<A> on" with a value of 5 characters
    // gives 6 - 1 - 2 + 5 = 8.
    if (text.size() - name.size() - 2 + value.size() > max_expanded_length) return;
    text.replace(open, close - open + 1, value);
  }
}

void _resource_set::expand_all_macros() {
  if (!macros.count) return;
  for (auto* n = string_blocks.first(); n; n = string_blocks.next(n)) {
    auto& entries = n->value->entries;
    for (auto* e = entries.first(); e; e = entries.next(e)) {
      // As with a translation: a macro whose value changes the arguments
      // the string takes (a '%' in a product name) leaves it unexpanded.
      std::u16string expanded = e->value->text;
      expand_macros(expanded);
      // With "50% sure" for <P>, "<P> %s" goes from "s;" to "s;s;", because "% s" reads as a
      // conversion with a space flag. The text compared with is the one set_string accepted, so
      // the original's arguments still hold. Dialog and menu texts below are expanded in place
      // without this test.
      if (same_printf_conversions(e->value->text, expanded)) {
        e->value->text = std::move(expanded);
      } else {
        HB_RC_TRACE("[-] Resource script: string %u keeps its macros, their values take other arguments",
                    static_cast<unsigned>(e->value->id));
      }
    }
  }
  for (auto* n = dialogs.first(); n; n = dialogs.next(n)) {
    _dialog_data* dialog = n->value;
    if (!dialog->caption.is_number) expand_macros(dialog->caption.text);
    for (auto* i = dialog->items.first; i; i = i->next) {
      if (i->data->text.is_text()) expand_macros(i->data->text.text);
    }
  }
  // A named function object, because the walk has to call itself for the items of each pop-up.
  struct walker {
    const _resource_set& set;
    void operator()(_menu_item_list& list) const {
      for (auto* i = list.first; i; i = i->next) {
        if (i->data->text) set.expand_macros(*i->data->text);
        if (i->data->is_popup()) (*this)(i->data->items);
      }
    }
  };
  for (auto* n = menus.first(); n; n = menus.next(n)) walker{*this}(*n->value);
}
