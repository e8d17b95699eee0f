// bench-libs: update_core
// Reading an update description of 2,000 components and 500 applications,
// against a baseline that reads the same file and splits every block into
// its key/value pairs once: the least any reader of the format does. The
// reader's first-occurrence key search must stay inside each block.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "bench_blocks.h"
#include "bench_root.h"
#include "update/core/error_list.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"

namespace {

// Both counts shape the generated text and also serve as the expected totals in the load check, so
// a change here keeps the two in step. Each application lists four components of its own, which is
// why there are four times as many components as applications.
constexpr int kComponents = 2000;
constexpr int kApplications = 500;
constexpr int kRounds = 7;

std::string description() {
  std::string text = "[Components]\r\n";
  // The longest block comes to about 170 characters, so 256 leaves room; snprintf would cut a
  // longer one off without an error, and the file would then lack its blank line between blocks.
  char line[256];
  for (int i = 1; i <= kComponents; ++i) {
    // The two required IDs are the next component and the one eight further on, wrapped so that
    // they stay within 1 to 2000: component 1 requires 2 and 9, component 1993 requires 1994 and
    // 1.
    std::snprintf(
        line, sizeof line,
        "ID=0x%08X\r\nFileName=component_%04d.zip\r\nDescr=\"Component number %d\"\r\n"
        "FileTime=05.03.2004 17:45\r\nSize=%d\r\nHidden=false\r\nRequired=0x%08X, 0x%08X\r\n\r\n",
        i, i, i, 1000 + i, (i % kComponents) + 1, ((i + 7) % kComponents) + 1);
    text += line;
  }
  text += "[Apps]\r\n";
  for (int i = 0; i < kApplications; ++i) {
    // A blank line goes before every application except the first, which follows its section
    // header directly. Application 0 takes components 1 to 4 and application 499 takes 1997 to
    // 2000, so each component belongs to exactly one application.
    std::snprintf(line, sizeof line,
                  "%sID=0x%08X\r\nTitle=\"Application "
                  "%d\"\r\nScript=0x%08X\r\nBuild=%d\r\nExec=app_%04d.dll\r\n"
                  "ExecToFind=app_%04d.exe\r\nComps=0x%08X, 0x%08X, 0x%08X, 0x%08X\r\n",
                  i ? "\r\n" : "", i, i, i * 4 + 1, 400 + i, i, i, i * 4 + 1, i * 4 + 2, i * 4 + 3,
                  i * 4 + 4);
    text += line;
  }
  // The leading line break makes the blank line that ends the last application's block.
  text += "\r\n[Script]\r\nmain script\r\n";
  return text;
}

// The folder must end with a separator, as the path from GetTempPathA does, because the file name
// is appended as it is. CREATE_ALWAYS replaces a file left by an earlier run.
void write_description(const std::string& folder) {
  const std::string text = description();
  HANDLE file = CreateFileA((folder + "update2.qus").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// The baseline: the file read with the same calls, then each block split
// into its lines and each line into key and value, once.
size_t split_blocks(const std::string& path) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD size = GetFileSize(file, nullptr);
  // The whole file stays in this one string. The pairs below are views into it, so splitting
  // copies no text.
  std::string text(size, '\0');
  DWORD read = 0;
  ReadFile(file, text.data(), size, &read, nullptr);
  CloseHandle(file);
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  const std::string_view all(text);
  size_t pos = 0;
  size_t blocks = 0;
  while (pos < all.size()) {
    size_t end = all.find("\r\n\r\n", pos);
    // The last block has no blank line after it and runs to the end of the text; pos then lands
    // beyond the end and the loop stops.
    if (end == std::string_view::npos) end = all.size();
    std::string_view block = all.substr(pos, end - pos);
    // Clearing keeps the vector's capacity, so memory is allocated just while the largest block so
    // far is growing.
    pairs.clear();
    size_t line = 0;
    while (line < block.size()) {
      size_t stop = block.find("\r\n", line);
      if (stop == std::string_view::npos) stop = block.size();
      std::string_view text_line = block.substr(line, stop - line);
      size_t equals = text_line.find('=');
      // Section headers and the script line hold no equals sign and give no pair. Other lines are
      // split at their first one.
      if (equals != std::string_view::npos)
        pairs.emplace_back(text_line.substr(0, equals), text_line.substr(equals + 1));
      line = stop + 2;
    }
    benchmark::DoNotOptimize(pairs.data());
    ++blocks;
    // Skips the four characters of the blank line. The generated file gives 2,000 + 500 + 1 =
    // 2,501 blocks, since each section header is counted with the block that follows it.
    pos = end + 4;
  }
  return blocks;
}

void BM_LoadDescription(benchmark::State& state) {
  settings().write_log = false;
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string folder = temp;
  settings().download_dir = folder;
  write_description(folder);
  const std::string path = folder + "update2.qus";
  bool failed = false;
  auto load = [&] {
    return benchblocks::seconds_of([&] {
      // A new parser for every run, so no run finds components left by the one before.
      CUpdateParser parser;
      // The counts are compared so that a reader which stops early cannot pass as a fast one.
      if (!parser.load_file("update2.qus") || parser.components.size() != kComponents ||
          parser.applications.size() != kApplications)
        failed = true;
    });
  };
  auto baseline = [&] {
    return benchblocks::seconds_of([&] { benchmark::DoNotOptimize(split_blocks(path)); });
  };
  std::array<double, 2> best{};
  for (auto _ : state) {
    load(), baseline();  // neither side pays for a cold start
    best = benchblocks::best_of<2>(kRounds, {load, baseline});
    state.SetIterationTime(best[0]);
  }
  if (failed) return state.SkipWithError("the description was not read whole");
  // This is time over time, so lower is better: 6 ms against a baseline of 2 ms gives 3.0, with
  // 4.0 as the bound.
  benchblocks::report(state, best[0] / best[1], "baseline_ms", best[1] * 1e3, 4.0);
  state.counters["load_ms"] = best[0] * 1e3;
}
BENCHMARK(BM_LoadDescription)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
