// A harbelt_data2 that passes every call to the real engine and records
// the statements opened through it, so tests see what the caches ask.
#pragma once

#include <string>
#include <vector>

#include "interfaces/harbelt_data.h"

namespace logtest {

// Wraps a real engine so a test can watch and disturb the traffic to it. Calls go straight through
// with their arguments and results unchanged, except that connect can be made to fail and
// open_query first notes its statement. The creator owns the proxy and must keep it alive until
// callers have released theirs, because the reference count is only kept for inspection and never
// deletes the object.
class counting_engine final : public harbelt_data2 {
 public:
  // Holds a reference to engine while it lives.
  explicit counting_engine(harbelt_data2* engine);
  ~counting_engine();

  // Every statement of open_query, in order.
  std::vector<std::string> statements;
  // connect calls, and whether opening fails (the real engine is not asked).
  int connects = 0;
  bool refuse_open = false;
  // How many references callers hold beyond the creator's.
  long references() const { return count_ - 1; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  // Reaching zero destroys nothing. With the count starting at 1 for the creator, two callers'
  // AddRefs make it 3 and references() gives 2; balanced callers bring that back to 0.
  ULONG STDMETHODCALLTYPE Release() override { return --count_; }

  int32_t get_engine_info(engine_info_record** out) override { return real_->get_engine_info(out); }
  int32_t connect(int mode) override {
    // Refused attempts are counted as well, so a test can see how often opening was tried. Other
    // modes still reach the real engine while refuse_open is set.
    ++connects;
    return refuse_open && mode == connect_mode::open ? 1 : real_->connect(mode);
  }
  int32_t is_open(int* out) override { return real_->is_open(out); }
  int32_t get_table_info(raw_table_info* table, table_descriptor* descriptor) override {
    return real_->get_table_info(table, descriptor);
  }
  int32_t get_table_info_by_name(table_descriptor* descriptor) override {
    return real_->get_table_info_by_name(descriptor);
  }
  int32_t table_exists(const char* name) override { return real_->table_exists(name); }
  int32_t register_client(const void* record) override { return real_->register_client(record); }
  int32_t get_client_record(void** out) override { return real_->get_client_record(out); }
  int32_t create_table(table_descriptor* descriptor, table_node** out) override {
    return real_->create_table(descriptor, out);
  }
  int32_t drop_table(table_node* node) override { return real_->drop_table(node); }
  int32_t add_columns(table_node* node, const column_descriptor* columns, uint32_t count) override {
    return real_->add_columns(node, columns, count);
  }
  int32_t drop_columns(table_node* node, const int32_t* field_ids, uint32_t count) override {
    return real_->drop_columns(node, field_ids, count);
  }
  int32_t get_first_table(table_node** out) override { return real_->get_first_table(out); }
  int32_t get_next_table(raw_table_info** out, table_node** node) override {
    return real_->get_next_table(out, node);
  }
  int32_t refresh_table_cache() override { return real_->refresh_table_cache(); }
  int32_t open_query(const char* statement, uint32_t flags, harbelt_log2** out) override {
    // Recorded before the engine answers, so failed queries are listed too. A null statement is
    // noted as an empty string but passed on as null. Statements given to execute_sql are not
    // recorded.
    statements.push_back(statement ? statement : "");
    return real_->open_query(statement, flags, out);
  }
  int32_t build_select(const char* table, char* buffer, uint32_t length) override {
    return real_->build_select(table, buffer, length);
  }
  int32_t update_table(table_descriptor* descriptor, table_node** out, uint32_t flags) override {
    return real_->update_table(descriptor, out, flags);
  }
  int32_t execute_sql(const char* statement, uint32_t unused) override {
    return real_->execute_sql(statement, unused);
  }
  int32_t format_column_name(uint32_t field_id, uint32_t type_code, char* buffer,
                             uint32_t length) override {
    return real_->format_column_name(field_id, type_code, buffer, length);
  }
  int32_t start_cleaner(HWND parent, uint32_t unused) override {
    return real_->start_cleaner(parent, unused);
  }
  int32_t create_database(HWND parent, uint32_t flags) override {
    return real_->create_database(parent, flags);
  }
  int32_t compact_database(HWND parent, uint32_t unused) override {
    return real_->compact_database(parent, unused);
  }
  int32_t repair_database(HWND parent, uint32_t flags) override {
    return real_->repair_database(parent, flags);
  }
  int32_t show_repair_progress(HWND parent, uint32_t flags) override {
    return real_->show_repair_progress(parent, flags);
  }

 private:
  // Holds one reference, taken in the constructor and given back in the destructor.
  harbelt_data2* real_;
  long count_ = 1;
};

}  // namespace logtest
