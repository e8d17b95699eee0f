// Writing test archives and reading the versioned modules.
#include "zip_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <minizip/zip.h>

namespace updtest {

bool write_zip(const std::string& path, const std::vector<zip_entry>& entries) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const zip_entry& e : entries) {
    zip_fileinfo info = {};
    info.tmz_date.tm_year = static_cast<uInt>(e.year);
    info.tmz_date.tm_mon = static_cast<uInt>(e.month - 1);
    info.tmz_date.tm_mday = static_cast<uInt>(e.day);
    info.tmz_date.tm_hour = static_cast<uInt>(e.hour);
    info.tmz_date.tm_min = static_cast<uInt>(e.minute);
    ok = ok && zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   e.stored ? 0 : Z_DEFLATED,
                                   e.stored ? 0 : Z_DEFAULT_COMPRESSION) == ZIP_OK;
    ok = ok &&
         zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string zip_bytes(const std::vector<zip_entry>& entries) {
  // A file of its own for minizip to write, gone once read: the fuzz targets
  // that share this file have no test root.
  std::string path = (std::filesystem::temp_directory_path() / "zip_bytes_XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  close(fd);
  std::string bytes = write_zip(path, entries) ? file_bytes(path) : std::string();
  std::remove(path.c_str());
  return bytes;
}

std::string sized_zip(size_t size, char filler) {
  zip_entry entry{"filler.bin", std::string(size, filler)};
  entry.stored = true;
  // The archive's own records come on top of the entry's bytes.
  const size_t records = zip_bytes({entry}).size() - size;
  entry.bytes.resize(size - records);
  return zip_bytes({entry});
}

std::string versioned_module(const char* tag) {
  return std::string(UPDATE_MODULE_DIR) + "/app_" + tag + ".dll";
}

}  // namespace updtest
