// Folders held open while what is in them is looked at and removed: a walk
// from the root that follows no link, a folder's listing through its
// handle, and names deleted inside it, so that a folder renamed or
// replaced by a link behind the walk never leads it elsewhere. Used by the
// removal of what interrupted copies left.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

// What stood where a folder was looked for.
enum class folder_found {
  opened,   // a folder, reached through no link
  missing,  // nothing of that name (or a folder on the way is gone)
  mounted,  // a folder mounted over the name, or one of another volume
  refused,  // a link, a file, or a name of another form
};

class open_folder {
 public:
  open_folder() = default;
  ~open_folder();
  open_folder(open_folder&& other) noexcept;
  open_folder& operator=(open_folder&& other) noexcept;
  open_folder(const open_folder&) = delete;
  open_folder& operator=(const open_folder&) = delete;

  // The absolute folder at path, opened from the root one name at a time;
  // every name on the way is a folder, none a link ("." and ".." are
  // refused). Folders mounted on the way are passed; those on the way are
  // only passed through, so that one the caller may not list is no bar.
  static open_folder walk(const std::string& path, folder_found& found);
  // The folder at path as the system finds it (relative, or through links
  // on the way), when the last name is a folder and no link.
  static open_folder at(const std::string& path, folder_found& found);
  // The folder name inside this one, when it is a plain folder there: no
  // link, no folder mounted over the name, on this folder's volume.
  open_folder subfolder(const std::string& name, folder_found& found) const;

  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }

  // What tells one folder from another that takes its name: its volume,
  // its index there and its owner.
  struct identity {
    DWORD volume = 0;
    DWORD index_high = 0, index_low = 0;
    DWORD owner = 0;
    bool operator==(const identity&) const = default;
  };
  // The identity of the open folder; false (the error set) when it cannot
  // be read.
  bool identify(identity& id) const;

  struct entry {
    std::string name;
    DWORD attributes;  // a link: FILE_ATTRIBUTE_REPARSE_POINT
  };
  // What the folder holds now, "." and ".." left out, each name as its
  // bytes are, UTF-8 or not.
  std::vector<entry> entries() const;
  // Deletes a file (a link itself) inside, never a folder.
  bool delete_file(const std::string& name) const;
  // Removes an empty folder inside, never a link.
  bool remove_folder(const std::string& name) const;

 private:
  explicit open_folder(HANDLE handle) : handle_(handle) {}
  // The name inside this folder opened as it stands; what it is in found.
  open_folder open_inside(const std::string& name, bool pass_mounts, DWORD access,
                          folder_found& found) const;
  // What was opened (handle may be invalid, the error set), when it is a
  // folder and no link; a folder mounted there, or one of another volume
  // than parent, is refused unless parent is INVALID_HANDLE_VALUE.
  static open_folder checked(HANDLE handle, HANDLE parent, folder_found& found);

  HANDLE handle_ = INVALID_HANDLE_VALUE;
};
