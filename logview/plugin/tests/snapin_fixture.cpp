// The snap-in's test installation: files, log table, icons, settings and registration; hbconsole in script mode.
#include "snapin_fixture.h"

#include <hb_testing.h>

#include <filesystem>
#include <sstream>

#include "hb_test.h"
#include "interfaces/field_types.h"
#include "module/engine_binding.h"
#include "pe_writer.h"

namespace snapintest {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string braced(REFCLSID id) {
  OLECHAR wide[39] = {};
  StringFromGUID2(id, wide, 39);
  std::string text;
  for (int i = 0; wide[i]; ++i) text += static_cast<char>(wide[i]);
  return text;
}

HWND find_text(HWND parent, const std::string& text) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char here[256] = {};
    GetWindowTextA(child, here, sizeof here);
    if (text == here) return child;
    if (HWND found = find_text(child, text)) return found;
  }
  return nullptr;
}

void SnapIn::SetUp() {
  LogModule::SetUp();
  install({"hb_log.dll", "hb_log.en", "hb_log.de", "rc_macro.lst", "hb_data.dll", "hb_data.en", "hb_data.de"});
  // A log table of two records, made before the snap-in opens the database.
  ASSERT_EQ(bind_data_engine(), 0);
  harbelt_data2* engine = get_log_database();
  ASSERT_NE(engine, nullptr);
  logtest::create_table(engine, "conns", {{"Id", 1, field_type::key}, {"Text", 2, field_type::string}});
  logtest::add_record(engine, "conns", {{2, logtest::bytes_of("first record")}});
  logtest::add_record(engine, "conns", {{2, logtest::bytes_of("second record")}});
  release_log_database(engine);
  unbind_data_engine();
  // Two icons: red (closed) and blue (open), 16 and 32 pixels each.
  logtest::pe_spec icons;
  icons.groups = {{{{16, 32, RGB(200, 0, 0), 1}, {32, 32, RGB(200, 0, 0), 2}}},
                  {{{16, 32, RGB(0, 0, 200), 3}, {32, 32, RGB(0, 0, 200), 4}}}};
  ASSERT_TRUE(logtest::write_file(icons_file(), logtest::make_pe(icons).bytes));
  write_ini();
}

void SnapIn::TearDown() {
  if (module) FreeLibrary(module);
  module = nullptr;
  LogModule::TearDown();
}

void SnapIn::install(const std::vector<const char*>& names) {
  namespace fs = std::filesystem;
  for (const char* name : names) {
    const fs::path from = fs::path(hbtest::out_dir()) / name, to = fs::path(folder) / name;
    if (fs::exists(from) && !fs::exists(to)) fs::copy_file(from, to);
  }
}

void SnapIn::write_ini() {
  const std::string icons = icons_file();
  const std::string text = "[Main]\nChilds=Conns,Folder\n"
                           "[Conns]\nDisplayName=Connections\nDataTable=conns\nCanAddFilter=yes\n"
                           "Icon=" + icons + ", 0\nOpenIcon=" + icons + ", 1\n"
                           "[Folder]\nDisplayName=More logs\nChilds=Again\nIcon=" + icons + ", 1\n"
                           "[Again]\nDisplayName=Connections again\nDataTable=conns\n";
  ASSERT_TRUE(hbtest::write_file(ini_path(), text));
}

void SnapIn::load_and_register() {
  module = LoadLibraryA((folder + "hb_log.dll").c_str());
  ASSERT_NE(module, nullptr);
  auto do_register = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
  ASSERT_NE(do_register, nullptr);
  ASSERT_EQ(do_register(), S_OK);
}

std::vector<std::string> SnapIn::run_console(const std::vector<std::string>& commands, int* code) {
  std::vector<std::string> args = {hbtest::out_dir() + "/hbconsole", kSnapinName};
  args.insert(args.end(), commands.begin(), commands.end());
  hbtest::program_result result = hbtest::run_program(args, hbtest::this_environment());
  *code = result.code;
  return lines_of(result.output);
}

}  // namespace snapintest
