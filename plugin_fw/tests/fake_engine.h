// A logging engine that answers every call with a failure, and a record set
// whose answer to the query for the notifying interface is chosen: for the
// log writer's paths that the real engine never takes.
#pragma once

#include <windows.h>

#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_log.h"

namespace logtest {

// Defines an override that ignores its arguments and returns 1, where the calls written out below
// return 0 for success. The variable arguments are the parameter types, none for calls such as
// add_new. Because of override, a signature that no longer matches the interface stops the build.
// The macro is undefined at the end, so it does not reach the including file.
#define FAIL_CALL(name, ...) \
  int32_t name(__VA_ARGS__) override { return 1; }

// A record set in which only the COM methods and set_notify do anything. It is a plain member of
// fake_engine and lives as long as that does, whatever its reference count says.
class fake_records final : public harbelt_log2 {
 public:
  // Set by a test before the code under test runs: a success code makes QueryInterface hand out
  // this object, a failure code gives null and that same code.
  HRESULT query_answer = E_FAIL;
  int notify = 0;
  // Starts at 1 for the owner, so a test can see whether the references handed out were all given
  // back: the count is then 1 again.
  ULONG references = 1;

  // The interface id is ignored, so the chosen answer holds for any interface asked for.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = SUCCEEDED(query_answer) ? static_cast<harbelt_log2*>(this) : nullptr;
    // By the COM rule the caller owns a reference to each pointer it gets. After open_query and
    // one successful query the count is 3, and two Release calls bring it back to 1.
    if (*out) AddRef();
    return query_answer;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  // Counts down only and deletes nothing, as the object is not on the heap by itself.
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  int32_t set_notify(int on) override {
    notify = on;
    return 0;
  }
  FAIL_CALL(is_open, int*)
  FAIL_CALL(add_new)
  FAIL_CALL(edit, uint32_t)
  FAIL_CALL(update, uint32_t*)
  FAIL_CALL(cancel_update)
  FAIL_CALL(set_field, uint32_t, const void*, uint32_t)
  FAIL_CALL(get_field, uint32_t, void*, uint32_t*)
  FAIL_CALL(delete_record, uint32_t)
  FAIL_CALL(get_record_count, int*)
  FAIL_CALL(get_field_count, int*)
  FAIL_CALL(get_first_field, field_position*)
  FAIL_CALL(get_next_field, field_description*, field_position*)
  FAIL_CALL(get_field_description, int, field_description*)
  FAIL_CALL(move_next)
  FAIL_CALL(move_prev)
  FAIL_CALL(move_first)
  FAIL_CALL(move_last)
  FAIL_CALL(go_to_bookmark, uint32_t)
  FAIL_CALL(get_bookmark, uint32_t*)
  FAIL_CALL(get_position, int*)
  FAIL_CALL(set_absolute_position, int)
  FAIL_CALL(move_relative, int)
  FAIL_CALL(requery)
  FAIL_CALL(set_open, int)
  FAIL_CALL(cancel)
  FAIL_CALL(get_field_by_index, int, void*, uint32_t*)
  FAIL_CALL(get_field_by_name, const char*, void*, uint32_t*)
  FAIL_CALL(set_field_by_index, int, const void*, uint32_t)
  FAIL_CALL(move_first_quiet)
  FAIL_CALL(move_next_quiet)
  FAIL_CALL(get_position_quiet, int*)
  FAIL_CALL(set_absolute_position_quiet, int)
  FAIL_CALL(move_relative_quiet, int)
  FAIL_CALL(reset_edit)
  FAIL_CALL(get_column_names, uint32_t, column_names*)
  FAIL_CALL(get_column_names_by_index, int, column_names*)
  FAIL_CALL(get_notify, int*)
};

// Open, with any table, and its one record set.
class fake_engine final : public harbelt_data2 {
 public:
  fake_records records;
  // Goes up with each create_table call, so a test can tell whether a table was asked for.
  int tables_made = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The engine keeps no count: both calls answer 1, and its lifetime is up to the test that
  // declares it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  int32_t is_open(int* out) override {
    *out = 1;
    return 0;
  }
  // Here 1 is the answer yes, for any name, and not the failure that FAIL_CALL returns.
  int32_t table_exists(const char*) override { return 1; }
  int32_t create_table(table_descriptor*, table_node**) override {
    ++tables_made;
    return 0;
  }
  // Leaves an empty text and does not look at the size, so the buffer needs room for at least one
  // character. open_query ignores its text, so nothing depends on it.
  int32_t build_select(const char*, char* buffer, uint32_t) override {
    buffer[0] = '\0';
    return 0;
  }
  // Every query gets the same record set, with one more reference for the caller to release. Two
  // open queries therefore share the notify value and the count.
  int32_t open_query(const char*, uint32_t, harbelt_log2** out) override {
    records.AddRef();
    *out = &records;
    return 0;
  }
  FAIL_CALL(get_engine_info, engine_info_record**)
  FAIL_CALL(connect, int)
  FAIL_CALL(get_table_info, raw_table_info*, table_descriptor*)
  FAIL_CALL(get_table_info_by_name, table_descriptor*)
  FAIL_CALL(register_client, const void*)
  FAIL_CALL(get_client_record, void**)
  FAIL_CALL(drop_table, table_node*)
  FAIL_CALL(add_columns, table_node*, const column_descriptor*, uint32_t)
  FAIL_CALL(drop_columns, table_node*, const int32_t*, uint32_t)
  FAIL_CALL(get_first_table, table_node**)
  FAIL_CALL(get_next_table, raw_table_info**, table_node**)
  FAIL_CALL(refresh_table_cache)
  FAIL_CALL(update_table, table_descriptor*, table_node**, uint32_t)
  FAIL_CALL(execute_sql, const char*, uint32_t)
  FAIL_CALL(format_column_name, uint32_t, uint32_t, char*, uint32_t)
  FAIL_CALL(start_cleaner, HWND, uint32_t)
  FAIL_CALL(create_database, HWND, uint32_t)
  FAIL_CALL(compact_database, HWND, uint32_t)
  FAIL_CALL(repair_database, HWND, uint32_t)
  FAIL_CALL(show_repair_progress, HWND, uint32_t)
};

#undef FAIL_CALL

}  // namespace logtest
