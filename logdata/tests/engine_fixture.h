// A database object over the real driver manager and driver, with its
// settings file, database and logs in a fresh folder of the test's root.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "connection/database.h"

namespace enginetest {

class Engine : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The module folder (with its trailing separator) and the files in it.
  std::string folder;
  std::string db_path() const { return folder + "hb_data.mdb"; }
  std::string ini_path() const { return folder + "hb_data.ini"; }
  std::string log_path() const { return folder + "hb_data.log"; }

  // The hb_data.log lines without their "[0x..]  date\t" prefix.
  std::vector<std::string> log_texts() const;
  bool logged(const std::string& text) const;
  // Forgets what was logged so far.
  void clear_log() const;
  std::string ini(const std::string& section, const std::string& key) const;
  void set_ini(const std::string& section, const std::string& key, const char* value) const;

  // Opens a connection on a fresh database; fails the test when it cannot.
  void open();
  table_node* table(const char* name);

  std::unique_ptr<database> db;
  // Statements the engine ran, in order.
  std::vector<std::string> statements;
};

// Owned column and table descriptors for the tests.
struct columns_spec {
  struct column {
    std::string caption;
    int32_t field_id;
    uint32_t type_code;
    uint32_t flags;
  };
  std::vector<column> list;
  std::vector<column_descriptor> descriptors;
  column_descriptor* build();
};

struct table_spec {
  std::string name;
  int32_t first_limit = 0;
  int32_t second_limit = 0;
  std::string description;
  columns_spec columns;
  table_descriptor descriptor;
  table_descriptor* build();
};

int file_mode(const std::string& path);
uint32_t count_records_of(database* db, const char* table);
bool exists(const std::string& path);

}  // namespace enginetest
