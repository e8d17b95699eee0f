// File names and icons from files, each beside its baseline in the same
// run: an icon extracted from a 1 MB PE file against reading that file's
// headers and resource section; GetFileAttributesA of an exact name against
// stat of it; and of a name that exists only in another case, in a folder
// of 1,000 names, against one listing of that folder.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <windows.h>

#include "../platform/shell/tests/icon_files.h"
#include "bench_root.h"

namespace {

using namespace shelltest;

struct files {
  std::string pe;                   // the 1 MB PE file
  shelltest::pe_layout layout;      // where its parts lie
  size_t resource_size = 0;         // its resource section's size
  std::string exact;                // a file named as it is spelled
  std::string folder;               // a folder of 1,000 names
  std::string other_case;           // a name there, asked for in upper case
};
files g_files;

void write(const std::string& path, const bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

void make_files(const std::string& root) {
  std::vector<resource> icons = {{3, uint16_t(1), dib_image(32, 32, 0xFF0000)},
                                 {3, uint16_t(2), dib_image(16, 32, 0x00FF00)},
                                 {14, uint16_t(1), group_icon({{32, 32, 0, 1}, {16, 16, 0, 2}})}};
  bytes pe = pe_file(icons, false, 1 << 20, &g_files.layout);
  g_files.resource_size = pe.size() - g_files.layout.resources;
  g_files.pe = root + "/big.exe";
  write(g_files.pe, pe);
  // A file unchanged for a while, as most files asked about are: this
  // program itself.
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  g_files.exact = self;
  g_files.folder = root + "/many";
  ::mkdir(g_files.folder.c_str(), 0755);
  for (int i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/name%04d.dat", i);
    write(g_files.folder + name, {'x'});
  }
  g_files.other_case = g_files.folder + "/NAME0500.DAT";
}

void ExtractIconFromPe(benchmark::State& state) {
  for (auto _ : state) {
    HICON large = nullptr;
    benchmark::DoNotOptimize(ExtractIconExA(g_files.pe.c_str(), 0, &large, nullptr, 1));
    DestroyIcon(large);
  }
}
BENCHMARK(ExtractIconFromPe);

// The baseline: the headers and the resource section read as they lie.
void ReadPeHeadersAndResources(benchmark::State& state) {
  std::vector<uint8_t> head(g_files.layout.section_table + 40), area(g_files.resource_size);
  for (auto _ : state) {
    int fd = ::open(g_files.pe.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::pread(fd, head.data(), head.size(), 0));
    benchmark::DoNotOptimize(::pread(fd, area.data(), area.size(), off_t(g_files.layout.resources)));
    ::close(fd);
  }
}
BENCHMARK(ReadPeHeadersAndResources);

void AttributesOfExactName(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GetFileAttributesA(g_files.exact.c_str()));
}
BENCHMARK(AttributesOfExactName);

// The baseline: stat of the same file.
void StatOfExactName(benchmark::State& state) {
  struct stat st{};
  for (auto _ : state) benchmark::DoNotOptimize(::stat(g_files.exact.c_str(), &st));
}
BENCHMARK(StatOfExactName);

void AttributesOfNameInOtherCase(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GetFileAttributesA(g_files.other_case.c_str()));
}
BENCHMARK(AttributesOfNameInOtherCase);

// The baseline: one listing of the folder.
void ListFolderOfThousand(benchmark::State& state) {
  for (auto _ : state) {
    DIR* d = ::opendir(g_files.folder.c_str());
    while (dirent* e = ::readdir(d)) benchmark::DoNotOptimize(e);
    ::closedir(d);
  }
}
BENCHMARK(ListFolderOfThousand);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  make_files(root.path());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
