// Fuzz target: any bytes as the /makeinfo step's source description, read,
// refreshed from the archives in the source folder (made once: one holding
// the engine's module, one without), and written with the archives copied
// under stamped names, which is read back. Both models keep every bound
// and link.
#include <windows.h>

#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "update/core/error_list.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"
#include "update_model_checks.h"
#include "zip_fixture.h"

namespace {

std::string source_folder() { return hbfuzz::root_folder() + "source/"; }
std::string target_folder() { return hbfuzz::root_folder() + "target/"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  settings().write_log = false;
  std::filesystem::create_directories(source_folder());
  std::filesystem::create_directories(target_folder());
  HB_FUZZ_CHECK(updtest::write_zip(source_folder() + "core.zip", {{"QUPDATE.DLL", "not a module"}}));
  HB_FUZZ_CHECK(updtest::write_zip(source_folder() + "rules.zip", {{"rules.txt", "allow all"}}));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  settings().download_dir = source_folder();
  settings().target_dir = target_folder();
  hbfuzz::write_file(source_folder() + "update.src", std::string_view(reinterpret_cast<const char*>(data), size));
  CUpdateParser parser;
  if (!parser.load_file("update.src")) {
    clear_errors();
    return 0;
  }
  parser.refresh_from_disk();
  hbfuzz::check_update_model(parser);
  const bool written = parser.write_description("update2.qus");
  clear_errors();
  if (!written) return 0;
  settings().download_dir = target_folder();
  CUpdateParser again;
  if (again.load_file("update2.qus")) hbfuzz::check_update_model(again);
  clear_errors();
  return 0;
}
