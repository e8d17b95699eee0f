// Icons that come from files through the shell: an extension's DefaultIcon,
// a file name's own icon, and the fallback for files without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <commctrl.h>

#include "caches/lookup_caches.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// An icon of hb_log's own resources, as a file.
std::string icon_file() {
  return (std::filesystem::path(HB_REFERENCE_DIR).parent_path().parent_path() / "res" / "file.ico")
      .string();
}

void set_class_text(const std::string& key, const std::string& text) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &handle, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(handle);
}

// DefaultIcon's "path,index" gives the extension its small icon, which the
// extension column adds to the grid's images once.
TEST_F(LogModule, ExtensionsTakeTheIconTheirClassNames) {
  set_class_text(".hbico", "hbicofile");
  set_class_text("hbicofile", "Icon Document");
  set_class_text("hbicofile\\DefaultIcon", icon_file() + ",0");
  set_class_text(".hbnoicon", "hbnoiconfile");
  set_class_text("hbnoiconfile", "No Icon");
  set_class_text("hbnoiconfile\\DefaultIcon", icon_file() + "-missing,0");
  HICON icon = nullptr;
  EXPECT_STREQ(get_app_ext_cache().get_text("hbico", &icon).c_str(), "Icon Document");
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bits{};
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bits, &bits);
  EXPECT_EQ(bits.bmWidth, 16);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  HICON none = reinterpret_cast<HICON>(1);
  get_app_ext_cache().get_text("hbnoicon", &none);
  EXPECT_EQ(none, nullptr);

  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
  owned_field f("TEXT_APP_EXT");
  f.field->load_options();
  for (const char* extension : {"hbico", "hbnoicon", "hbico"}) {
    value_request v(bytes_of(extension), value_mode::cell);
    v.request.images = images;
    ASSERT_TRUE(f.field->format_value(&v.request));
    EXPECT_EQ(v.request.image_index, std::string(extension) == "hbico" ? 0 : -1) << extension;
  }
  EXPECT_EQ(ImageList_GetImageCount(images), 1);
  ImageList_Destroy(images);
  for (const char* key : {"hbicofile\\DefaultIcon", "hbicofile", ".hbico",
                          "hbnoiconfile\\DefaultIcon", "hbnoiconfile", ".hbnoicon"})
    RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
}

// A file with an icon adds it to the images; one without takes the grid's
// default image 0 without adding one.
TEST_F(LogModule, FileNamesTakeTheirFilesIcons) {
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
  owned_field f("TEXT_FILENAME");
  f.field->load_options();
  auto image_of = [&](const std::string& path) {
    value_request v(bytes_of(path), value_mode::cell);
    v.request.images = images;
    EXPECT_TRUE(f.field->format_value(&v.request));
    return v.request.image_index;
  };
  EXPECT_EQ(image_of(folder + "plain.txt"), 0);
  EXPECT_EQ(ImageList_GetImageCount(images), 0);
  EXPECT_EQ(image_of(icon_file()), 0);
  EXPECT_EQ(ImageList_GetImageCount(images), 1);
  EXPECT_EQ(image_of(icon_file()), 0);
  EXPECT_EQ(ImageList_GetImageCount(images), 1);
  ImageList_Destroy(images);
}

}  // namespace
}  // namespace logtest
