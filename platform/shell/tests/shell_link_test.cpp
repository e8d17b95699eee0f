// The shell link object: made from the class the machine registers, its
// fields kept in a ".lnk" file and read back, and damaged files refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <shlobj.h>
#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

// Turns each char into one UTF-16 unit, which is right only for ASCII text.
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Holds one link object through two interfaces: fields set through link_ are what file_ saves.
// Each pointer has its own reference.
class ShellLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link_)),
              S_OK);
    ASSERT_EQ(link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_)), S_OK);
    dir_ = hbtest::make_temp_dir("links");
  }
  // Also runs when SetUp stopped half way, hence the null checks. The references go before
  // CoUninitialize, which ends the use of COM on this thread.
  void TearDown() override {
    if (file_) file_->Release();
    if (link_) link_->Release();
    CoUninitialize();
  }

  // A second link object that loads `path`.
  HRESULT load(const std::string& path, IShellLinkA** out) {
    *out = nullptr;
    IShellLinkA* other = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&other));
    if (FAILED(hr)) return hr;
    IPersistFile* persist = nullptr;
    other->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
    // The interface for loading is needed only here; its reference is dropped whatever the result,
    // while other keeps the object alive.
    hr = persist->Load(wide(path).c_str(), STGM_READ);
    persist->Release();
    // On success the reference passes to the caller, who must release it. On failure it is
    // released here and *out stays null.
    if (SUCCEEDED(hr)) *out = other;
    else other->Release();
    return hr;
  }

  // Fills in all the fields the tests compare and saves them, with blanks and quotes in the texts.
  std::string saved_link() {
    link_->SetPath("/opt/harbelt/Uninstall Harbelt.exe");
    link_->SetArguments("/u \"C:\\Program Files\\Harbelt\\INSTALL.LOG\"");
    link_->SetDescription("Uninstall Harbelt");
    link_->SetWorkingDirectory("/opt/harbelt");
    link_->SetShowCmd(SW_SHOWNORMAL);
    link_->SetIconLocation("/opt/harbelt/harbelt.exe", 2);
    const std::string path = dir_ + "/Uninstall Harbelt.lnk";
    // TRUE makes this path the object's current file and leaves the object unchanged since its
    // last save.
    EXPECT_EQ(file_->Save(wide(path).c_str(), TRUE), S_OK);
    return path;
  }

  IShellLinkA* link_ = nullptr;
  IPersistFile* file_ = nullptr;
  std::string dir_;
};

TEST_F(ShellLink, EveryFieldComesBackFromTheSavedFile) {
  const std::string path = saved_link();
  IShellLinkA* back = nullptr;
  ASSERT_EQ(load(path, &back), S_OK);
  char text[MAX_PATH];
  // Starts at -1 so that a getter that writes nothing is noticed. The icon index, 2, differs from
  // SW_SHOWNORMAL, 1, so the value left by GetShowCmd can't pass for it either.
  int number = -1;
  ASSERT_EQ(back->GetPath(text, MAX_PATH, nullptr, 0), S_OK);
  EXPECT_STREQ(text, "/opt/harbelt/Uninstall Harbelt.exe");
  back->GetArguments(text, MAX_PATH);
  EXPECT_STREQ(text, "/u \"C:\\Program Files\\Harbelt\\INSTALL.LOG\"");
  back->GetDescription(text, MAX_PATH);
  EXPECT_STREQ(text, "Uninstall Harbelt");
  back->GetWorkingDirectory(text, MAX_PATH);
  EXPECT_STREQ(text, "/opt/harbelt");
  back->GetShowCmd(&number);
  EXPECT_EQ(number, SW_SHOWNORMAL);
  back->GetIconLocation(text, MAX_PATH, &number);
  EXPECT_STREQ(text, "/opt/harbelt/harbelt.exe");
  EXPECT_EQ(number, 2);
  back->Release();
}

TEST_F(ShellLink, SavingRemembersTheFileOnlyWhenAsked) {
  LPOLESTR name = nullptr;
  // S_FALSE means there is no current file. The call may still hand out a name, a default one,
  // which the caller must free.
  EXPECT_EQ(file_->GetCurFile(&name), S_FALSE);
  CoTaskMemFree(name);
  link_->SetPath("/bin/true");
  EXPECT_EQ(file_->IsDirty(), S_OK);
  const std::string copy = dir_ + "/copy.lnk";
  // FALSE writes a copy only: the object stays changed and still has no current file.
  ASSERT_EQ(file_->Save(wide(copy).c_str(), FALSE), S_OK);
  EXPECT_EQ(file_->IsDirty(), S_OK) << "a copy leaves the object changed";
  ASSERT_EQ(file_->GetCurFile(&name), S_FALSE);
  CoTaskMemFree(name);

  const std::string path = saved_link();
  EXPECT_EQ(file_->IsDirty(), S_FALSE);
  ASSERT_EQ(file_->GetCurFile(&name), S_OK);
  EXPECT_EQ(std::u16string(name), wide(path));
  CoTaskMemFree(name);
  // Saving without a name writes the remembered file.
  link_->SetDescription("again");
  ASSERT_EQ(file_->Save(nullptr, TRUE), S_OK);
  IShellLinkA* back = nullptr;
  // Loading from the first path shows where the nameless save went.
  ASSERT_EQ(load(path, &back), S_OK);
  char text[MAX_PATH];
  back->GetDescription(text, MAX_PATH);
  EXPECT_STREQ(text, "again");
  back->Release();
}

// Damaged files: none is followed past its end, each is refused.
TEST_F(ShellLink, DamagedLinksAreRefused) {
  const std::string good = hbtest::read_file(saved_link());
  // Makes sure that the header (0x4C bytes) and the fixed part of the link information (0x1C) are
  // there, so the offsets patched below exist.
  ASSERT_GT(good.size(), 0x4Cu + 0x1C);
  // Returns a copy of the good file with four bytes replaced, lowest first: with32(0, 0x4D) makes
  // it start 4D 00 00 00, where the right header size is 0x4C.
  auto with32 = [&](size_t at, uint32_t v) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    return bytes;
  };
  const size_t info = 0x4C;  // the link information follows the header
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header cut", good.substr(0, 40)},
      {"cut in the link information", good.substr(0, info + 12)},
      {"cut in the strings", good.substr(0, good.size() - 20)},
      {"wrong header size", with32(0, 0x4D)},
      {"link information past the end", with32(info, 0x7FFFFFFF)},
      {"base path offset past its block", with32(info + 16, 0xFFFF)},
      {"string count past the end", [&] {
         std::string b = good;
         // The link information begins with its own size, so adding that to its start gives the
         // place of the first string's count. The casts keep bytes of 0x80 and above from turning
         // negative.
         const uint32_t info_size = static_cast<uint8_t>(b[info]) | static_cast<uint8_t>(b[info + 1]) << 8;
         // Both bytes together make a count of 65535 characters, far more than the file holds.
         b[info + info_size] = '\xFF';
         b[info + info_size + 1] = '\xFF';
         return b;
       }()},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ + "/damaged.lnk";
    ASSERT_TRUE(hbtest::write_file(path, c.bytes));
    IShellLinkA* back = nullptr;
    // A refused load leaves back null, so there is nothing to release in this loop.
    EXPECT_EQ(load(path, &back), E_FAIL) << c.what;
  }
  // A file that isn't there has its own error, distinct from the E_FAIL of a damaged one.
  IShellLinkA* back = nullptr;
  EXPECT_EQ(load(dir_ + "/missing.lnk", &back), STG_E_FILENOTFOUND);
}

}  // namespace
