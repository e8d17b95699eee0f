// The engine fixture: a database in a fresh folder, its logs and settings.
#include "engine_fixture.h"

#include <hb_testing.h>

#include <sys/stat.h>

#include <sstream>

#include "base/trace_log.h"
#include "connection/odbc_text.h"
#include "hb_test.h"
#include "module/engine_testing.h"

namespace enginetest {

namespace {
// Gives each test its own database object, with the module's folder, logs and links file
// redirected to a new temporary folder. SetUp resets the module, sets those paths and the
// statement observer, and only then creates the database, so its constructor already runs under
// them. The observer appends each statement it is given to the fixture's vector, passed as
// context. The helpers read logs and settings back from disk, and the spec builders lend out
// pointers into their own storage.
void record_statement(const char* statement, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(statement);
}
}  // namespace

void Engine::SetUp() {
  engine_test_reset();
  HbRootPath();
  folder = hbtest::make_temp_dir("engine") + "/";
  set_engine_module_folder(folder.c_str());
  set_engine_log_names(log_path().c_str(), (folder + "cleaner.log").c_str());
  set_links_file((folder + "hb_links.ini").c_str());
  trace_log::set_flags(trace_log::flag_files);
  set_statement_observer(record_statement, &statements);
  db = std::make_unique<database>();
}

void Engine::TearDown() {
  // The database goes first, while the paths and the observer are still in place and the
  // statements vector still exists.
  db.reset();
  engine_test_reset();
}

std::vector<std::string> Engine::log_texts() const {
  std::vector<std::string> out;
  std::istringstream in(hbtest::read_file(log_path()));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Cuts at the first tab only, so later tabs stay in the text; a line without a tab is kept
    // whole.
    size_t tab = line.find('\t');
    out.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
  }
  return out;
}

bool Engine::logged(const std::string& text) const {
  for (const auto& line : log_texts())
    if (line == text) return true;
  return false;
}

void Engine::clear_log() const { hbtest::write_file(log_path(), ""); }

std::string Engine::ini(const std::string& section, const std::string& key) const {
  char value[1024] = {};
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "<none>", value, sizeof value, ini_path().c_str());
  return value;
}

void Engine::set_ini(const std::string& section, const std::string& key, const char* value) const {
  // A null value removes the key from the section.
  WritePrivateProfileStringA(section.c_str(), key.c_str(), value, ini_path().c_str());
}

void Engine::open() {
  // A failed ASSERT returns from open() alone; the calling test goes on.
  ASSERT_EQ(db->open_connection(), 0) << hbtest::read_file(log_path());
  ASSERT_TRUE(db->is_connected());
}

table_node* Engine::table(const char* name) {
  table_node* node = nullptr;
  db->find_table(name, &node);
  return node;
}

column_descriptor* columns_spec::build() {
  descriptors.clear();
  for (auto& c : list) {
    column_descriptor d;
    // The descriptor points into the spec's string, so the spec has to stay alive and unchanged
    // while the descriptors are in use.
    d.caption = c.caption.data();
    d.field_id = c.field_id;
    d.type_code = c.type_code;
    d.flags = c.flags;
    descriptors.push_back(d);
  }
  return descriptors.empty() ? nullptr : descriptors.data();
}

table_descriptor* table_spec::build() {
  descriptor = table_descriptor{};
  descriptor.name = name.data();
  descriptor.first_limit = first_limit;
  descriptor.second_limit = second_limit;
  descriptor.description = description.empty() ? nullptr : description.data();
  descriptor.columns = columns.build();
  descriptor.column_count = static_cast<uint32_t>(columns.list.size());
  return &descriptor;
}

int file_mode(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return -1;
  // Keeps the permission bits alone: a regular file's 0100644 becomes 0644.
  return static_cast<int>(st.st_mode & 0777);
}

uint32_t count_records_of(database* db, const char* table) { return count_records(db->connection(), table); }

bool exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace enginetest
