// Names looked at as they stand, without following a link: what the engine
// writes or deletes in its own folders (the download folder, the copy runs'
// folders) is never reached through a link planted in their place. Used by
// the downloaders, the backups, the copy temporaries and the run's start.
#pragma once

#include <string>

enum class name_kind {
  missing,  // nothing of that name
  file,     // a file (or another entry that is no folder and no link)
  folder,
  link,     // a symbolic link, whatever it points at
  unknown,  // not to be told: a wildcard, "." or "..", or a failed look
};

// What the last name of the path is.
name_kind kind_of(const std::string& path);

// Whether the path is absolute and every folder on it, itself included, is
// a folder reached through no link.
bool is_folder_without_links(const std::string& path);

// Makes the name free for a file to be written anew: a link of that name
// goes (never what it points at); a file stays. False when the name holds
// a folder or cannot be told.
bool clear_link(const std::string& path);
