// Fuzz target: the tokenizers of hb_ctrls over list files and port lists
// the user writes. hb_ctrls is loaded once from a folder of the process's
// own; each input is a flags byte, then NUL-separated: the list file's
// text (written as the one file the tokenizer reads: "service.lst" for
// services, "protocls.lst" for protocols) and the port list parsed. Every entry read is in range, every range is ordered and within
// the ports, and the error's position lies in the text.
#include <hb_testing.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "interfaces/hb_ctrls.h"

namespace {

struct ctrls_module {
  std::string folder;
  HMODULE module = nullptr;
  open_tokenizer_fn open = nullptr;
  close_tokenizer_fn close = nullptr;
};

int answer_ok(void*, HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

void write_file(const std::string& path, std::string_view text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  HB_FUZZ_CHECK(f != nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

const ctrls_module& ctrls() {
  static const ctrls_module loaded = [] {
    namespace fs = std::filesystem;
    ctrls_module m;
    m.folder = std::string(std::getenv("HARBELT_ROOT")) + "/hb_ctrls/";
    fs::create_directories(m.folder);
    for (const char* file : {"hb_ctrls.dll", "hb_ctrls.en", "hb_ctrls.de", "rc_macro.lst"})
      fs::copy_file(std::string(HBFUZZ_OUT_DIR) + "/" + file, m.folder + file, fs::copy_options::overwrite_existing);
    m.module = LoadLibraryA((m.folder + "hb_ctrls.dll").c_str());
    HB_FUZZ_CHECK(m.module != nullptr);
    m.open = reinterpret_cast<open_tokenizer_fn>(reinterpret_cast<void (*)()>(GetProcAddress(m.module, "OpenTokenizer")));
    m.close = reinterpret_cast<close_tokenizer_fn>(reinterpret_cast<void (*)()>(GetProcAddress(m.module, "CloseTokenizer")));
    HB_FUZZ_CHECK(m.open && m.close);
    return m;
  }();
  return loaded;
}

void check_entries(ITokenizer* t) {
  for (int i = 0; i < t->GetCount(); ++i) {
    HB_FUZZ_CHECK(t->GetNumber(i) <= 65534);
    HB_FUZZ_CHECK(t->GetName(i) != nullptr && t->GetDescription(i) != nullptr);
    HB_FUZZ_CHECK(t->GetNameByNumber(t->GetNumber(i)) != nullptr);
  }
  HB_FUZZ_CHECK(t->GetName(t->GetCount()) == nullptr);
}

void check_parse(ITokenizer* t, const std::string& text, uint8_t flags) {
  int error = -2;
  const bool parsed = t->ParsePortsEx(text.c_str(), flags & 2, flags & 4, &error);
  HB_FUZZ_CHECK(error >= -1 && error <= static_cast<int>(text.size()));
  if (!parsed) return;
  for (int i = 0; i < t->GetRangeCount(); ++i) {
    HB_FUZZ_CHECK(t->GetRangeLow(i) <= t->GetRangeHigh(i));
    HB_FUZZ_CHECK(t->GetRangeHigh(i) <= 65535);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  HbSetMessageBoxHandler(answer_ok, nullptr);
  ctrls();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ctrls_module& m = ctrls();
  hbfuzz::input in(data, size);
  const uint8_t flags = in.byte();
  const std::string_view list = in.part();
  const std::string text(in.part());
  const int type = 1 + (flags >> 3) % 3;
  write_file(m.folder + (type == 3 ? "protocls.lst" : "service.lst"), list);
  ITokenizer* t = m.open(type, flags & 1);
  HB_FUZZ_CHECK(t != nullptr);
  check_entries(t);
  check_parse(t, text, flags);
  m.close(t);
  return 0;
}
