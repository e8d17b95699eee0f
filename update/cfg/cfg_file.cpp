// Loading and storing the configuration store's file, with its traces.
#include <vector>

#include <windows.h>

#include "base/trace_log.h"
#include "update/cfg/rule_storage_cfg.h"

namespace {

constexpr const char* kLog = "qupdate.log";

// The error code is read first, because closing the handle or parsing may change it before it is
// traced. The store is then given empty input, the same as for a missing file.
bool load_failed(rule_storage_cfg& store, int code, const char* path, HANDLE file) {
  DWORD error = GetLastError();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  store.parse(nullptr, 0);
  trace_log::write(kLog, "[-] rule_storage_cfg::error %d: can't read configuration file %s, last error %d", code,
                   path, static_cast<int>(error));
  return false;
}

// The handle must be closed before the delete: it was opened without delete sharing, so the
// temporary file could not be removed while it is open.
bool store_failed(int code, const char* path, HANDLE file, const std::string& temporary) {
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!temporary.empty()) DeleteFileA(temporary.c_str());
  trace_log::write(kLog, "[-] rule_storage_cfg::error %d: can't write configuration file %s", code, path);
  return false;
}

}  // namespace

bool rule_storage_cfg::load() {
  const char* path = path_.c_str();
  changed_ = false;
  // A missing file counts as success with an empty configuration, so callers cannot tell it from a
  // loaded one by the result.
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
    parse(nullptr, 0);
    trace_log::write(kLog, "[~] rule_storage_cfg: file not found (%s)", path);
    return true;
  }
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return load_failed(*this, 1, path, file);
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  // INVALID_FILE_SIZE can also be the low half of a real size, so the last error decides.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return load_failed(*this, 2, path, file);
  // The whole file is held in memory; four gigabytes and more is none of ours.
  if (high) {
    // No call has failed at this point, so the error shown in the trace is set by hand.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return load_failed(*this, 5, path, file);
  }
  std::vector<uint8_t> content;
  try {
    content.resize(low);
  } catch (const std::bad_alloc&) {
    return load_failed(*this, 5, path, file);
  }
  DWORD read = 0;
  if (low && !ReadFile(file, content.data(), low, &read, nullptr)) return load_failed(*this, 6, path, file);
  // Other processes may write while the file is open, so it can be shorter now than when it was
  // measured.
  if (read != low) return load_failed(*this, 7, path, file);
  CloseHandle(file);
  // The handle is already closed, so none is passed on to be closed again.
  if (!parse(content.data(), content.size())) return load_failed(*this, 50, path, INVALID_HANDLE_VALUE);
  trace_log::write(kLog, "[+] rule_storage_cfg::load configuration from %s", path);
  return true;
}

// A new file beside the old one, renamed over it once it is whole on disk:
// a failed write never leaves a cut configuration.
bool rule_storage_cfg::store() {
  const char* path = path_.c_str();
  std::vector<uint8_t> content;
  if (!serialize(content)) return store_failed(1, path, INVALID_HANDLE_VALUE, "");
  const std::string temporary = path_ + ".new";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // No temporary name is passed here, since this call created no file to delete.
  if (file == INVALID_HANDLE_VALUE) return store_failed(2, path, file, "");
  DWORD written = 0;
  if (!WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr))
    return store_failed(3, path, file, temporary);
  // The flush must succeed before the rename; otherwise the new name could point to data not yet
  // on disk.
  if (written != content.size() || !FlushFileBuffers(file)) return store_failed(4, path, file, temporary);
  // Without delete sharing an open handle would block the rename.
  CloseHandle(file);
  if (!MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING))
    return store_failed(4, path, INVALID_HANDLE_VALUE, temporary);
  trace_log::write(kLog, "[+] rule_storage_cfg::configuration stored %s", path);
  return true;
}
