// The backup steps' shared state and helpers. Used by the backup only.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

struct backup_state {
  HANDLE file = nullptr;
  void* system_queue = nullptr;
  uint32_t time = 0;
  std::string path;
  bool open = false;
  // Opened to be played back: the file is only read.
  bool restoring = false;
};

// The process-wide state; its time is taken when the module loads.
backup_state& the_backup();

// The longest path a record may carry, with its NUL.
constexpr uint32_t kBackupPathMax = 260;

// "backup%d" with the extension, in the folder (which ends with a
// separator or is empty).
std::string backup_file_path(const std::string& folder, int number, const char* extension);
// Keeps "backup<n>.bin" for the newest max_count - 1 numbers up to counter
// and deletes the other "backup<digits>.bin" files.
void rotate_backups(const std::string& folder, int counter, int max_count);

// Writes all bytes; false on a short write.
bool write_all(HANDLE file, const void* data, size_t size);
// Little-endian numbers of the backup file.
bool read_u32(HANDLE file, uint32_t* value);
void put_u32(std::string& out, uint32_t value);
