// The log writer's registration in the viewer's "hb_log.ini": node, child lists and "Fields" lines.
#include <cstring>
#include <iterator>
#include <string>

#include "base/ini.h"
#include "base/string.h"
#include "base/trace_log.h"
#include "plugin_fw/log/hb_log_impl.h"

namespace {

// Describes a log in an ini file: each column becomes a line keyed by its field id, and the log
// becomes a section listed under its parent node. register_in_viewer drives the work. It collects
// the descriptors from the derived class, writes the field lines, has the table made when no
// record set is open, and then writes the parent and the node. A failure on the way leaves the
// lines already written in place. Child lists are read, searched for the name and written back
// whole.
constexpr char kViewerIni[] = "hb_log.ini";
constexpr char kMainSection[] = "Main";
constexpr char kChildsKey[] = "Childs";
// The shared text library's folder icon.
constexpr char kParentIcon[] = "hbst_ui.dll, 32";
constexpr int kTextSize = 256;
constexpr DWORD kChildsSize = 4096;

// The low nibble is compared as one value, not bit by bit: 3, visible and invisible together,
// gives "HIDE".
const char* display_word(uint32_t flags) {
  switch (flags & 0x0F) {
    case log_column_display::visible: return "VISIBLE";
    case log_column_display::invisible: return "INVISIBLE";
    default: return "HIDE";
  }
}

const char* alignment_word(uint32_t flags) {
  switch (flags & 0xF0) {
    case log_column_display::centred: return "FORMAT_CENTER";
    case log_column_display::right_aligned: return "FORMAT_RIGHT";
    default: return "";
  }
}

// The order of the tokens is the mapping, with codes counted from 1: code 1 gives "TEXT_KEY" and
// code 11 "TEXT_DATETIME", while 0 or 12 gives an empty text.
const char* renderer_for_type(unsigned type_code) {
  static const char* const tokens[] = {"TEXT_KEY",   "TEXT_BYTE",  "TEXT_CHAR",   "TEXT_WORD",
                                       "TEXT_SHORT", "TEXT_DWORD", "TEXT_LONG",   "TEXT_IPADDR",
                                       "TEXT_STRING", "TEXT_BINARY", "TEXT_DATETIME"};
  return type_code >= 1 && type_code <= std::size(tokens) ? tokens[type_code - 1] : "";
}

// LoadStringA cuts a longer text to 255 characters; id 0 and a missing string both give an empty
// text.
std::string load_text(HINSTANCE instance, uint32_t id) {
  char text[kTextSize] = {};
  if (id == 0 || LoadStringA(instance, id, text, sizeof text) <= 0) return {};
  return text;
}

// Adds name to the section's "Childs" unless it is listed there as a whole
// name (a longer name that contains it is another node).
void add_child(const char* section, const char* name, const char* ini) {
  char list[kChildsSize] = {};
  const DWORD length = GetPrivateProfileStringA(section, kChildsKey, "", list, sizeof list, ini);
  if (ini_text::list_has_name(list, name)) return;
  // A cut list is reported with the length sizeof list - 1 = 4095, so 4095 + 1 reaches the limit.
  // A list of exactly that length is refused too, as the two look alike.
  if (length + 1 >= sizeof list) {
    // Written back cut, the list would lose the children at its end.
    trace_log::write(nullptr, "[hb_log_impl::register_in_viewer] Childs of [%s] too long", section);
    return;
  }
  std::string value = list;
  if (!value.empty()) value += ", ";
  value += name;
  WritePrivateProfileStringA(section, kChildsKey, value.c_str(), ini);
}

// Field ids of the columns by their place in the default order, in column
// order within one place.
std::string default_order(const log_column_info* columns, unsigned count) {
  std::string order;
  // Field ids 5, 6 and 7 with sort positions 1, -1 and 0 give "7, 5": place 0 finds 7, place 1
  // finds 5, and -1 matches no place. A position of count or more is left out as well.
  for (unsigned place = 0; place < count; ++place)
    for (unsigned i = 0; i < count; ++i) {
      if (columns[i].sort_position != static_cast<int32_t>(place)) continue;
      if (!order.empty()) order += ", ";
      order += std::to_string(columns[i].field_id);
    }
  return order;
}

void write_icon(const char* section, const char* key, const char* module, uint32_t index, const char* ini) {
  // Without a module the key is not touched, so a value already in the file stays.
  if (!module) return;
  char value[MAX_PATH + 16];
  snprintf_z(value, sizeof value, "%s, %d", module, static_cast<int>(index));
  WritePrivateProfileStringA(section, key, value, ini);
}

}  // namespace

bool hb_log_impl::get_viewer_ini_path(char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  char executable[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, executable, sizeof executable);
  if (length == 0 || length >= MAX_PATH) return false;
  const char* slash = std::strrchr(executable, '\\');
  // The later of the two kinds of separator ends the folder: "C:/a\b.exe" gives a folder of 5
  // characters. With neither, slash stays null and the folder is empty.
  if (const char* other = std::strrchr(executable, '/'); !slash || (other && other > slash)) slash = other;
  const size_t folder = slash ? static_cast<size_t>(slash - executable) + 1 : 0;
  // A path too long is refused, never cut.
  if (folder + sizeof kViewerIni > static_cast<size_t>(size) || folder + sizeof kViewerIni > MAX_PATH) return false;
  std::memcpy(buffer, executable, folder);
  // sizeof counts the terminator, 11 bytes for this name, so the copy also ends the string, and
  // the length test above has allowed for it.
  std::memcpy(buffer + folder, kViewerIni, sizeof kViewerIni);
  return true;
}

bool hb_log_impl::write_field_line(const log_column_info* column, unsigned type_code, const char* ini_path) {
  if (!column || !ini_path) return false;
  HINSTANCE instance = get_resource_instance();
  if (!instance) return false;
  const std::string caption = load_text(instance, column->caption_id);
  std::string display = display_word(column->display_flags);
  // Flags 0x21 give "VISIBLE|FORMAT_RIGHT"; with a high nibble of 0 the bar is left out.
  if (column->display_flags & 0xF0) display = display + "|" + alignment_word(column->display_flags);
  // The column's own renderer wins; a null or empty one falls back to the token of the field's
  // type.
  const char* renderer = column->renderer && *column->renderer ? column->renderer : renderer_for_type(type_code);
  const char* rule = column->rule ? column->rule : "";
  char line[1024];
  // A column captioned Time, visible, 120 wide and of type code 11 without a renderer or rule
  // gives "Time", VISIBLE, 120, TEXT_DATETIME, with the comma and space kept before the empty
  // rule.
  snprintf_z(line, sizeof line, "\"%s\", %s, %d, %s, %s", caption.c_str(), display.c_str(),
             static_cast<int>(column->width), renderer, rule);
  char key[16];
  snprintf_z(key, sizeof key, "%d", static_cast<int>(column->field_id));
  WritePrivateProfileStringA("Fields", key, line, ini_path);
  return true;
}

bool hb_log_impl::register_in_viewer() {
  if (registered) return false;
  registered = true;  // a failure below is not retried
  HINSTANCE instance = get_resource_instance();
  if (!instance) return false;
  table_descriptor* table = nullptr;
  log_node_info* node = nullptr;
  get_log_descriptors(&table, &node);
  if (!table) return false;
  column_descriptor* fields = nullptr;
  log_column_info* columns = nullptr;
  unsigned field_count = 0, column_count = 0;
  get_log_columns(&fields, &field_count, &columns, &column_count);
  if (!fields || !field_count || !columns || !column_count) return false;
  char ini[MAX_PATH];
  if (!get_viewer_ini_path(ini, sizeof ini)) return false;
  for (unsigned i = 0; i < column_count; ++i) {
    // Stays 0 when no field has the column's id; the renderer is then empty unless the column
    // names its own.
    unsigned type_code = 0;
    for (unsigned f = 0; f < field_count; ++f)
      if (fields[f].field_id == static_cast<int32_t>(columns[i].field_id)) {
        type_code = fields[f].type_code;
        break;
      }
    write_field_line(&columns[i], type_code, ini);
  }
  // The table exists from here on, so the viewer shows a log without events
  // as empty rather than as a statement it cannot prepare.
  if (!records) make_table(get_log_service());
  // Without a node the field lines and the table are all there is to register, which counts as
  // success.
  if (!node) return true;
  write_parent(ini);
  if (!node->section) return false;
  write_node(*node, *table, columns, column_count, ini);
  return true;
}

void hb_log_impl::write_parent(const char* ini) {
  // The comparison ignores case, as the profile functions do for section names; otherwise a parent
  // "main" would be listed as its own child.
  if (_stricmp(parent_node, kMainSection) != 0) add_child(kMainSection, parent_node, ini);
  WritePrivateProfileStringA(parent_node, "Icon", kParentIcon, ini);
  WritePrivateProfileStringA(parent_node, "OpenIcon", kParentIcon, ini);
}

void hb_log_impl::write_node(const log_node_info& node, const table_descriptor& table,
                             const log_column_info* columns, unsigned column_count, const char* ini) {
  const char* section = node.section;
  add_child(parent_node, section, ini);
  const std::string display_name = load_text(get_resource_instance(), node.display_name_id);
  WritePrivateProfileStringA(section, "DisplayName", display_name.c_str(), ini);
  // An empty text stands in for a null name because WritePrivateProfileStringA deletes the key
  // when its value is null.
  WritePrivateProfileStringA(section, "DataTable", table.name ? table.name : "", ini);
  // The same cached switch decides in open whether notices are asked for, so the file and the
  // writer agree for this object's lifetime.
  ini_write_bool(section, "EnableDBNotify", read_live_update(), ini);
  write_icon(section, "Icon", node.icon_module, node.icon_index, ini);
  write_icon(section, "OpenIcon", node.open_icon_module, node.open_icon_index, ini);
  WritePrivateProfileStringA(section, "DefaultOrder", default_order(columns, column_count).c_str(), ini);
  WritePrivateProfileStringA(section, "CanAddFilter", node.can_add_filter ? "1" : "0", ini);
  WritePrivateProfileStringA(section, "CanClearLog", "1", ini);
}
