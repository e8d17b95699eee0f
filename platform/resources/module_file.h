// The resource area of a module file, read without loading the module: our
// ELF modules keep it in their ".rsrc" section, PE files in the section that
// holds the resource data directory. Used by the version functions, the
// shell's icon extraction and HbModuleFileResources. Every offset and size
// is checked against the file; nothing read is larger than the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/resources.h"

namespace hb::res {

struct module_file_resources {
  std::vector<uint8_t> area;  // the resource directory and what follows it
  // Data entries count their offsets from here: an entry's OffsetToData
  // minus data_base is the data's offset in the area.
  DWORD data_base = 0;
};

// Reads the area of the file at path (a POSIX path, found without regard
// to case). Only regular files (or links to them) are read. False with the
// last error set: ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED
// (no regular file, or unreadable), ERROR_BAD_FORMAT (neither ELF nor PE),
// ERROR_RESOURCE_DATA_NOT_FOUND (no resource area).
bool read_module_file_resources(const std::string& path, module_file_resources& out);

// The bytes a data entry of the area names, or nullptr when they do not lie
// wholly inside the area.
const uint8_t* module_file_data(const module_file_resources& r, const IMAGE_RESOURCE_DATA_ENTRY& e);

}  // namespace hb::res
