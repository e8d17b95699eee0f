// The settings dialogs' texts and message boxes from the module's string table.
#include "ui_text.h"

#include "base/module.h"
#include "base/string.h"
#include "settings_dialog_ids.h"

// Loads dialog strings by id from the module's resources, with "" standing in when no text was
// loaded; the formatted variant and the message box both go through this lookup.
std::string ui_text(UINT id) {
  ::module* m = get_module();
  _string text;
  text.load_string(id, m ? m->resource_instance : nullptr);
  return text.data ? text.data : "";
}

std::string ui_text(UINT id, const char* argument) {
  const std::string format = ui_text(id);
  std::string out;
  const size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  // Only the first "%s" is replaced; at + 2 steps over its two characters, and a null argument
  // inserts nothing.
  return format.substr(0, at) + (argument ? argument : "") + format.substr(at + 2);
}

int ui_message(HWND owner, UINT text_id, UINT type) {
  return MessageBoxA(owner, ui_text(text_id).c_str(), ui_text(IDS_MESSAGE_CAPTION).c_str(), type);
}
