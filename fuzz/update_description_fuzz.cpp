// Fuzz target: any bytes as an update description ("update2.qus", from the
// network), read into the engine's model, written back as the /makeinfo
// step writes it and read again. Every field keeps its bound, a component
// file name is a plain name, every link points into the model, and the
// text written, when it reads back, gives a model that keeps them too.
#include <windows.h>

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "update/core/error_list.h"
#include "update/parser/description_text.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"
#include "update_model_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  settings().write_log = false;
  settings().download_dir = hbfuzz::root_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::write_file(settings().download_dir + "update2.qus",
                     std::string_view(reinterpret_cast<const char*>(data), size));
  CUpdateParser parser;
  // A refused description ends the run: its model is only checked whole.
  const bool read = parser.load_file("update2.qus");
  if (read) hbfuzz::check_update_model(parser);
  parser.find_application_by_exec("qupdate.dll");
  parser.find_component_by_archive("core.zip");
  parser.find_script("[Script]");
  const std::string text = description_text(parser, [](const update_application&) { return std::nullopt; });
  clear_errors();
  if (text.empty()) return 0;
  hbfuzz::write_file(settings().download_dir + "again.qus", text);
  CUpdateParser again;
  if (again.load_file("again.qus")) hbfuzz::check_update_model(again);
  clear_errors();
  return 0;
}
