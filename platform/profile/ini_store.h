// Where .ini files live and how they are shared: reads come from a cache
// that holds while the file's identity is unchanged; each change is made on
// the latest version under the file's lock, replaces the file whole and
// moves the machine's count of profile writes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "profile/ini_document.h"

namespace hb::ini {

// A name without a folder lives in the Windows folder; "\" separates
// folders as "/" does.
std::string resolve_path(const char* file_name);

// The file as it is now; an empty document when it is missing.
std::shared_ptr<const document> load(const std::string& path, bool* exists = nullptr);

// The file as this process last saw it, looked at again only when some
// process of the machine has written a profile since: no system call while
// nobody writes. A file changed by other means than the profile functions
// is seen after the next write through them (or the next load of it).
std::shared_ptr<const document> load_unless_written(const char* file_name, bool* exists = nullptr);

// Runs `fn` on the latest document under the lock and writes the file when
// it reports a change. Returns 0 or the errno of the failed write.
int change(const std::string& path, const std::function<bool(document&)>& fn);

}  // namespace hb::ini
