// bench-libs: update_core minizip z
// Installing files from a component archive. Copy: the file task queue
// (tasks added, checked against the targets, copied with each file's
// backup step, the extraction beside the target and the rename over it)
// of 2,000 small files and one 64 MiB file of one archive, against a
// baseline that opens the archive once with minizip's own file functions,
// walks its directory once and extracts every entry to the same target in
// the same 10240-byte blocks, with the entry's time set. Backup: backup_add
// of a 64 MiB file against compress2 at level 1 of the same bytes in
// memory.
#include <benchmark/benchmark.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include "bench_blocks.h"
#include "bench_root.h"
#include "update/files/config_backup.h"
#include "update/files/file_task_queue.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace {

// Also the number extract_plainly expects to find, with one added for the large file.
constexpr int kSmallFiles = 2000;
constexpr size_t kBigSize = 64u << 20;
constexpr unsigned kBlock = 10240;
constexpr int kRounds = 3;

// Text-like bytes that compress about as program files do.
std::string sample_bytes(size_t size, uint32_t seed) {
  static const char* const words[] = {"update ", "harbelt ", "rule ", "0x7f3a ", "component ",
                                      "\r\n",     "zone ",    "42 ",   "filter ", "address "};
  std::string out;
  // The loop can pass the wanted size by at most ten characters, a ten-letter word and one capital
  // added at size - 1, so the extra 16 spare a reallocation.
  out.reserve(size + 16);
  // The bytes depend on the seed alone, so every run packs the same data. The multiplication
  // spreads neighbouring seeds far apart, and unsigned overflow just wraps.
  uint32_t x = seed * 2654435761u + 1;
  while (out.size() < size) {
    x = x * 1664525u + 1013904223u;
    // The word is picked from the upper bits, because the low bits of such a generator repeat
    // after very short periods.
    out += words[(x >> 16) % 10];
    // About one word in seven is followed by a capital letter, which breaks up the repetition that
    // would otherwise compress too well.
    if ((x >> 8) % 7 == 0) out.push_back(static_cast<char>('A' + (x >> 24) % 26));
  }
  out.resize(size);
  return out;
}

std::string entry_name(int i) {
  char name[64];
  snprintf(name, sizeof name, "files/part%04d.dat", i);
  return name;
}

bool write_archive(const std::string& path) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  // Adds one entry. Once a step has failed, ok keeps the later zip calls from running, and
  // write_archive returns false at the end.
  auto add = [&](const std::string& name, const std::string& bytes) {
    zip_fileinfo info = {};
    info.tmz_date.tm_year = 2004;
    // Months count from zero here, so 2 is March. The time of day stays at midnight.
    info.tmz_date.tm_mon = 2;
    info.tmz_date.tm_mday = 5;
    ok = ok && zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  };
  // Sizes run from 500 to 3,999 bytes: entry 0 has 500, and entry 100 has 500 + 3700 % 3500 = 700.
  // The index is also the seed, so the contents differ.
  for (int i = 0; i < kSmallFiles; ++i) add(entry_name(i), sample_bytes(500 + (i * 37) % 3500, i));
  add("big/large.bin", sample_bytes(kBigSize, 99999));
  // zipClose stands first so that the archive is closed even when an entry has failed.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Turns "files/part0001.dat" into "part0001.dat". A name without a slash comes back whole, because
// npos + 1 wraps to 0. All targets land in one folder, so these last parts must be unique.
std::string last_part(const std::string& name) { return name.substr(name.find_last_of('/') + 1); }

// Run before each timed copy, so both sides create their files anew instead of replacing existing
// ones. Files that are not there are passed over.
void remove_targets(const std::string& folder) {
  for (int i = 0; i < kSmallFiles; ++i) DeleteFileA((folder + last_part(entry_name(i))).c_str());
  DeleteFileA((folder + "large.bin").c_str());
}

// The baseline: one pass over the archive's directory, each entry written
// to its target in 10240-byte blocks, its time set.
bool extract_plainly(const std::string& archive, const std::string& folder) {
  unzFile zip = unzOpen(archive.c_str());
  if (!zip) return false;
  std::vector<char> block(kBlock);
  char name[512];
  int files = 0;
  // Stops at the end of the directory and on an error alike; the count at the end tells the two
  // apart.
  for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
      break;
    const std::string target = folder + last_part(name);
    HANDLE out = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    int read = 0;
    DWORD written = 0;
    // Zero means the entry is finished and a negative value an error; both end the loop.
    while ((read = unzReadCurrentFile(zip, block.data(), kBlock)) > 0)
      WriteFile(out, block.data(), static_cast<DWORD>(read), &written, nullptr);
    SYSTEMTIME local = {};
    local.wYear = static_cast<WORD>(info.tmu_date.tm_year);
    // The archive counts months from 0 and SYSTEMTIME from 1, so the stored 2 becomes 3.
    local.wMonth = static_cast<WORD>(info.tmu_date.tm_mon + 1);
    local.wDay = static_cast<WORD>(info.tmu_date.tm_mday);
    FILETIME local_time, time;
    SystemTimeToFileTime(&local, &local_time);
    // Zip entries carry local time while files keep UTC, hence the conversion.
    LocalFileTimeToFileTime(&local_time, &time);
    // Set after the last write, since a later write would change the modification time again.
    SetFileTime(out, &time, &time, &time);
    CloseHandle(out);
    // minizip reports a checksum mismatch when the entry is closed, so an entry counts only if its
    // data also matched.
    if (unzCloseCurrentFile(zip) == UNZ_OK) ++files;
  }
  unzClose(zip);
  return files == kSmallFiles + 1;
}

// The result ends with a slash, so callers append file names directly. A folder that already
// exists is simply used again.
std::string make_folder(const std::string& name) {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string folder = std::string(temp) + name + "/";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

void BM_CopyFiles(benchmark::State& state) {
  settings().write_log = false;
  const std::string download = make_folder("install_download"), targets = make_folder("install_targets");
  settings().download_dir = download;
  settings().settings_path = download + "update.ini";
  const std::string archive = download + "comp.zip";
  if (!write_archive(archive)) return state.SkipWithError("no archive");
  CUpdateParser parser;
  auto component = std::make_unique<update_component>();
  // The copy tasks name their archive by this string, so it has to equal the "comp.zip" given to
  // add_copy_task; local_path says where the file lies.
  component->archive_name = "comp.zip";
  component->local_path = archive;
  // The parser takes over the component. Each queue is given the parser's address, so the parser
  // has to outlive them all.
  parser.components.push_back(std::move(component));
  bool failed = false;
  auto queue_side = [&] {
    // Clearing the targets stays outside the timed part, here and in the baseline.
    remove_targets(targets);
    return benchblocks::seconds_of([&] {
      // Every round builds a new queue, and filling it is part of the measured time. The order
      // matters: init, the parser, the tasks, then check_files, and copy_files only if the check
      // succeeded.
      file_task_queue queue;
      queue.init();
      queue.set_parser(&parser);
      for (int i = 0; i < kSmallFiles; ++i) queue.add_copy_task(entry_name(i).c_str(), targets.c_str(), "comp.zip");
      queue.add_copy_task("big/large.bin", targets.c_str(), "comp.zip");
      if (!queue.check_files() || !queue.copy_files()) failed = true;
    });
  };
  auto baseline = [&] {
    remove_targets(targets);
    return benchblocks::seconds_of([&] {
      if (!extract_plainly(archive, targets)) failed = true;
    });
  };
  std::array<double, 2> best{};
  for (auto _ : state) {
    queue_side(), baseline();  // neither side pays for a cold start
    best = benchblocks::best_of<2>(kRounds, {queue_side, baseline});
    state.SetIterationTime(best[0]);
  }
  // Cleaning up comes before the check of failed, so a failed run does not leave its files behind.
  remove_targets(targets);
  DeleteFileA(archive.c_str());
  if (failed) return state.SkipWithError("a copy failed");
  // Throughput ratio: the queue's against the baseline's.
  benchblocks::report(state, best[1] / best[0], "baseline_ms", best[1] * 1e3, 0.7);
  state.counters["queue_ms"] = best[0] * 1e3;
}
BENCHMARK(BM_CopyFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BackupAdd(benchmark::State& state) {
  settings().write_log = false;
  const std::string download = make_folder("backup_download");
  settings().download_dir = download;
  settings().settings_path = download + "update.ini";
  settings().backup_max_count = 2;
  current_run().mode = 0;
  const std::string bytes = sample_bytes(kBigSize, 7);
  const std::string path = download + "installed.bin";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // compressBound gives the worst-case packed size, so compress2 cannot fail for lack of room.
  std::vector<Bytef> packed(compressBound(kBigSize));
  bool failed = false;
  auto backup_side = [&] {
    // Opening and closing the backup are left out of the timing; only backup_add is set against
    // compress2.
    if (!backup_open()) failed = true;
    const double seconds = benchblocks::seconds_of([&] {
      if (!backup_add(path.c_str())) failed = true;
    });
    backup_close();
    return seconds;
  };
  auto baseline = [&] {
    return benchblocks::seconds_of([&] {
      // compress2 reads this as the buffer's capacity and overwrites it with the packed length, so
      // it must be set anew for each call.
      uLongf size = packed.size();
      if (compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 1) != Z_OK)
        failed = true;
      benchmark::DoNotOptimize(size);
    });
  };
  std::array<double, 2> best{};
  for (auto _ : state) {
    backup_side(), baseline();
    best = benchblocks::best_of<2>(kRounds, {backup_side, baseline});
    state.SetIterationTime(best[0]);
  }
  DeleteFileA(path.c_str());
  // The upper end is included: with the counter at 3, backup0.bin to backup3.bin are deleted, and
  // numbers without a file are passed over.
  for (int n = 0; n <= settings().counter; ++n)
    DeleteFileA((download + "backup" + std::to_string(n) + ".bin").c_str());
  if (failed) return state.SkipWithError("a backup failed");
  // Both sides handle the same bytes, so baseline time over backup time is a throughput ratio: 0.5
  // s against 0.625 s gives 0.8, which is the bound.
  benchblocks::report(state, best[1] / best[0], "baseline_ms", best[1] * 1e3, 0.8);
  state.counters["backup_ms"] = best[0] * 1e3;
}
BENCHMARK(BM_BackupAdd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
