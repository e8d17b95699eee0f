// The engine's error and repair dialogs: missing ODBC components, a
// damaged database, a failed connection, the repair settings and the
// progress of a repair or re-creation.
#pragma once

#include <cstdint>

#include "base/string.h"
#include "ui/dlg_impl.h"

class database;

// A text of the module's string table, as the dialogs show it.
// The "ODBC Error..." box: the collected errors under "ODBC Error".
void show_odbc_error_box(HWND owner, const _string& error_text);

class odbc_error_dlg : public dlg_impl {
 public:
  odbc_error_dlg();
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;

  _string error_text;
  uint8_t offer_hide = 1;
};

class corrupt_db_dlg : public dlg_impl {
 public:
  corrupt_db_dlg();
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;

  _string error_text;
};

class connect_error_dlg : public dlg_impl {
 public:
  connect_error_dlg();
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;

  _string message;  // shown in place of the template's "Error"
  _string error_text;
  _string link_key;
  _string link_address;
  uint8_t offer_hide = 1;
};

class repair_dlg : public dlg_impl {
 public:
  repair_dlg();
  LRESULT on_init_dialog() override;
  void on_ok() override;

  // The database file; the dialog shows its name and size.
  _string database_path;
};

class repair_progress_dlg : public dlg_impl {
 public:
  repair_progress_dlg();
  LRESULT on_init_dialog() override;

  // Operations.
  static constexpr int32_t repair_at_startup = 1;
  static constexpr int32_t create_new = 2;
  static constexpr int32_t repair_now = 3;

  database* owner = nullptr;
  int32_t operation = 0;
  int32_t repair_flag = 1;
};

// The help-link keys and their default addresses.
extern const char* const odbc_install_link_key;
extern const char* const odbc_install_link_address;
extern const char* const corrupt_database_link_key;
extern const char* const corrupt_database_link_address;
