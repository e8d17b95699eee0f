// The dialog manager: creating and destroying a dialog with its controls
// from a template, a modal dialog run to its end, and Tab through
// IsDialogMessageA; a list box taking many sorted strings.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "win/controls.h"
#include "win/dialog.h"

#include "bench_root.h"

namespace {

// A DLGTEMPLATE with n push buttons by ordinal, laid out in a column.
std::vector<uint8_t> make_template(int n) {
  std::vector<uint8_t> buf;
  auto word = [&](WORD w) { buf.insert(buf.end(), reinterpret_cast<uint8_t*>(&w), reinterpret_cast<uint8_t*>(&w) + 2); };
  auto align = [&] { while (buf.size() % 4) buf.push_back(0); };
  DLGTEMPLATE t{};
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.cdit = static_cast<WORD>(n);
  t.cx = 200;
  t.cy = static_cast<short>(20 + 16 * n);
  buf.resize(sizeof t);
  std::memcpy(buf.data(), &t, sizeof t);
  word(0);
  word(0);
  for (char c : std::string("Bench")) word(static_cast<WORD>(c));
  word(0);
  word(8);
  for (char c : std::string("MS Shell Dlg")) word(static_cast<WORD>(c));
  word(0);
  for (int i = 0; i < n; ++i) {
    align();
    DLGITEMTEMPLATE it{};
    it.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    it.x = 10;
    it.y = static_cast<short>(10 + 16 * i);
    it.cx = 80;
    it.cy = 14;
    it.id = static_cast<WORD>(100 + i);
    size_t at = buf.size();
    buf.resize(at + sizeof it);
    std::memcpy(buf.data() + at, &it, sizeof it);
    word(0xFFFF);
    word(0x0080);
    word('O');
    word('K');
    word(0);
    word(0);
  }
  return buf;
}

INT_PTR CALLBACK plain_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

void BM_CreateDestroyDialog(benchmark::State& state) {
  auto t = make_template(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    HWND dlg = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), nullptr, plain_proc, 0);
    benchmark::DoNotOptimize(dlg);
    DestroyWindow(dlg);
  }
  state.SetLabel(std::to_string(state.range(0)) + " controls");
}
BENCHMARK(BM_CreateDestroyDialog)->Arg(1)->Arg(10)->Arg(50);

void BM_ModalDialogRoundTrip(benchmark::State& state) {
  auto t = make_template(5);
  HbSetDialogHandler([](void*, HWND d, int) { return EndDialog(d, 7), FALSE; }, nullptr);
  for (auto _ : state) {
    INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), nullptr, plain_proc, 0);
    benchmark::DoNotOptimize(r);
  }
  HbSetDialogHandler(nullptr, nullptr);
}
BENCHMARK(BM_ModalDialogRoundTrip);

void BM_TabThroughIsDialogMessage(benchmark::State& state) {
  auto t = make_template(20);
  HWND dlg = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), nullptr, plain_proc, 0);
  ShowWindow(dlg, SW_SHOW);
  for (auto _ : state) {
    MSG m{GetFocus(), WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
    IsDialogMessageA(dlg, &m);
  }
  DestroyWindow(dlg);
}
BENCHMARK(BM_TabThroughIsDialogMessage);

void BM_SortedListBoxAdd(benchmark::State& state) {
  HWND lb = CreateWindowExA(0, WC_LISTBOXA, "", WS_POPUP | LBS_SORT | LBS_HASSTRINGS, 0, 0, 200, 300, nullptr, nullptr,
                            nullptr, nullptr);
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    SendMessageA(lb, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < n; ++i) {
      std::string s = "item " + std::to_string((i * 7919) % n);
      SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  DestroyWindow(lb);
}
BENCHMARK(BM_SortedListBoxAdd)->Arg(1000);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
