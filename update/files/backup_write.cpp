// Opening, writing and closing the backup of a run.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <setupapi.h>

#include "update/core/link_check.h"
#include "update/files/backup_internal.h"
#include "update/files/config_backup.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace {

constexpr const char* kCounterKey = "Software\\Quellor\\qupdate\\UpdateCounter";

uint32_t now_seconds() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG ticks = ULONGLONG(now.dwHighDateTime) << 32 | now.dwLowDateTime;
  return static_cast<uint32_t>(ticks / 10000000ULL - 11644473600ULL);
}

// The state exists, with its time, from the module's load on.
const bool state_made = (the_backup(), true);


bool skip(HANDLE file, uint32_t bytes) {
  return SetFilePointer(file, static_cast<LONG>(bytes), nullptr, FILE_CURRENT) != INVALID_SET_FILE_POINTER;
}

// Puts the file's position on the end marker the last close wrote (or after
// the last whole record), so that a continued backup stays readable.
void seek_to_end_marker(HANDLE file) {
  SetFilePointer(file, 4, nullptr, FILE_BEGIN);
  for (;;) {
    const DWORD start = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    uint32_t tag = 0, length = 0, exists = 0, size = 0, packed = 0;
    bool whole = read_u32(file, &tag) && tag == 1 && read_u32(file, &length) &&
                 length <= kBackupPathMax && skip(file, length) && read_u32(file, &exists) && exists <= 1;
    if (whole && exists) whole = read_u32(file, &size) && (size == 0 || (read_u32(file, &packed) && skip(file, packed)));
    const DWORD end = GetFileSize(file, nullptr);
    if (!whole || SetFilePointer(file, 0, nullptr, FILE_CURRENT) > end) {
      SetFilePointer(file, static_cast<LONG>(start), nullptr, FILE_BEGIN);
      SetEndOfFile(file);
      return;
    }
  }
}

HANDLE open_backup_file(const std::string& path, DWORD disposition) {
  // Never through a link in the download folder: a new backup is made new,
  // and a link of an old one's name is no backup.
  if (disposition == CREATE_ALWAYS) {
    DeleteFileA(path.c_str());
    disposition = CREATE_NEW;
  } else if (kind_of(path) == name_kind::link) {
    return nullptr;
  }
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

void write_counter_setting(int counter) {
  char text[16];
  snprintf(text, sizeof text, "%d", counter);
  WritePrivateProfileStringA("UpdateCounter", "Counter", text, settings().settings_path.c_str());
}

UINT CALLBACK answer_one(PVOID, UINT, UINT_PTR, UINT_PTR) { return 1; }

}  // namespace

backup_state& the_backup() {
  static backup_state state = [] {
    backup_state s;
    s.time = now_seconds();
    return s;
  }();
  return state;
}

uint32_t backup_time() { return the_backup().time; }

bool write_all(HANDLE file, const void* data, size_t size) {
  DWORD written = 0;
  return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

bool read_u32(HANDLE file, uint32_t* value) {
  unsigned char bytes[4];
  DWORD read = 0;
  if (!ReadFile(file, bytes, 4, &read, nullptr) || read != 4) return false;
  *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
  return true;
}

void put_u32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

bool backup_open() {
  const int mode = current_run().mode;
  if (mode == 3) return true;
  backup_state& state = the_backup();
  engine_settings& s = settings();
  const bool existing = mode == 6 || mode == 8;
  rotate_backups(s.download_dir, s.counter, s.backup_max_count);
  if (!existing) write_counter_setting(++s.counter);
  state.path = backup_file_path(s.download_dir, s.counter, ".bin");
  HANDLE file = open_backup_file(state.path, existing ? OPEN_EXISTING : CREATE_ALWAYS);
  bool fresh = !existing;
  if (!file && mode == 8) {
    file = open_backup_file(state.path, CREATE_ALWAYS);
    fresh = true;
  }
  if (!file) return false;
  if (fresh) {
    std::string header;
    put_u32(header, state.time);
    write_all(file, header.data(), header.size());
  } else if (mode == 8) {
    seek_to_end_marker(file);
  } else {
    state.restoring = true;
    read_u32(file, &state.time);
    HSPFILEQ queue = SetupOpenFileQueue();
    state.system_queue = queue == INVALID_HANDLE_VALUE ? nullptr : queue;
  }
  state.file = file;
  state.open = true;
  return true;
}

bool backup_close() {
  backup_state& state = the_backup();
  if (!state.open) return true;
  state.open = false;
  if (state.file) {
    // A restored backup is left as it was: after a failed restore the
    // position lies inside a record, which a marker would overwrite.
    if (!state.restoring) {
      std::string end;
      put_u32(end, 0);
      write_all(state.file, end.data(), end.size());
    }
    CloseHandle(state.file);
    state.file = nullptr;
  }
  if (state.system_queue) {
    // Nobody is asked anything while a backup is played back.
    SetupCommitFileQueueA(nullptr, state.system_queue, answer_one, nullptr);
    const INT found = SetupPromptReboot(state.system_queue, nullptr, TRUE);
    if (found > 0 && (found & SPFILEQ_FILE_IN_USE)) current_run().restart_needed = true;
    SetupCloseFileQueue(state.system_queue);
    state.system_queue = nullptr;
  }
  const bool restored = state.restoring;
  state.restoring = false;
  if (restored && current_run().mode == 6) {
    engine_settings& s = settings();
    s.counter = s.counter < 2 ? 0 : s.counter - 1;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kCounterKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
      const DWORD value = static_cast<DWORD>(s.counter);
      RegSetValueExA(key, "Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
      RegCloseKey(key);
    }
  }
  return true;
}

void backup_cancel() {
  backup_state& state = the_backup();
  if (!state.open || !state.restoring) return;
  state.open = false;
  state.restoring = false;
  if (state.file) CloseHandle(state.file);
  state.file = nullptr;
  if (state.system_queue) SetupCloseFileQueue(state.system_queue);
  state.system_queue = nullptr;
}
