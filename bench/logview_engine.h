// What hb_log's benchmarks share: hb_data.dll copied beside the module
// folder, bound and opened as hb_log binds it, tables made through
// harbelt_data2 and records added through record sets, and a stop watch.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "base/trace_log.h"
#include "bench_root.h"
#include "interfaces/engine_records.h"
#include "interfaces/field_types.h"
#include "interfaces/harbelt_data.h"
#include "module/engine_binding.h"
#include "module/log_testing.h"

namespace logbench {

// Makes <root>/<name>/ the folder of hb_log's module in this process, with
// the traces off; the folder with its closing slash.
inline std::string module_folder(const bench_root& root, const char* name) {
  HbRootPath();
  trace_log::set_flags(0);
  std::string folder = root.path() + "/" + name + "/";
  std::filesystem::create_directories(folder);
  log_test_set_module(GetModuleHandleA(nullptr), folder.c_str());
  return folder;
}

inline double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The deliverables' folder: HB_OUT_DIR, else "out" beside the benchmarks'
// folder of the build.
inline std::filesystem::path out_dir() {
  if (const char* given = std::getenv("HB_OUT_DIR"); given && *given) return given;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "out";
}

// Binds hb_data.dll copied into the module's folder; the engine, null on
// failure.
inline harbelt_data2* bind_engine(const std::string& folder) {
  std::error_code failed;
  std::filesystem::copy_file(out_dir() / "hb_data.dll", folder + "hb_data.dll", failed);
  if (failed || bind_data_engine() != 0) return nullptr;
  return get_log_database();
}

struct column_spec {
  const char* caption;
  uint32_t field_id;
  uint32_t type_code;
};

inline bool create_table(harbelt_data2* engine, const char* name,
                         std::vector<column_spec> columns) {
  std::vector<column_descriptor> descriptors(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    descriptors[i].caption = const_cast<char*>(columns[i].caption);
    descriptors[i].field_id = columns[i].field_id;
    descriptors[i].type_code = columns[i].type_code;
  }
  table_descriptor table;
  table.flags = table_flag::name | table_flag::columns;
  table.name = const_cast<char*>(name);
  table.column_count = static_cast<uint32_t>(descriptors.size());
  table.columns = descriptors.data();
  return engine->create_table(&table, nullptr) == 0;
}

using record_fields = std::vector<std::pair<uint32_t, std::string>>;

// Adds records through one record set: each a list of field ids and bytes.
inline bool add_records(harbelt_data2* engine, const char* table,
                        const std::vector<record_fields>& records) {
  harbelt_log2* set = nullptr;
  const std::string statement = std::string("select * from ") + table + " where 1 = 0";
  if (engine->open_query(statement.c_str(), 0, &set) != 0 || !set) return false;
  bool ok = true;
  for (const record_fields& fields : records) {
    ok = ok && set->add_new() == 0;
    for (const auto& [id, bytes] : fields)
      ok = ok && set->set_field(id, bytes.data(), static_cast<uint32_t>(bytes.size())) == 0;
    ok = ok && set->update(nullptr) == 0;
  }
  set->Release();
  return ok;
}

// The ten-column "conns" table the grid's benchmarks read (a key, a record
// time, numbers, addresses and texts), its [Fields] lines written to ini,
// with rows records of varied values.
inline bool make_conns_table(harbelt_data2* engine, const std::string& ini, int rows) {
  WritePrivateProfileStringA("Conns", "DataTable", "conns", ini.c_str());
  const char* captions[] = {"Id", "Time", "Port", "Address", "Text", "Size", "Count", "Peer", "Local", "Note"};
  const uint32_t types[] = {field_type::key,      field_type::date_time, field_type::word,     field_type::ip_address,
                            field_type::string,   field_type::dword,     field_type::long_int, field_type::ip_address,
                            field_type::word,     field_type::string};
  const char* tokens[] = {"TEXT_KEY",   "TEXT_DATETIME", "TEXT_WORD",   "TEXT_IPADDR", "TEXT_STRING",
                          "TEXT_DWORD", "TEXT_LONG",     "TEXT_IPADDR", "TEXT_WORD",   "TEXT_STRING"};
  std::vector<column_descriptor> columns;
  for (int i = 0; i < 10; ++i) {
    column_descriptor c;
    c.caption = const_cast<char*>(captions[i]);
    c.field_id = static_cast<uint32_t>(i + 1);
    c.type_code = types[i];
    c.flags = i == 1 ? column_flag::age_column : 0;
    columns.push_back(c);
    const std::string definition = std::string("\"") + captions[i] + "\", VISIBLE, 80, " + tokens[i];
    WritePrivateProfileStringA("Fields", std::to_string(i + 1).c_str(), definition.c_str(), ini.c_str());
  }
  table_descriptor table;
  table.flags = table_flag::name | table_flag::columns;
  table.name = const_cast<char*>("conns");
  table.column_count = static_cast<uint32_t>(columns.size());
  table.columns = columns.data();
  if (engine->create_table(&table, nullptr) != 0) return false;
  std::vector<record_fields> records;
  for (int i = 0; i < rows; ++i) {
    const double time = 46000.0 + i / 1000.0;
    const uint32_t number = static_cast<uint32_t>(i * 7919);
    const std::string as_time(reinterpret_cast<const char*>(&time), sizeof time);
    const std::string as_number(reinterpret_cast<const char*>(&number), 4);
    const std::string as_word(reinterpret_cast<const char*>(&number), 2);
    records.push_back({{2, as_time}, {3, as_word}, {4, as_number}, {5, "row " + std::to_string(i)},
                       {6, as_number}, {7, as_number}, {8, as_number}, {9, as_word}, {10, "note"}});
  }
  return add_records(engine, "conns", records);
}

}  // namespace logbench
