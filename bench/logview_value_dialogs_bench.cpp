// bench-libs: logview_columns
// hb_log's value dialogs, each against a baseline timed in the same run:
// - 20,000 distinct texts listed by the string value dialog over the real
//   engine (from the open to the end of the reading handled), against the
//   least work listing them asks for, done plainly: reading the same
//   statement's values through a record set, as many SendMessageTimeout
//   calls from a second thread of the process to a bare window whose
//   procedure does nothing, and as many LVM_INSERTITEM into a report-view
//   list view of the dialog's list's size (ratio at most 1.5); ratio_to_read
//   keeps the dialog's time over the read alone;
// - a SendMessage from one thread to another's window and back, against a
//   round trip of two threads over a mutex and condition variable (ratio at
//   most 1.5);
// - 100,000 paths collected into the sorted map in file-name order, against
//   an std::map with the same comparison (≤ 3×).
// The sides alternate in blocks. The dialog's ratio is taken round by
// round, its block against the same round's three baseline blocks, and the
// median round's counts (worst_ratio: the worst round's): on a shared
// machine one side's block can run up to half as fast again as the next
// one, and bests picked apart would set the dialog's best round against a
// baseline no single round had. ratio_of_bests keeps that figure. The
// other benchmarks keep the best block of each side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <commctrl.h>
#include <hb_testing.h>
#include <windows.h>

#include "base/trace_log.h"
#include "bench_blocks.h"
#include "bench_root.h"
#include "filters/filter_field_info.h"
#include "filters/list_filters.h"
#include "interfaces/field_types.h"
#include "logview_engine.h"
#include "module/engine_binding.h"
#include "module/log_module.h"
#include "module/log_testing.h"
#include "ui/sorted_texts.h"
#include "ui/value_list_dlg.h"

namespace {

constexpr int kValues = 20000;
constexpr int kKeys = 100000;
// The dialog's rounds: enough for a median that one slow moment does not move.
constexpr int kDialogRounds = 9;

using logbench::seconds_of;

std::string g_folder;
harbelt_data2* g_engine = nullptr;

// Takes no part in the dialog: its thread waits for messages as it does
// before a person, instead of coming back to a handler at every idle moment.
BOOL stand_back(void*, HWND, int) { return FALSE; }

// The size of the dialog's list, for the baseline's list view.
SIZE g_list_size{400, 200};

// The string dialog over the column; the number of rows it listed, and in
// seconds the time from the open to the end of the reading (2126) handled.
// The dialog ends itself then; its closing is not timed.
int list_in_dialog(filter_field_info& field, double* seconds = nullptr) {
  using clock = std::chrono::steady_clock;
  struct counting_dlg : string_filter_dlg {
    void add_value(format_value_record* record) override {
      ++rows;
      string_filter_dlg::add_value(record);
    }
    void on_fetch_done() override {
      string_filter_dlg::on_fetch_done();
      listed = clock::now();
      RECT r{};
      GetWindowRect(list_window(), &r);
      g_list_size = SIZE{r.right - r.left, r.bottom - r.top};
      EndDialog(window, IDOK);
    }
    int rows = 0;
    clock::time_point listed{};
  } dialog;
  dialog.set_field_info(&field);
  HbSetDialogHandler(&stand_back, nullptr);
  const clock::time_point start = clock::now();
  dialog.run_modal(nullptr);
  HbSetDialogHandler(nullptr, nullptr);
  if (seconds) *seconds = dialog.listed == clock::time_point{} ? -1 : std::chrono::duration<double>(dialog.listed - start).count();
  return dialog.rows;
}

int read_directly(const std::string& statement) {
  harbelt_log2* records = nullptr;
  if (g_engine->open_query(statement.c_str(), query_flag::deferred | query_flag::read_only, &records) != 0 ||
      !records)
    return -1;
  records->set_open(1);
  int read = 0;
  char buffer[4096];
  records->move_first();
  do {
    uint32_t length = sizeof buffer;
    if (records->get_field_by_index(0, buffer, &length) == 0) ++read;
    benchmark::DoNotOptimize(buffer);
  } while (records->move_next() == 0);
  records->Release();
  return read;
}

LRESULT CALLBACK bare_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return msg == WM_APP ? 1 : DefWindowProcA(hwnd, msg, wparam, lparam);
}

HWND make_bare_window() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = bare_proc;
    wc.lpszClassName = "HbBenchBare";
    return RegisterClassA(&wc) != 0;
  }();
  return registered ? CreateWindowExA(0, "HbBenchBare", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)
                    : nullptr;
}

// count SendMessageTimeout calls, as the dialog's worker makes them, from a
// second thread to a window of this one, which waits for messages.
double sends_from_a_second_thread(HWND bare, int count) {
  const DWORD self = GetCurrentThreadId();
  std::thread sender([&] {
    for (int i = 0; i < count; ++i) {
      DWORD_PTR answer = 0;
      SendMessageTimeoutA(bare, WM_APP, i, 0, SMTO_BLOCK, 2000, &answer);
    }
    PostThreadMessageA(self, WM_APP + 1, 0, 0);
  });
  const double seconds = seconds_of([&] {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0 && !(msg.hwnd == nullptr && msg.message == WM_APP + 1))
      DispatchMessageA(&msg);
  });
  sender.join();
  return seconds;
}

// count rows inserted with their texts into a report-view list view of the
// dialog's list's size, with the dialog's two columns, on a shown window.
double inserts_into_a_list_view(int count) {
  HWND frame = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, g_list_size.cx + 20,
                               g_list_size.cy + 20, nullptr, nullptr, nullptr, nullptr);
  HWND view = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, g_list_size.cx,
                              g_list_size.cy, frame, nullptr, nullptr, nullptr);
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = i == 0 ? 20 : g_list_size.cx - 40;
    column.pszText = const_cast<char*>(i == 0 ? "" : "Value");
    column.iSubItem = i;
    SendMessageA(view, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  HbPumpMessages();
  char text[32];
  const double seconds = seconds_of([&] {
    for (int i = 0; i < count; ++i) {
      std::snprintf(text, sizeof text, "value %d", i);
      LVITEMA item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = text;
      SendMessageA(view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    HbPumpMessages();
  });
  DestroyWindow(frame);
  return seconds;
}

void BM_ValuesListed(benchmark::State& state) {
  filter_field_info field;
  field.set_table("vals");
  field.set_alias("fld_3_9");
  field.set_column("fld_3_9");
  field.set_caption("Text");
  field.set_filter(std::make_unique<string_filter>(&field));
  const std::string statement = "select distinct CStr(fld_3_9) from vals where fld_3_9 <> null";
  HWND bare = make_bare_window();
  std::array<std::vector<double>, 4> blocks;
  long failed = 0;
  for (auto _ : state) {
    // neither side pays for a cold start; the dialog gives its list's size
    if (list_in_dialog(field) != kValues || read_directly(statement) != kValues) ++failed;
    blocks = benchblocks::blocks_of<4>(kDialogRounds, {[&] {
                                         double seconds = -1;
                                         if (list_in_dialog(field, &seconds) != kValues) ++failed;
                                         return seconds;
                                       },
                                       [&] {
                                         return seconds_of([&] {
                                           if (read_directly(statement) != kValues) ++failed;
                                         });
                                       },
                                       [&] { return sends_from_a_second_thread(bare, kValues); },
                                       [&] { return inserts_into_a_list_view(kValues); }});
    state.SetIterationTime(benchblocks::median_of(blocks[0]));
  }
  DestroyWindow(bare);
  if (failed || std::any_of(blocks[0].begin(), blocks[0].end(), [](double s) { return s < 0; }))
    return state.SkipWithError("a reading failed");
  std::vector<double> ratios, baselines;
  for (size_t round = 0; round < blocks[0].size(); ++round) {
    baselines.push_back(blocks[1][round] + blocks[2][round] + blocks[3][round]);
    ratios.push_back(blocks[0][round] / baselines.back());
  }
  const auto best = [&](int side) { return *std::min_element(blocks[side].begin(), blocks[side].end()); };
  state.counters["ms_dialog"] = benchblocks::median_of(blocks[0]) * 1e3;
  state.counters["ms_read"] = benchblocks::median_of(blocks[1]) * 1e3;
  state.counters["ms_sends"] = benchblocks::median_of(blocks[2]) * 1e3;
  state.counters["ms_inserts"] = benchblocks::median_of(blocks[3]) * 1e3;
  state.counters["ratio_to_read"] = benchblocks::median_of(blocks[0]) / benchblocks::median_of(blocks[1]);
  state.counters["worst_ratio"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["ratio_of_bests"] = best(0) / (best(1) + best(2) + best(3));
  benchblocks::report(state, benchblocks::median_of(ratios), "baseline_ms", benchblocks::median_of(baselines) * 1e3,
                      1.5);
}

// A plain round trip between two threads: one hands a number over under a
// mutex and waits on a condition variable until the other has answered.
class condvar_peer {
 public:
  condvar_peer() : thread_([this] { serve(); }) {}
  ~condvar_peer() {
    {
      std::lock_guard<std::mutex> hold(m_);
      stop_ = true;
    }
    asked_cv_.notify_one();
    thread_.join();
  }
  long round_trip(long value) {
    std::unique_lock<std::mutex> hold(m_);
    request_ = value;
    has_request_ = true;
    asked_cv_.notify_one();
    answered_cv_.wait(hold, [&] { return !has_request_; });
    return answer_;
  }

 private:
  void serve() {
    std::unique_lock<std::mutex> hold(m_);
    for (;;) {
      asked_cv_.wait(hold, [&] { return has_request_ || stop_; });
      if (stop_) return;
      answer_ = request_ + 1;
      has_request_ = false;
      answered_cv_.notify_one();
    }
  }
  std::mutex m_;
  std::condition_variable asked_cv_, answered_cv_;
  long request_ = 0, answer_ = 0;
  bool has_request_ = false, stop_ = false;
  std::thread thread_;
};

LRESULT CALLBACK echo_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return msg == WM_APP ? static_cast<LRESULT>(wparam) + 1 : DefWindowProcA(hwnd, msg, wparam, lparam);
}

void BM_CrossThreadSend(benchmark::State& state) {
  constexpr int kBlock = 500;
  constexpr int kSendRounds = 40;
  std::promise<std::pair<HWND, DWORD>> ready;
  std::thread receiver([&] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = echo_proc;
    wc.lpszClassName = "HbBenchEcho";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "HbBenchEcho", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ready.set_value({w, GetCurrentThreadId()});
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    DestroyWindow(w);
  });
  auto [window, thread_id] = ready.get_future().get();
  condvar_peer peer;
  long wrong = 0;
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(kSendRounds, {[&] {
                                                   return seconds_of([&] {
                                                     for (int i = 0; i < kBlock; ++i)
                                                       if (SendMessageA(window, WM_APP, i, 0) != i + 1) ++wrong;
                                                   });
                                                 },
                                                 [&] {
                                                   return seconds_of([&] {
                                                     for (int i = 0; i < kBlock; ++i)
                                                       if (peer.round_trip(i) != i + 1) ++wrong;
                                                   });
                                                 }});
    state.SetIterationTime(best[0] / kBlock);
  }
  PostThreadMessageA(thread_id, WM_QUIT, 0, 0);
  receiver.join();
  if (wrong) state.SkipWithError("a wrong answer");
  state.counters["us_per_send"] = best[0] / kBlock * 1e6;
  benchblocks::report(state, best[0] / best[1], "baseline_us", best[1] / kBlock * 1e6, 1.5);
}

// Paths in 100 folders, in a scrambled but fixed order.
std::vector<std::string> scrambled_paths() {
  std::vector<std::string> paths;
  for (int i = 0; i < kKeys; ++i) {
    const int n = static_cast<int>((static_cast<uint64_t>(i) * 35761u) % kKeys);  // 35761 is prime to kKeys
    paths.push_back("C:\\Program Files\\Folder" + std::to_string(n % 100) + "\\App" + std::to_string(n) + ".exe");
  }
  return paths;
}

struct file_name_less {
  bool operator()(const std::string& a, const std::string& b) const {
    return icmp_ex_texts(a.c_str(), b.c_str(), true) < 0;
  }
};

void BM_SortedMapInserts(benchmark::State& state) {
  const std::vector<std::string> paths = scrambled_paths();
  double map_seconds = 0, std_seconds = 0;
  size_t counts[2] = {};
  for (auto _ : state) {
    map_seconds = seconds_of([&] {
      sorted_text_map map;
      set_icmp_ex_file_name_order(true);
      for (const std::string& p : paths) insert_sorted_text(map, p.c_str());
      counts[0] = static_cast<size_t>(map.count);
    });
    std_seconds = seconds_of([&] {
      std::map<std::string, long, file_name_less> map;
      for (const std::string& p : paths) {
        auto [at, fresh] = map.try_emplace(p, 0);
        if (!fresh) const_cast<std::string&>(at->first) = p;
      }
      counts[1] = map.size();
    });
    state.SetIterationTime(map_seconds);
  }
  state.counters["keys"] = static_cast<double>(counts[0]);
  state.counters["baseline_keys"] = static_cast<double>(counts[1]);
  if (counts[0] != counts[1] || counts[0] != kKeys) state.SkipWithError("the maps differ");
  state.counters["ms_map"] = map_seconds * 1e3;
  state.counters["baseline_ms"] = std_seconds * 1e3;
  state.counters["ratio"] = map_seconds / std_seconds;
  state.counters["limit"] = 3.0;
}

bool set_up_engine() {
  g_engine = logbench::bind_engine(g_folder);
  if (!g_engine) return false;
  if (!logbench::create_table(g_engine, "vals", {{"Text", 3, field_type::string}})) return false;
  std::vector<logbench::record_fields> records;
  for (int i = 0; i < kValues; ++i) records.push_back({{3, "value " + std::to_string(i)}});
  return logbench::add_records(g_engine, "vals", records);
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_folder = logbench::module_folder(root, "logview_value_dialogs");
  if (!set_up_engine()) {
    std::fprintf(stderr, "the engine could not be set up\n");
    return 1;
  }
  BENCHMARK(BM_ValuesListed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_CrossThreadSend)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
  BENCHMARK(BM_SortedMapInserts)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  release_log_database(g_engine);
  unbind_data_engine();
  return 0;
}
