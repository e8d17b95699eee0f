// hb_log.dll as a console snap-in: its registration, its about object as the console creates it,
// and the console stand-in showing that object's texts and pictures.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <mmc.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hb_pictures.h"
#include "hb_test.h"
#include "interfaces/harbelt_ids.h"

namespace logtest {
namespace {

// Tests a snap-in module through the doors a console uses: its DLL exports, the registry entries
// they write, and COM creation of the registered classes. The Snapin fixture gives each test a
// private copy of the module, and a test loads it and calls DllRegisterServer before create_about
// can find the class. Free helpers read back registry values, task-memory strings and bitmap
// pixels for comparison. The last test hands the registered module to a separate console program
// and checks its printed output and saved picture.
constexpr char kSnapIns[] = "SOFTWARE\\Microsoft\\MMC\\SnapIns\\";
// A COLORREF holds blue in its high byte, so RGB(0, 128, 128) is 0x808000, the mask value the
// console test expects in the printed text.
constexpr COLORREF kTeal = RGB(0, 128, 128);

using com_export = HRESULT (*)();
using class_object_export = HRESULT (*)(REFCLSID, REFIID, void**);

std::string braced(REFCLSID clsid) {
  // 39 units hold the 38 characters of a braced GUID and its terminating zero; StringFromGUID2
  // writes nothing useful into less.
  OLECHAR wide[39] = {};
  StringFromGUID2(clsid, wide, 39);
  std::string text;
  // Narrowing each unit is lossless because a GUID's text is plain ASCII.
  for (int i = 0; wide[i]; ++i) text += static_cast<char>(wide[i]);
  return text;
}

bool key_exists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  // A failure to open for whatever reason counts as a missing key, not only an absent one.
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// A string value; "<none>" when the key or the value is missing.
std::string value_of(HKEY root, const std::string& path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<none>";
  char value[512] = {};
  DWORD size = sizeof value - 1, type = 0;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : "<none>";
}

// A task-memory text taken and freed.
std::string take(LPOLESTR text) {
  std::string out;
  // A null text skips the loop and gives an empty string, and CoTaskMemFree accepts null as well.
  for (size_t i = 0; text && text[i]; ++i) {
    char bytes[8] = {};
    // Converts one UTF-16 unit per call; a unit needs at most three UTF-8 bytes, so eight are
    // ample. A length of 1 means no terminator is written, and n is the exact count to append.
    int n = WideCharToMultiByte(CP_UTF8, 0, &text[i], 1, bytes, sizeof bytes, nullptr, nullptr);
    out.append(bytes, n > 0 ? size_t(n) : 0);
  }
  CoTaskMemFree(text);
  return out;
}

SIZE size_of(HBITMAP bitmap) {
  BITMAP bm{};
  // A null or invalid handle gives 0x0, which fails a size check instead of reading an unfilled
  // BITMAP.
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return {0, 0};
  return {bm.bmWidth, bm.bmHeight};
}

COLORREF corner_of(HBITMAP bitmap) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF colour = GetPixel(dc, 0, 0);
  // The bitmap must leave the DC before its owner deletes it or another DC selects it, so the old
  // object goes back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  return colour;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  // A newline at the very end adds no empty line: "a\nb\n" gives two entries.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A copy of the module with its language scripts and the product's macros
// in a folder of the test's own, loaded as the console loads it.
class Snapin : public ::testing::Test {
 protected:
  // The copies must be in place before load, and COM is initialised here for create_about. Each
  // test calls load itself, so it can change settings first.
  void SetUp() override {
    HbRootPath();
    folder = hbtest::make_temp_dir("hb_log") + "/";
    for (const char* file : {"hb_log.dll", "hb_log.en", "hb_log.de", "rc_macro.lst"})
      std::filesystem::copy_file(hbtest::out_dir() + "/" + file, folder + file);
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
  }
  void TearDown() override {
    // Runs while COM is still initialised, and is skipped when the test never loaded the module or
    // has already freed it.
    if (module) FreeLibrary(module);
    OleUninitialize();
  }
  void set_language(const char* code) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Language", 0, nullptr,
                    0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // Writes the key's default value, with the terminator in the size: "DE" stores three bytes, an
    // empty code one.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(code),
                   DWORD(std::strlen(code) + 1));
    RegCloseKey(key);
  }
  void load() {
    module = LoadLibraryA((folder + "hb_log.dll").c_str());
    ASSERT_NE(module, nullptr);
  }
  template <typename Fn>
  Fn entry(const char* name) {
    // Going through void* lets FARPROC become an unrelated function type without a cast warning.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }
  HRESULT call(const char* name) {
    auto fn = entry<com_export>(name);
    // A missing export turns into a failure code that the callers' comparisons report, instead of
    // a call through null.
    return fn ? fn() : E_UNEXPECTED;
  }
  // The about object as the console makes it: through the registered class.
  ISnapinAbout* create_about() {
    ISnapinAbout* about = nullptr;
    // Works only after DllRegisterServer has run. A failure is recorded but still returns, so
    // callers check for null; on success they own one reference and must release it.
    EXPECT_EQ(CoCreateInstance(CLSID_log_snapin_about, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ISnapinAbout, reinterpret_cast<void**>(&about)),
              S_OK);
    return about;
  }
  std::string snapin_key() const { return kSnapIns + braced(CLSID_log_snapin); }

  std::string folder;
  // Null while nothing is loaded. A test that frees the module itself must set this back to null,
  // or TearDown frees it a second time.
  HMODULE module = nullptr;
};

TEST_F(Snapin, RegistersAsAStandAloneSnapinAndUnregisters) {
  load();
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  EXPECT_EQ(value_of(HKEY_LOCAL_MACHINE, snapin_key(), "NameString"), "Harbelt Firewall Logs");
  EXPECT_EQ(value_of(HKEY_LOCAL_MACHINE, snapin_key(), "About"), braced(CLSID_log_snapin_about));
  EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, snapin_key() + "\\StandAlone"));
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, snapin_key() + "\\NodeTypes"));
  // The console creates each class from the module's file.
  for (const CLSID* clsid : {&CLSID_log_snapin, &CLSID_log_snapin_about, &CLSID_snapin_ax_ctrl})
    EXPECT_EQ(std::filesystem::path(value_of(
                  HKEY_CLASSES_ROOT, "CLSID\\" + braced(*clsid) + "\\InprocServer32", nullptr)),
              std::filesystem::path(folder + "hb_log.dll"));

  EXPECT_EQ(call("DllUnregisterServer"), S_OK);
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, snapin_key()));
  EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, "CLSID\\" + braced(CLSID_log_snapin_about)));
  // Nothing left to remove is no failure.
  EXPECT_EQ(call("DllUnregisterServer"), S_OK);
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, snapin_key()));
}

TEST_F(Snapin, AboutTextsInTheLanguageOfTheMachine) {
  const struct {
    const char* language;
    const char* description;
  } cases[] = {
      {"", "Harbelt Firewall logging database viewer"},
      {"DE", "Betrachter der Harbelt Firewall-Protokolldatenbank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // The language is written before load, so each pass starts a newly loaded module with its
    // setting already in place.
    set_language(c.language);
    load();
    ASSERT_EQ(call("DllRegisterServer"), S_OK);
    ISnapinAbout* about = create_about();
    ASSERT_NE(about, nullptr);
    LPOLESTR description = nullptr, provider = nullptr, version = nullptr;
    EXPECT_EQ(about->GetSnapinDescription(&description), S_OK);
    EXPECT_EQ(about->GetProvider(&provider), S_OK);
    EXPECT_EQ(about->GetSnapinVersion(&version), S_OK);
    // The caller owns each returned string, and take frees it along with converting it.
    EXPECT_EQ(take(description), c.description);
    EXPECT_EQ(take(provider), "Quellor");
    EXPECT_EQ(take(version), "ver 1.0");
    // The object has to go before COM is asked to drop unused libraries, as a live object keeps
    // its server in use.
    about->Release();
    // The next language needs a fresh load: COM lets go of the server too.
    CoFreeUnusedLibraries();
    FreeLibrary(module);
    module = nullptr;
  }
}

TEST_F(Snapin, AboutRefusesMissingOuts) {
  load();
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  ISnapinAbout* about = create_about();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->GetSnapinDescription(nullptr), E_INVALIDARG);
  EXPECT_EQ(about->GetProvider(nullptr), E_INVALIDARG);
  EXPECT_EQ(about->GetSnapinVersion(nullptr), E_INVALIDARG);
  EXPECT_EQ(about->GetSnapinImage(nullptr), E_INVALIDARG);
  // The folder pictures are each optional.
  EXPECT_EQ(about->GetStaticFolderImage(nullptr, nullptr, nullptr, nullptr), S_OK);
  about->Release();
}

TEST_F(Snapin, AboutPicturesAreTheModulesAndLiveWithTheObject) {
  load();
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  // Counted after loading and registering, so that only what the about object creates shows up in
  // the differences below.
  const int bitmaps_before = HbGdiObjectCount(OBJ_BITMAP);
  const int icons_before = HbGdiObjectCount(HbGdiIconType());
  ISnapinAbout* about = create_about();
  ASSERT_NE(about, nullptr);
  HBITMAP small_image = nullptr, small_open = nullptr, large_image = nullptr;
  COLORREF mask = 0;
  ASSERT_EQ(about->GetStaticFolderImage(&small_image, &small_open, &large_image, &mask), S_OK);
  EXPECT_EQ(mask, kTeal);
  const struct {
    const char* what;
    HBITMAP bitmap;
    LONG size;
  } images[] = {
      {"small", small_image, 16}, {"small open", small_open, 16}, {"large", large_image, 32}};
  for (const auto& image : images) {
    SCOPED_TRACE(image.what);
    SIZE size = size_of(image.bitmap);
    EXPECT_EQ(size.cx, image.size);
    EXPECT_EQ(size.cy, image.size);
    // The pictures leave their background in the mask colour.
    EXPECT_EQ(corner_of(image.bitmap), kTeal);
  }
  // The open and closed folder pictures must be separate bitmaps, not one handle handed out twice.
  EXPECT_NE(small_image, small_open);
  HICON icon = nullptr;
  EXPECT_EQ(about->GetSnapinImage(&icon), S_OK);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_EQ(size_of(info.hbmColor).cx, 32);
  // GetIconInfo creates both bitmaps as copies for the caller. They must be deleted before the
  // next count, or it would exceed the three folder pictures.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(HbGdiObjectCount(OBJ_BITMAP), bitmaps_before + 3);
  // The object keeps its pictures: the console copies what it shows.
  about->Release();
  // The test deletes none of the returned handles, so a return to the starting count shows that
  // the final Release freed them.
  EXPECT_EQ(HbGdiObjectCount(OBJ_BITMAP), bitmaps_before);
  EXPECT_EQ(HbGdiObjectCount(HbGdiIconType()), icons_before);
  // The icon went with its object alone: the next object's icon is whole.
  about = create_about();
  ASSERT_NE(about, nullptr);
  ASSERT_EQ(about->GetSnapinImage(&icon), S_OK);
  ASSERT_TRUE(GetIconInfo(icon, &info));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  about->Release();
}

TEST_F(Snapin, ClassFactoryServesEachClassUnderTheModuleLock) {
  load();
  // Asks the export directly, bypassing the registry, so this test needs no DllRegisterServer.
  auto get_class_object = entry<class_object_export>("DllGetClassObject");
  ASSERT_NE(get_class_object, nullptr);
  for (const CLSID* clsid : {&CLSID_log_snapin, &CLSID_log_snapin_about}) {
    SCOPED_TRACE(braced(*clsid));
    IClassFactory* factory = nullptr;
    ASSERT_EQ(get_class_object(*clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    IUnknown* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    // The factory goes first, leaving the object as the one thing that can hold the module:
    // S_FALSE while it lives, S_OK once it is released.
    factory->Release();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(call("DllCanUnloadNow"), S_FALSE);
    object->Release();
    EXPECT_EQ(call("DllCanUnloadNow"), S_OK);
  }
}

TEST_F(Snapin, ConsoleShowsTheAboutDataAndBox) {
  load();
  ASSERT_EQ(call("DllRegisterServer"), S_OK);
  const std::string picture = hbtest::make_temp_dir("about") + "/about.png";
  // The console is a process of its own and finds the snap-in by its registered name, so
  // registration has to come first.
  hbtest::program_result run =
      hbtest::run_program({hbtest::out_dir() + "/hbconsole", "Harbelt Firewall Logs", "about",
                           "about-picture", picture},
                          hbtest::this_environment());
  EXPECT_EQ(run.code, 0) << run.output;
  // The whole output is compared, so an extra, missing or reordered line fails too.
  EXPECT_EQ(lines_of(run.output),
            (std::vector<std::string>{
                "description: Harbelt Firewall logging database viewer",
                "provider: Quellor",
                "version: ver 1.0",
                "images: icon 32x32 small 16x16 open 16x16 large 32x32 mask 808000",
            }));
  EXPECT_TRUE(
      hbtest::picture_matches_reference(hbtest::picture::load(picture), "snapin_about_box"));
}

}  // namespace
}  // namespace logtest
