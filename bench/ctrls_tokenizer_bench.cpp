// bench-libs: hb_interfaces
// Opening a port tokenizer over a large list file: hb_ctrls' OpenTokenizer
// reading a 5,000-line "service.lst" (and CloseTokenizer), beside a baseline
// that reads and splits the same file with std::getline and std::from_chars
// into the same three arrays. Rounds take turns so that a busy machine
// weighs on both alike; the last line gives the ratio of the best processor
// times (tokenizer / baseline).
#include <benchmark/benchmark.h>
#include <hb_testing.h>
#include <windows.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_root.h"
#include "interfaces/hb_ctrls.h"

namespace {

constexpr int kLines = 5000;
constexpr int kRounds = 5;

std::string g_list;  // the list file's native path
open_tokenizer_fn g_open = nullptr;
close_tokenizer_fn g_close = nullptr;
// Best seconds per iteration so far, the baseline at 0 and the tokenizer at 1; zero means no run
// has reported yet.
double g_seconds[2] = {0, 0};

std::filesystem::path out_dir() {
  if (const char* given = std::getenv("HB_OUT_DIR"); given && *given) return given;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "out";
}

// A list of the shape the product ships: a header, comments, entries whose
// descriptions hold commas.
std::string list_text() {
  std::string text = "); ports for the benchmark\r\n[tcp]\r\n";
  // The two lines above leave 4,998 entries, the count each side checks. An entry has three
  // commas, the last inside the description, so only the first two separate fields.
  for (int i = 1; i <= kLines - 2; ++i)
    text += std::to_string(i) + ",service-" + std::to_string(i) + ",Service number " +
            std::to_string(i) + ", for the benchmark\r\n";
  return text;
}

void OpenTokenizer5000(benchmark::State& state) {
  for (auto _ : state) {
    ITokenizer* tokenizer = g_open(ctrls_tokenizer::tcp_ports, 0);
    if (!tokenizer || tokenizer->GetCount() != kLines - 2)
      return state.SkipWithError("wrong entry count");
    g_close(tokenizer);
  }
}

void GetlineBaseline5000(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> names, descriptions;
    std::vector<unsigned> numbers;
    std::ifstream file(g_list);
    std::string line;
    bool in_section = false;
    while (std::getline(file, line)) {
      // getline leaves the carriage return in place, and "[tcp]\r" would not equal "[tcp]", so
      // without this step no entry would be taken.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      if (line[0] == '[') {
        in_section = line == "[tcp]";
        continue;
      }
      // With no comma, first is npos and first + 1 wraps to 0; the second search then fails too,
      // so testing second alone covers both cases. In "12,service-12,Service number 12, for the
      // benchmark" first is 2 and second is 13, which gives a 10-character name, and the
      // description keeps its own comma.
      const size_t first = line.find(','), second = line.find(',', first + 1);
      if (!in_section || second == std::string::npos) continue;
      unsigned number = 0;
      std::from_chars(line.data(), line.data() + first, number);
      numbers.push_back(number);
      names.push_back(line.substr(first + 1, second - first - 1));
      descriptions.push_back(line.substr(second + 1));
    }
    if (numbers.size() != kLines - 2) return state.SkipWithError("wrong entry count");
    benchmark::DoNotOptimize(descriptions.data());
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The adjusted time is per iteration in the run's unit; dividing by the multiplier gives
      // seconds, so 250 microseconds becomes 250 / 1e6 = 0.00025.
      const double cpu = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const int side = run.benchmark_name().rfind("OpenTokenizer", 0) == 0 ? 1 : 0;
      if (g_seconds[side] == 0 || cpu < g_seconds[side]) g_seconds[side] = cpu;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  HbRootPath();
  const std::filesystem::path folder = std::filesystem::path(root.path()) / "ctrls";
  std::filesystem::create_directories(folder);
  for (const char* file : {"hb_ctrls.dll", "rc_macro.lst", "hb_ctrls.en"})
    std::filesystem::copy_file(out_dir() / file, folder / file);
  g_list = (folder / "service.lst").string();
  // Binary mode keeps the line ends as written, and the temporary stream closes at the end of the
  // statement, so the whole list is in the file before the library loads or either side reads it.
  std::ofstream(g_list, std::ios::binary) << list_text();
  HMODULE module = LoadLibraryA((folder / "hb_ctrls.dll").string().c_str());
  if (!module) {
    std::fprintf(stderr, "hb_ctrls.dll did not load\n");
    return 1;
  }
  g_open = reinterpret_cast<open_tokenizer_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "OpenTokenizer")));
  g_close = reinterpret_cast<close_tokenizer_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "CloseTokenizer")));
  // Benchmarks run in the order they are registered, so this alternates the two sides for ten
  // runs, which the reporter reduces to the fastest of each.
  for (int round = 0; round < kRounds; ++round) {
    benchmark::RegisterBenchmark("GetlineBaseline5000", GetlineBaseline5000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("OpenTokenizer5000", OpenTokenizer5000)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A filter on the command line can leave one side unrun at zero, and the ratio would then divide
  // by zero or mean nothing.
  if (g_seconds[0] > 0 && g_seconds[1] > 0)
    std::printf(
        "OpenTokenizer on %d lines / getline and from_chars: %.3f (best of %d, %.1f us / %.1f "
        "us)\n",
        kLines, g_seconds[1] / g_seconds[0], kRounds, g_seconds[1] * 1e6, g_seconds[0] * 1e6);
  // g_open and g_close point into the module, so it stays loaded until the last run is over.
  FreeLibrary(module);
  benchmark::Shutdown();
  return 0;
}
