// The process, file-name and application-extension columns: texts, short
// names, operands with their apostrophes doubled, and image-list entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <commctrl.h>

#include "caches/special_processes.h"
#include "interfaces/harbelt_ids.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// `kEditor` is entered in the database by the process test; `kUnlisted` never is, so it shows as
// "n/a".
const GUID kEditor = {0x21212121, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01}};
const GUID kUnlisted = {
    0x31313131, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x02}};

// Text and image index are compared as one value, and the stream operator below lets a failed
// check print both.
struct shown {
  std::string text;
  int32_t image;
  bool operator==(const shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const shown& s) {
  return os << "\"" << s.text << "\" image " << s.image;
}

class FileFields : public LogDatabase {
 protected:
  // The special icons and the image list are set up after the base fixture and taken down before
  // it, in reverse order.
  void SetUp() override {
    LogDatabase::SetUp();
    images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
    load_special_process_icons(GetModuleHandleA(nullptr));
  }
  void TearDown() override {
    free_special_process_icons();
    ImageList_Destroy(images);
    LogDatabase::TearDown();
  }
  // A refused value comes back as "<false>", so it can't be mistaken for an empty text. The image
  // index is reported either way; -1 means no image.
  shown cell(owned_field& f, std::vector<uint8_t> value, uint32_t mode = value_mode::cell) {
    value_request v(std::move(value), mode);
    v.request.images = images;
    if (!f.field->format_value(&v.request)) return {"<false>", v.request.image_index};
    return {v.text(), v.request.image_index};
  }
  HIMAGELIST images = nullptr;
};

// Processes: special ones by name without the database, others by their
// path, cut to the file name when asked; each identifier gets its image
// once, whatever "ShowIconForFile" says.
TEST_F(FileFields, ProcessesShowTheirPathsAndImages) {
  add_process(kEditor, "C:\\Program Files\\Editor\\app.exe");
  set_setting("ShowIconForFile", "no");
  owned_field f("TEXT_PROCESS");
  f.field->load_options();
  // The test has not set this option itself: `load_options` writes the default "yes" to the
  // settings when it is missing.
  EXPECT_EQ(setting("ShowShortFileName"), "yes");
  EXPECT_TRUE(f.field->is_path_text());
  // Images are numbered in the order in which identifiers first appear: NETBIOS 0, SYSTEM 1, the
  // editor 2 and the unlisted process 3. The repeated editor gets 2 again, so the list ends with
  // four images, not five.
  EXPECT_EQ(cell(f, bytes_of_value(netbios_process_id)), (shown{"NETBIOS", 0}));
  EXPECT_EQ(cell(f, bytes_of_value(system_process_id)), (shown{"SYSTEM", 1}));
  EXPECT_EQ(cell(f, bytes_of_value(kEditor)), (shown{"app.exe", 2}));
  EXPECT_EQ(cell(f, bytes_of_value(kUnlisted)), (shown{"n/a", 3}));
  EXPECT_EQ(cell(f, bytes_of_value(kEditor)), (shown{"app.exe", 2}));
  EXPECT_EQ(ImageList_GetImageCount(images), 4);
  // The operand compares the stored identifier, not the path shown in the cell, with a "?" on each
  // side of it. Operands bring no image.
  EXPECT_EQ(cell(f, bytes_of_value(kEditor), value_mode::exclude),
            (shown{" not like '?21212121-2222-3333-4444-555555555501?'", -1}));
  set_setting("ShowShortFileName", "no");
  // Options are read by `load_options`, so the changed setting is tried on a new field.
  owned_field full("TEXT_PROCESS");
  full.field->load_options();
  EXPECT_EQ(cell(full, bytes_of_value(kEditor)).text, "C:\\Program Files\\Editor\\app.exe");
  // Three bytes are too few for a 16-byte identifier, so the value is refused.
  EXPECT_EQ(cell(full, {1, 2, 3}).text, "<false>");
}

// File names: the grid's default image for a file without an icon, none
// for an empty name or with "ShowIconForFile" off; operands quote the name.
TEST_F(FileFields, FileNamesAndTheirOperands) {
  owned_field f("TEXT_FILENAME");
  f.field->load_options();
  EXPECT_EQ(cell(f, bytes_of("C:\\logs\\it's.txt")), (shown{"it's.txt", 0}));
  // The stored value is a lone NUL, which is an empty name: the cell succeeds with an empty text
  // and gets no image.
  EXPECT_EQ(cell(f, bytes_of(std::string(1, '\0'))), (shown{"", -1}));
  // The cell above was cut to "it's.txt", but the operand needs the whole stored path, or it would
  // not match the record.
  EXPECT_EQ(cell(f, bytes_of("C:\\logs\\it's.txt"), value_mode::include),
            (shown{"='C:\\logs\\it''s.txt'", -1}));
  EXPECT_EQ(cell(f, bytes_of("a'b"), value_mode::exclude), (shown{"<>'a''b'", -1}));
  set_setting("ShowIconForFile", "no");
  set_setting("ShowShortFileName", "no");
  owned_field plain("TEXT_FILENAME");
  plain.field->load_options();
  EXPECT_EQ(cell(plain, bytes_of("C:\\logs\\a.txt")), (shown{"C:\\logs\\a.txt", -1}));
}

// Extensions show the shell's description; their operands quote the
// stored text.
TEST_F(FileFields, ExtensionsShowTheirDescriptions) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".hbdoc", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // The description is found in two steps: the default value of ".hbdoc" names the class
  // "hbdocfile", and that key's default value is "Document". The sizes 10 and 9 include the
  // terminating NUL.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("hbdocfile"), 10);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "hbdocfile", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("Document"), 9);
  RegCloseKey(key);
  owned_field f("TEXT_APP_EXT");
  f.field->load_options();
  EXPECT_FALSE(f.field->is_path_text());
  EXPECT_EQ(cell(f, bytes_of("hbdoc")), (shown{"Document", -1}));
  // Values are stored without the dot. An extension that is not registered is shown with one put
  // in front, while the operand below keeps the stored form.
  EXPECT_EQ(cell(f, bytes_of("x'y")), (shown{".x'y", -1}));
  EXPECT_EQ(cell(f, bytes_of("x'y"), value_mode::include), (shown{"='x''y'", -1}));
  // The keys would otherwise outlast this test and be seen by later ones.
  RegDeleteKeyA(HKEY_CLASSES_ROOT, ".hbdoc");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "hbdocfile");
}

}  // namespace
}  // namespace logtest
