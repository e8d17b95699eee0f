// The log writer's table: opening (made or brought up to date first), closing, the live-update switch.
#include "plugin_fw/log/hb_log_impl.h"

#include "base/ini.h"
#include "base/trace_log.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

constexpr char kGeneralSection[] = "General";
constexpr char kLiveUpdateKey[] = "LogLiveUpdate";
constexpr uint32_t kSelectSize = 4096;
// update_table: drop the columns the plug-in no longer has, add the new.
constexpr uint32_t kUpdateColumns = 3;

}  // namespace

hb_log_impl::~hb_log_impl() {
  if (records) records->Release();
  records = nullptr;
  log_service = nullptr;
  open_failed = false;
}

bool hb_log_impl::open() {
  if (records) return true;
  if (open_failed) return false;
  log_service = get_log_service();
  if (!log_service) return false;
  // Set until the table is open: a failed open is not retried before close.
  open_failed = true;
  if (!open_table()) return false;
  open_failed = false;
  if (read_live_update()) ask_for_notices();
  return true;
}

table_descriptor* hb_log_impl::make_table(harbelt_data2* service) {
  int connected = 0;
  if (!service || service->is_open(&connected) != 0 || connected != 1) return nullptr;
  table_descriptor* table = nullptr;
  column_descriptor* fields = nullptr;
  unsigned count = 0;
  get_log_descriptors(&table, nullptr);
  get_log_columns(&fields, &count, nullptr, nullptr);
  if (!table || !table->name || !fields || count == 0) return nullptr;
  table->column_count = count;
  table->columns = fields;
  const int32_t made = service->table_exists(table->name) == 0
                           ? service->update_table(table, nullptr, kUpdateColumns)
                           : service->create_table(table, nullptr);
  return made == 0 ? table : nullptr;
}

bool hb_log_impl::open_table() {
  table_descriptor* table = make_table(log_service);
  if (!table) return false;
  char select[kSelectSize] = {};
  if (log_service->build_select(table->name, select, sizeof select) != 0) return false;
  harbelt_log2* opened = nullptr;
  if (log_service->open_query(select, 0, &opened) != 0 || !opened) return false;
  records = opened;
  return true;
}

void hb_log_impl::close() {
  if (records) records->Release();
  records = nullptr;
  log_service = nullptr;
  open_failed = false;
}

bool hb_log_impl::read_live_update() {
  if (live_update == -1) {
    const char* ini = get_host_ini_path();
    // A host path too long for a settings file leaves the switch off.
    const bool on = ini && ini_read_bool(kGeneralSection, kLiveUpdateKey, false, ini);
    if (ini) ini_write_bool(kGeneralSection, kLiveUpdateKey, on, ini);
    live_update = on ? 1 : 0;
  }
  return live_update == 1;
}

// Viewers of other processes hear of every record the plug-in writes.
void hb_log_impl::ask_for_notices() {
  harbelt_log2* notifying = nullptr;
  const HRESULT asked = records->QueryInterface(IID_harbelt_log2, reinterpret_cast<void**>(&notifying));
  if (asked == E_NOINTERFACE) return;
  if (FAILED(asked) || !notifying) {
    // The log still takes records; only the live notices are lost.
    trace_log::write(nullptr, "[hb_log_impl::open] no notifying record set: %08X", static_cast<unsigned>(asked));
    return;
  }
  notifying->set_notify(1);
  notifying->Release();
}
