// bench-libs: base_resources
// A module's whole resource load at start-up: 2000 strings and 150 dialogs
// read from the image, a script applied, macros expanded, every dialog laid
// out with measured texts, and the directory rewritten (with an overflow
// block when the translation no longer fits).
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/resources/resource_set.h"
#include "bench_root.h"

namespace {

const bench_root* g_root = nullptr;
constexpr int string_count = 2000;
constexpr int dialog_count = 150;
constexpr size_t image_size = 64u << 20;
constexpr DWORD area_rva = 0x1000;
constexpr DWORD overflow_rva = 32u << 20;

struct writer {
  std::vector<uint8_t> b;
  void u16(uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
  void u32(uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); }
  void text(const std::u16string& s) {
    for (char16_t c : s) u16(c);
    u16(0);
  }
  void align() {
    while (b.size() % 4) b.push_back(0);
  }
};

std::u16string number(int n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

std::vector<uint8_t> string_block(int block) {
  writer w;
  for (int i = 0; i < 16; ++i) {
    int id = (block - 1) * 16 + i;
    std::u16string s = id >= 1 && id <= string_count ? u"<PRODUCT> message number " + number(id) : u"";
    w.u16(uint16_t(s.size()));
    for (char16_t c : s) w.u16(c);
  }
  return w.b;
}

std::vector<uint8_t> dialog(int id) {
  writer w;
  w.u16(1), w.u16(0xFFFF), w.u32(0), w.u32(0), w.u32(0x80C80040), w.u16(8);
  for (int v : {0, 0, 240, 140}) w.u16(uint16_t(v));
  w.u16(0), w.u16(0), w.text(u"<PRODUCT> dialog " + number(id));
  w.u16(8), w.u16(400), w.b.push_back(0), w.b.push_back(1), w.text(u"MS Shell Dlg");
  struct c {
    uint16_t cls;
    uint32_t style, id;
    int x, y, cx, cy;
    std::u16string text;
  };
  const c controls[] = {{0x80, 0x50000007, 0xFFFFFFFF, 5, 5, 230, 60, u"Connection"},
                        {0x82, 0x50000000, 0xFFFFFFFF, 12, 18, 50, 8, u"Address:"},
                        {0x81, 0x50010080, 1001, 65, 16, 160, 12, u""},
                        {0x82, 0x50000000, 0xFFFFFFFF, 12, 36, 50, 8, u"Port:"},
                        {0x85, 0x50010003, 1002, 65, 34, 60, 80, u""},
                        {0x80, 0x50010003, 1003, 12, 75, 120, 10, u"Log every connection"},
                        {0x80, 0x50010001, 1, 130, 118, 50, 14, u"OK"},
                        {0x80, 0x50010000, 2, 185, 118, 50, 14, u"Cancel"}};
  for (const c& k : controls) {
    w.align();
    w.u32(0), w.u32(0), w.u32(k.style);
    for (int v : {k.x, k.y, k.cx, k.cy}) w.u16(uint16_t(v));
    w.u32(k.id), w.u16(0xFFFF), w.u16(k.cls), w.text(k.text), w.u16(0);
  }
  w.align();
  return w.b;
}

// The compiled area: every type's numbered resources, one language each.
std::vector<uint8_t> build_area() {
  std::vector<std::pair<WORD, std::vector<std::vector<uint8_t>>>> types;
  types.push_back({5, {}});
  for (int d = 1; d <= dialog_count; ++d) types.back().second.push_back(dialog(d));
  types.push_back({6, {}});
  for (int b = 1; b <= string_count / 16 + 1; ++b) types.back().second.push_back(string_block(b));
  size_t n = 0;
  for (auto& t : types) n += t.second.size();
  DWORD tree = 16 + 8 * DWORD(types.size());
  for (auto& t : types) tree += 16 + 8 * DWORD(t.second.size());
  DWORD langs = tree;
  tree += 24 * DWORD(n);
  DWORD entries = tree;
  tree += 16 * DWORD(n);
  writer w;
  w.u32(0), w.u32(0), w.u32(0), w.u16(0), w.u16(uint16_t(types.size()));
  DWORD next = 16 + 8 * DWORD(types.size());
  for (auto& t : types) {
    w.u32(t.first), w.u32(0x80000000u | next);
    next += 16 + 8 * DWORD(t.second.size());
  }
  DWORD lang = langs;
  for (auto& t : types) {
    w.u32(0), w.u32(0), w.u32(0), w.u16(0), w.u16(uint16_t(t.second.size()));
    for (size_t i = 0; i < t.second.size(); ++i, lang += 24) w.u32(DWORD(i + 1)), w.u32(0x80000000u | lang);
  }
  DWORD entry = entries;
  for (size_t i = 0; i < n; ++i, entry += 16) {
    w.u32(0), w.u32(0), w.u32(0), w.u16(0), w.u16(1);
    w.u32(0x409), w.u32(entry);
  }
  DWORD data = tree;
  for (auto& t : types)
    for (auto& r : t.second) {
      w.u32(area_rva + data), w.u32(DWORD(r.size())), w.u32(0), w.u32(0);
      data = (data + DWORD(r.size()) + 3) & ~3u;
    }
  for (auto& t : types)
    for (auto& r : t.second) {
      w.b.insert(w.b.end(), r.begin(), r.end());
      w.align();
    }
  return w.b;
}

std::string write_script() {
  std::u16string s = u"<string table>\r\n";
  for (int id = 1; id <= string_count; ++id)
    s += number(id) + u"=\"<PRODUCT>-Meldung Nummer " + number(id) + u" mit längerem Text\"\r\n";
  s += u"</string table>\r\n<dialog resources>\r\n";
  for (int d = 1; d <= dialog_count; ++d)
    s += u"<dialog>\r\nid=#" + number(d) + u"\r\ncaption=\"<PRODUCT>-Dialog " + number(d) +
         u"\"\r\nstatic=Verbindung\r\nstatic=\"Netzwerkadresse:\"\r\nstatic=Portnummer:\r\n"
         u"ctrl1003=\"Jede Verbindung protokollieren\"\r\nctrl2=Abbrechen\r\n</dialog>\r\n";
  s += u"</dialog resources>\r\n";
  auto path = std::filesystem::path(g_root->path()) / "bench.de";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(s.data()), std::streamsize(2 * s.size()));
  return path.string();
}

class bench_memory : public image_memory {
 public:
  explicit bench_memory(BYTE* image) : image_(image) {}
  bool make_writable(BYTE*, size_t) override { return true; }
  void* allocate_near(BYTE*, size_t) override { return image_ + overflow_rva; }
  void release(void*) override {}

 private:
  BYTE* image_;
};

void run_load(benchmark::State& state, bool with_script) {
  static const std::vector<uint8_t> area = build_area();
  static const std::string script_path = write_script();
  auto* image = static_cast<BYTE*>(mmap(nullptr, image_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  bench_memory memory(image);
  const resource_image view{image, area_rva, DWORD(area.size())};
  const std::u16string macros = u"<macros>\r\nPRODUCT=\"Harbelt Firewall\"\r\n</macros>\r\n";
  bool rewritten = false;
  size_t overflow = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(image + area_rva, area.data(), area.size());
    state.ResumeTiming();
    _resource_set set;
    script_reader lst;
    lst.attach(macros);
    set.read_macros(lst, "de");
    script_reader script;
    const bool opened = with_script && script.open(script_path.c_str()) == 0;
    rewritten = set.load(view, memory, "de", opened ? &script : nullptr);
    overflow = set.overflow_size();
  }
  state.counters["area_kib"] = double(area.size()) / 1024;
  state.counters["overflow_kib"] = double(overflow) / 1024;
  if (!rewritten) state.SkipWithError("the image was not rewritten");
  munmap(image, image_size);
}

void BM_ModuleLoadWithoutScript(benchmark::State& state) { run_load(state, false); }
void BM_ModuleLoadWithScript(benchmark::State& state) { run_load(state, true); }
BENCHMARK(BM_ModuleLoadWithoutScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModuleLoadWithScript)->Unit(benchmark::kMillisecond);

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
