// Where .ini files live and how they are shared: reads come from a cache
// that holds while the file's identity is unchanged; each change is made on
// the latest version under the file's lock and replaces the file whole.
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

// Runs `fn` on the latest document under the lock and writes the file when
// it reports a change. Returns 0 or the errno of the failed write.
int change(const std::string& path, const std::function<bool(document&)>& fn);

}  // namespace hb::ini
