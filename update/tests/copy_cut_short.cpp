// A file copy cut short, as a kill during an update leaves it: the file
// task queue copies one entry of an archive under a file size bound, so
// that the system ends the process (SIGXFSZ) in the middle of the copy.
//   update_copy_cut_short <archive> <entry> <target folder> <bytes>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>

#include "update/files/file_task_queue.h"
#include "update/parser/update_parser.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  CUpdateParser parser;
  auto component = std::make_unique<update_component>();
  component->archive_name = "comp.zip";
  component->local_path = argv[1];
  parser.components.push_back(std::move(component));
  file_task_queue queue;
  queue.set_parser(&parser);
  queue.add_copy_task(argv[2], argv[3], "comp.zip");
  if (!queue.check_files()) return 3;
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  const rlim_t bytes = std::strtoull(argv[4], nullptr, 10);
  const rlimit cut{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &cut);
  queue.copy_files();
  return 0;
}
