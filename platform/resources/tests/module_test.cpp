// Resource areas of real modules: the test module loaded by instance and
// the test program's own area, read back through the platform's functions.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstring>

#include <windows.h>
#include <hb_platform_ext.h>

#include "compile.h"
#include "hb_test.h"
#include "tests/module/module_ids.h"

namespace {

std::string module_path() { return hbtest::test_dir() + "/rsrc_test.dll"; }

// The test module, mapped for the test's duration; its instance is its base.
class TestModule {
 public:
  TestModule() {
    handle_ = ::dlopen(module_path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return;
    Dl_info info{};
    ::dladdr(::dlsym(handle_, "rsrc_test_marker"), &info);
    instance_ = static_cast<HMODULE>(info.dli_fbase);
  }
  ~TestModule() { close(); }
  void close() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
  }
  HMODULE instance() const { return instance_; }

 private:
  void* handle_ = nullptr;
  HMODULE instance_ = nullptr;
};

struct Entry {
  WORD type, name, lang;
  std::vector<uint8_t> data;
};

// Every resource of a compiled area, walked from its directory.
std::vector<Entry> entries_of(const std::vector<uint8_t>& a) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(a[at] | (a[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  std::vector<Entry> out;
  for (size_t t = 0; t < u16(14); ++t) {
    size_t types = u32(16 + 8 * t + 4) & 0x7FFFFFFF;
    for (size_t n = 0; n < u16(types + 14); ++n) {
      size_t langs = u32(types + 16 + 8 * n + 4) & 0x7FFFFFFF;
      for (size_t l = 0; l < u16(langs + 14); ++l) {
        size_t de = u32(langs + 16 + 8 * l + 4);
        size_t off = u32(de), size = u32(de + 4);
        out.push_back({static_cast<WORD>(u32(16 + 8 * t)), static_cast<WORD>(u32(types + 16 + 8 * n)),
                       static_cast<WORD>(u32(langs + 16 + 8 * l)),
                       std::vector<uint8_t>(a.begin() + off, a.begin() + off + size)});
      }
    }
  }
  return out;
}

}  // namespace

TEST(ModuleArea, EveryResourceReadsBackByInstance) {
  TestModule m;
  ASSERT_NE(m.instance(), nullptr) << ::dlerror();
  hb::rc::compile_result compiled =
      hb::rc::compile_file(HB_RSRC_TEST_SOURCE "/tests/module/module.rc", {});
  std::vector<Entry> all = entries_of(compiled.area);
  ASSERT_EQ(all.size(), 18u);  // 2 string blocks, dialog, menu, accelerators, 5 icons and their group, bitmap, cursor and its group, DLGINIT, RCDATA, custom, version
  for (const Entry& e : all) {
    SCOPED_TRACE(testing::Message() << "type " << e.type << " name " << e.name);
    HRSRC r = FindResourceExA(m.instance(), MAKEINTRESOURCEA(e.type), MAKEINTRESOURCEA(e.name), e.lang);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r, FindResourceA(m.instance(), MAKEINTRESOURCEA(e.name), MAKEINTRESOURCEA(e.type)));
    ASSERT_EQ(SizeofResource(m.instance(), r), e.data.size());
    auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(m.instance(), r)));
    EXPECT_EQ(std::vector<uint8_t>(p, p + e.data.size()), e.data);
  }
}

TEST(ModuleArea, DirectoryEntryIsAWritablePageAlignedSection) {
  TestModule m;
  ASSERT_NE(m.instance(), nullptr);
  DWORD rva = 0, size = 0;
  ASSERT_TRUE(HbGetResourceDirectoryEntry(m.instance(), &rva, &size));
  EXPECT_EQ(rva % 4096, 0u);
  EXPECT_GT(size, 16u);
  // The area runs to the end of its last page: translations that grow a
  // little stay in the module.
  EXPECT_EQ(size % 4096, 0u);
  auto* area = reinterpret_cast<uint8_t*>(m.instance()) + rva;
  // The area's pages can be made writable (the base library rewrites it).
  size_t pages = (size + 4095) & ~size_t{4095};
  ASSERT_EQ(::mprotect(area, pages, PROT_READ | PROT_WRITE), 0);
  auto* root = reinterpret_cast<IMAGE_RESOURCE_DIRECTORY*>(area);
  EXPECT_EQ(root->NumberOfNamedEntries, 0);
  // The data entries now count from the module base, like the platform's.
  HRSRC r = FindResourceA(m.instance(), MAKEINTRESOURCEA(IDR_BLOB), RT_RCDATA);
  auto* de = reinterpret_cast<IMAGE_RESOURCE_DATA_ENTRY*>(r);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(LoadResource(m.instance(), r)),
            reinterpret_cast<uintptr_t>(m.instance()) + de->OffsetToData);
  EXPECT_GE(de->OffsetToData, rva);
  EXPECT_LT(de->OffsetToData, rva + size);
}

TEST(ModuleArea, UnloadedModuleHasNoResources) {
  TestModule m;
  HMODULE instance = m.instance();
  ASSERT_NE(FindResourceA(instance, MAKEINTRESOURCEA(IDR_BLOB), RT_RCDATA), nullptr);
  m.close();
  EXPECT_EQ(FindResourceA(instance, MAKEINTRESOURCEA(IDR_BLOB), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  DWORD rva = 1, size = 1;
  EXPECT_FALSE(HbGetResourceDirectoryEntry(instance, &rva, &size));
  EXPECT_EQ(size, 0u);
}

TEST(ModuleArea, ProgramResourcesUnderTheNullInstance) {
  HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(1), RT_RCDATA);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(static_cast<const char*>(LockResource(LoadResource(nullptr, r))), "program");
  EXPECT_EQ(FindResourceA(nullptr, "#1", MAKEINTRESOURCEA(10)), r);
  DWORD rva = 0, size = 0;
  EXPECT_TRUE(HbGetResourceDirectoryEntry(nullptr, &rva, &size));
}

TEST(ModuleArea, LookupErrors) {
  TestModule m;
  struct Case {
    LPCSTR type, name;
    DWORD error;
  } cases[] = {
      {MAKEINTRESOURCEA(99), MAKEINTRESOURCEA(1), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {RT_RCDATA, MAKEINTRESOURCEA(999), ERROR_RESOURCE_NAME_NOT_FOUND},
      {RT_RCDATA, "NAMED", ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindResourceA(m.instance(), c.name, c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  int local = 0;
  EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(&local), MAKEINTRESOURCEA(1), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  EXPECT_EQ(LoadResource(m.instance(), reinterpret_cast<HRSRC>(&local)), nullptr);
}
