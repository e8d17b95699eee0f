// bench-libs: viewer_frame
// The viewer's trace export against the base library's own file append: the
// same trace line (time stamp, text, line end) to a file, with the rings kept
// on the way. Read BM_TraceFileDiag as a ratio to BM_AppendToFile.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "base/trace_log.h"
#include "bench_root.h"
#include "crash/crash_report.h"

namespace {

const bench_root* g_root = nullptr;

const char* const kPieces[] = {"20:41:07   ", "fetch thread 3: 250 rows of the connections log read", "\n"};

template <typename Write>
void write_lines(benchmark::State& state, const char* file_name, Write write) {
  trace_log::set_flags(trace_log::flag_files | trace_log::flag_short_time);
  const std::string path = g_root->path() + "/" + file_name;
  std::filesystem::remove(path);
  for (auto _ : state)
    for (const char* piece : kPieces) write(path.c_str(), piece);
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove(path);
}

void BM_AppendToFile(benchmark::State& state) {
  write_lines(state, "base.log", [](const char* path, const char* piece) { trace_log::append_to_file(path, piece); });
}
BENCHMARK(BM_AppendToFile);

void BM_TraceFileDiag(benchmark::State& state) {
  write_lines(state, "diag.log", [](const char* path, const char* piece) { trace_file_diag(path, piece); });
}
BENCHMARK(BM_TraceFileDiag);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_root = &root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
