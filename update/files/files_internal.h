// The file task queue's shared steps: archives read through an index of
// their entries, the checks an entry must pass, entry times, and the
// question about a newer installed file. Used by the queue only.
#pragma once

#include <string>
#include <unordered_map>

#include <windows.h>

#include <minizip/unzip.h>

// An archive kept open across the tasks that name it, its entries indexed
// by name without case (as unzLocateFile with 2 compares), so that its
// directory is read once however many tasks it serves.
class archive_reader {
 public:
  archive_reader() = default;
  ~archive_reader() { close(); }
  archive_reader(const archive_reader&) = delete;
  archive_reader& operator=(const archive_reader&) = delete;

  // Opens the archive unless it is the open one; false when it cannot be.
  bool open(const std::string& path);
  void close();
  // Makes the first entry of that name, ignoring case, the current one.
  bool locate(const std::string& name);
  unzFile handle() const { return file_; }

 private:
  std::string path_;
  unzFile file_ = nullptr;
  std::unordered_map<std::string, unz64_file_pos> index_;
};

// The last part of an entry name, "/" and "\" both separating.
std::string entry_last_part(const std::string& name);
// Whether the located entry may be written to the target its name gives:
// not a folder, ".", ".." or a symbolic link, and no control character.
bool is_file_entry(const std::string& name, const unz_file_info& info);

// The entry's date and time, taken as local time, in the system's time.
FILETIME entry_file_time(const tm_unz& time);
// The entry time as the "OldArchiveVersions" keys write it.
std::string entry_time_key(const tm_unz& time);

// The system's message for the error, without its line end.
std::string system_message(DWORD error);
// Whether the error means another process holds the file.
bool is_in_use_error(DWORD error);

// Asks about a newer installed file unless an answer for all is
// remembered; the answer (10, 11, 20, 21) is remembered for the process.
int ask_file_exists(HWND parent, const std::string& entry_name);
