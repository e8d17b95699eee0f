// A script file run in a fresh host, with its fault codes.
#include "update/script/script_file.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "update/core/error_list.h"
#include "update/files/file_task_queue.h"
#include "update/parser/global_parser.h"
#include "update/script/inst_host.h"
#include "update/script/script_text.h"
#include "update/settings/engine_settings.h"

namespace {

// Loads a script file whole, converts it to UTF-16 and executes it in a host made for this one
// run. Each step that can fail returns its own number, which run_script_file reports and hands
// back.
struct file_closer {
  void operator()(FILE* f) const { fclose(f); }
};

int read_and_run(CInstHost& host, const char* path) {
  std::unique_ptr<FILE, file_closer> file(path ? fopen(path, "rb") : nullptr);
  if (!file) return 1;
  if (fseek(file.get(), 0, SEEK_END) != 0) return 2;
  const long size = ftell(file.get());
  // Also catches ftell's failure value of -1.
  if (size < 2) return 3;
  if (fseek(file.get(), 0, SEEK_SET) != 0) return 4;
  // Two bytes more than the file, both zeroed below, end the text in either one-byte or two-byte
  // form: 10 bytes of script take 12.
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[static_cast<size_t>(size) + 2]);
  if (!bytes) return 5;
  if (fread(bytes.get(), 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size)) return 6;
  bytes[size] = bytes[size + 1] = '\0';
  std::u16string text;
  if (!script_text(bytes.get(), static_cast<size_t>(size), text)) return 8;
  // The raw bytes are no longer needed and would otherwise stay allocated for the whole run.
  bytes.reset();
  return host.execute(text, "external_script") ? 0 : 9;
}

}  // namespace

int run_script_file(const char* path) {
  // Declared before the host, and so destroyed after it: the host keeps a pointer to this queue.
  file_task_queue queue;
  queue.init();
  queue.set_parser(&global_parser());
  queue.set_working_folder(settings().download_dir.c_str());
  int fault = 0;
  {
    CInstHost host;
    host.set_file_queue(&queue);
    // A host without engine fails its run with fault 9.
    host.init_script_engine();
    fault = read_and_run(host, path);
    if (fault)
      report("[-] execute external script fault:%d (%s)", fault, path ? path : "");
    else
      report("[+] execute external script OK (%s)", path ? path : "");
    queue.clear();
  }
  return fault;
}
