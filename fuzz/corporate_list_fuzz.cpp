// Fuzz target: the corporate download list built from remote names of any
// text (they come from the update description) with any sizes, the local
// path handed back in buffers of any size. Every queued file lies in the
// download folder under a plain name, a handed-back path is cut within its
// buffer, and a file of the announced size already there is not queued.
// Each input: NUL-separated names, each followed by a size byte and a
// buffer-size byte.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "fuzz_support.h"
#include "update/corporate/qnmp_download.h"
#include "update/settings/engine_settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  trace_log::set_flags(0);
  settings().write_log = false;
  settings().download_dir = hbfuzz::root_folder();
  // A file that is there already, of 5 bytes.
  hbfuzz::write_file(settings().download_dir + "held.zip", "12345");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = settings().download_dir;
  hbfuzz::input in(data, size);
  qnmp_download list;
  while (!in.empty()) {
    const std::string name(in.part());
    const uint32_t file_size = in.byte();
    const size_t out_size = in.byte();
    std::vector<char> out(out_size + 1, '#');
    const int before = list.count();
    const bool added = list.add(name.c_str(), file_size, out_size ? out.data() : nullptr, out_size);
    HB_FUZZ_CHECK(out[out_size] == '#');
    if (!added) {
      HB_FUZZ_CHECK(list.count() == before);
      continue;
    }
    if (out_size) HB_FUZZ_CHECK(std::memchr(out.data(), '\0', out_size) != nullptr);
    if (list.count() == before) {
      HB_FUZZ_CHECK(file_size == 5);
      continue;
    }
    const download_info& queued = list.downloads().back();
    HB_FUZZ_CHECK(queued.remote_name == name);
    HB_FUZZ_CHECK(queued.local_path.compare(0, folder.size(), folder) == 0);
    const std::string local = queued.local_path.substr(folder.size());
    HB_FUZZ_CHECK(!local.empty() && local != "." && local != "..");
    HB_FUZZ_CHECK(local.find_first_of("/\\") == std::string::npos);
    HB_FUZZ_CHECK(file_size != 0 || queued.size_limit != 0);
  }
  return 0;
}
