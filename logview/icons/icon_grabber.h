// The icons that the nodes of hb_log's tree name in "hb_log.ini" ("file,
// index"), read straight from the files without loading them, and the two
// image strips (16 and 32 pixels high) that the console's image lists
// show. Positions 0 and 1 of both strips hold the filter picture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

class icon_cache {
 public:
  virtual ~icon_cache();
  char file[MAX_PATH] = {};
  int index = 0;
  int small_position = -1;
  int large_position = -1;
  HICON small_icon = nullptr;
  HICON large_icon = nullptr;
};

class icon_grabber {
 public:
  icon_grabber() = default;
  icon_grabber(const icon_grabber&) = delete;
  icon_grabber& operator=(const icon_grabber&) = delete;
  virtual ~icon_grabber() { clear(); }

  // Appends the icon group at index of file: false when the file cannot be
  // read, holds no such group, or the group has neither a 16 nor a 32
  // pixel image. The same file and index may be added again.
  bool add_icon(const char* file, int index);
  // Both strips; true when at least one was built.
  bool build_strips();
  bool build_strip(bool small);
  // The positions of the first entry for file (without case) and index;
  // -1 where none.
  void find_positions(const char* file, int index, int* small, int* large) const;
  // The first matching entry's own handles (not copies); null where none.
  void find_icons(const char* file, int index, HICON* small, HICON* large) const;
  void clear();

  HBITMAP small_strip() const { return small_strip_; }
  HBITMAP large_strip() const { return large_strip_; }
  size_t entry_count() const { return entries_.size(); }

 private:
  const icon_cache* find(const char* file, int index) const;

  HBITMAP small_strip_ = nullptr;
  HBITMAP large_strip_ = nullptr;
  std::vector<std::unique_ptr<icon_cache>> entries_;
};
