// Icons read from PE files the test writes and from a module of the build, and the strips built from them.
#include <gtest/gtest.h>

#include <hb_pictures.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "hb_test.h"
#include "icons/icon_grabber.h"
#include "log_fixture.h"
#include "pe_writer.h"

namespace logtest {
namespace {

// Writes small PE files, some of them damaged, and checks what icon_grabber takes from them: which
// image of a group it picks for each size, which files it refuses, and how its strips and
// positions come out. The colours tell the images apart, so the centre pixel of a drawn icon shows
// which one was chosen. A pe_spec goes through make_pe and write_pe into the fixture's folder, and
// add_icon then reads the file by its path. The strips exist only after build_strips and are
// compared with reference pictures.
const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 128, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);

// Group 0: 16x16 at 4, 8 and 32 bits and a 32x32 at 8 bits; group 1: 48x48
// only; group 2: 32x32 only; group 3: a 16x16 image of id 9 that the
// group names as 7: the seventh image of the directory, whatever its id.
pe_spec sample_spec() {
  pe_spec spec;
  // An image is given as size, bits per pixel, colour, id and, where it differs, the id the group
  // names. The 32-bit image stands between the 4-bit and the 8-bit one, so a reader that takes the
  // first or the last 16x16 image fails the test.
  spec.groups = {
      {{{16, 4, kRed, 1}, {16, 32, kBlue, 3}, {16, 8, kGreen, 2}, {32, 8, kGreen, 4}}},
      {{{48, 32, kRed, 5}}},
      {{{32, 32, kYellow, 6}}},
      {{{16, 32, kRed, 9, 7}}},
  };
  return spec;
}

COLORREF center_of(HICON icon, int size) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made from the screen's context: a new memory context holds a monochrome bitmap,
  // and one compatible with it would lose the colours the tests compare.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  COLORREF color = GetPixel(dc, size / 2, size / 2);
  // The old bitmap goes back in first, because a bitmap still selected into a context cannot be
  // deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return color;
}

// Copies a bitmap pixel by pixel into a picture. The bitmap must not be selected into another
// context at the time, as GDI allows only one; the caller keeps the handle.
hbtest::picture picture_of_bitmap(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  hbtest::picture out(info.bmWidth, info.bmHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < info.bmHeight; ++y)
    for (int x = 0; x < info.bmWidth; ++x) out.set_pixel(x, y, GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}

// The strip pixel by pixel against its reference picture.
::testing::AssertionResult strip_matches(HBITMAP strip, const std::string& name) {
  if (!strip) return ::testing::AssertionFailure() << "no strip " << name;
  hbtest::picture actual = picture_of_bitmap(strip);
  std::string reference = std::string(HB_REFERENCE_DIR) + "/" + name + ".png";
  const char* update = std::getenv("HB_UPDATE_REFERENCES");
  hbtest::picture expected = hbtest::picture::load(reference);
  // With HB_UPDATE_REFERENCES=1 a missing or differing reference is replaced by the actual strip
  // and the check passes. A reference that already matches is not written again.
  if (update && *update == '1' && (expected.empty() || hbtest::differing_pixels(actual, expected, 0) != 0)) {
    actual.save(reference);
    return ::testing::AssertionSuccess();
  }
  if (expected.empty()) return ::testing::AssertionFailure() << "no reference " << reference;
  int differing = hbtest::differing_pixels(actual, expected, 0);
  if (differing == 0) return ::testing::AssertionSuccess();
  // The actual strip is kept as a picture, so that it can be laid beside the reference after a
  // failure.
  actual.save(hbtest::out_dir() + "/../tests/pictures/" + name + ".png");
  return ::testing::AssertionFailure() << differing << " pixels differ from " << reference;
}

class IconGrabber : public LogModule {
 protected:
  std::string write_pe(const std::string& name, const pe_file& file) {
    std::string path = folder + name;
    EXPECT_TRUE(write_file(path, file.bytes));
    return path;
  }
  icon_grabber grabber;
};

TEST_F(IconGrabber, ChoosesImagesFromGroups) {
  std::string path = write_pe("sample.exe", make_pe(sample_spec()));
  struct {
    int index;
    bool added;
    COLORREF small, large;  // CLR_INVALID: no icon of that size
  } cases[] = {
      {0, true, kBlue, kGreen},               // the highest bit count of the 16x16 images
      {1, false, CLR_INVALID, CLR_INVALID},  // 48x48 only
      {2, true, CLR_INVALID, kYellow},       // 32x32 only
      {3, true, kRed, CLR_INVALID},          // id 7: the seventh image of the directory
      {4, false, CLR_INVALID, CLR_INVALID},
      {-1, false, CLR_INVALID, CLR_INVALID},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grabber.add_icon(path.c_str(), c.index), c.added) << c.index;
    // Both handles start as null, so an index that add_icon refused reads as CLR_INVALID unless
    // find_icons sets a handle.
    HICON small = nullptr, large = nullptr;
    grabber.find_icons(path.c_str(), c.index, &small, &large);
    EXPECT_EQ(small ? center_of(small, 16) : CLR_INVALID, c.small) << c.index;
    EXPECT_EQ(large ? center_of(large, 32) : CLR_INVALID, c.large) << c.index;
  }
}

TEST_F(IconGrabber, ReadsTheSectionTableAfterALongerOptionalHeader) {
  pe_spec spec = sample_spec();
  // The section table begins behind the optional header, whose size stands in the file header. A
  // reader that assumed a fixed size would look for the sections in the wrong place.
  spec.optional_header_size = 240;
  std::string path = write_pe("long.exe", make_pe(spec));
  EXPECT_TRUE(grabber.add_icon(path.c_str(), 0));
}

TEST_F(IconGrabber, DamagedFilesAddNothing) {
  // The damage is done at offsets of the PE format: 60 holds the offset of the PE header, 20
  // behind the signature's start the size of the optional header, and 20 in a section header the
  // file offset of its data. In a resource directory, 14 is the count of numbered entries and 16
  // the first entry.
  const pe_file good = make_pe(sample_spec());
  struct {
    const char* what;
    std::function<void(pe_file&)> damage;
  } cases[] = {
      {"short", [](pe_file& f) { f.bytes.resize(40); }},
      {"no MZ", [](pe_file& f) { f.bytes[0] = 'X'; }},
      {"header offset past the end", [](pe_file& f) { put32(f.bytes, 60, 0xFFFFFFF0u); }},
      {"no PE signature", [](pe_file& f) { f.bytes[f.pe_offset] = 'X'; }},
      {"no optional header", [](pe_file& f) { put16(f.bytes, f.pe_offset + 20, 0); }},
      {"sections past the end", [](pe_file& f) { put16(f.bytes, f.pe_offset + 20, 0xFFF0); }},
      {"section data past the end", [](pe_file& f) { put32(f.bytes, f.section_table + 20, 0x7FFFFFF0u); }},
      {"root count past the end", [](pe_file& f) { put16(f.bytes, f.resources + 14, 0xFFFF); }},
      {"type directory past the end", [](pe_file& f) { put32(f.bytes, f.resources + 16 + 4, 0x80FFFFF0u); }},
      {"data past the end", [](pe_file& f) {
         // A resource data entry takes 16 bytes and starts with the address of its data, hence the
         // step.
         for (uint32_t e = f.first_data_entry; e < f.first_group; e += 16) put32(f.bytes, e, 0x7FFFFFF0u);
       }},
      {"image larger than its data", [](pe_file& f) {
         // The second field of a data entry is the size. Eight bytes are too few even for the
         // 40-byte bitmap header an image starts with.
         for (uint32_t e = f.first_data_entry; e < f.first_group; e += 16) put32(f.bytes, e + 4, 8);
       }},
      {"group count past its data", [](pe_file& f) { put16(f.bytes, f.first_group + 4, 0xFFFF); }},
      {"truncated in the resources", [](pe_file& f) { f.bytes.resize(f.resources + 40); }},
  };
  for (const auto& c : cases) {
    // The damage is done to a copy, so each case shows one fault alone and not the sum of those
    // before it.
    pe_file file = good;
    c.damage(file);
    std::string path = write_pe("damaged.exe", file);
    EXPECT_FALSE(grabber.add_icon(path.c_str(), 0)) << c.what;
  }
  EXPECT_EQ(grabber.entry_count(), 0u);
}

TEST_F(IconGrabber, RefusesNamesThatDoNotFitAndMissingFiles) {
  EXPECT_FALSE(grabber.add_icon(nullptr, 0));
  EXPECT_FALSE(grabber.add_icon((folder + "missing.exe").c_str(), 0));
  std::string path = write_pe("sample.exe", make_pe(sample_spec()));
  // An existing file under a name of more than MAX_PATH characters.
  std::string long_name = folder;
  while (long_name.size() < MAX_PATH) long_name += "./";
  // Each "./" names the same folder again, so the path still leads to the sample file and its
  // length is the only reason left to refuse it.
  long_name += "sample.exe";
  EXPECT_FALSE(grabber.add_icon(long_name.c_str(), 0));
  write_file(folder + "empty.exe", {});
  EXPECT_FALSE(grabber.add_icon((folder + "empty.exe").c_str(), 0));
  EXPECT_EQ(grabber.entry_count(), 0u);
}

TEST_F(IconGrabber, ReadsModulesOfTheBuild) {
  // Named groups first, then numbered ones in ascending order: 0 is the grey disc (102), 1 the
  // snap-in's drum (108).
  std::string module = hbtest::out_dir() + "/hb_log.dll";
  ASSERT_TRUE(grabber.add_icon(module.c_str(), 1));
  HICON small = nullptr, large = nullptr;
  grabber.find_icons(module.c_str(), 1, &small, &large);
  EXPECT_NE(small, nullptr);
  EXPECT_NE(large, nullptr);
  EXPECT_FALSE(grabber.add_icon(module.c_str(), 1000));
}

TEST_F(IconGrabber, StripsAndPositions) {
  std::string path = write_pe("sample.exe", make_pe(sample_spec()));
  std::string upper = folder + "SAMPLE.EXE";
  std::string module = hbtest::out_dir() + "/hb_log.dll";
  // Without an entry there is nothing to build, and build_strips says so by returning false.
  EXPECT_FALSE(grabber.build_strips());
  ASSERT_TRUE(grabber.add_icon(path.c_str(), 0));
  ASSERT_TRUE(grabber.add_icon(path.c_str(), 2));    // 32 pixels only
  ASSERT_TRUE(grabber.add_icon(module.c_str(), 1));
  ASSERT_TRUE(grabber.add_icon(path.c_str(), 3));    // 16 pixels only
  ASSERT_TRUE(grabber.add_icon(path.c_str(), 0));    // the same again: a second entry
  EXPECT_EQ(grabber.entry_count(), 5u);
  ASSERT_TRUE(grabber.build_strips());
  EXPECT_TRUE(strip_matches(grabber.small_strip(), "icon_strip_small"));
  EXPECT_TRUE(strip_matches(grabber.large_strip(), "icon_strip_large"));
  struct {
    std::string file;
    int index;
    int small, large;
  } cases[] = {
      {path, 0, 2, 2}, {upper, 0, 2, 2}, {path, 2, -1, 3}, {module, 1, 3, 4}, {path, 3, 4, -1}, {path, 1, -1, -1},
  };
  // Positions start at 2, and each strip counts for itself. Image 2 of the sample has no small
  // icon, so the module's icon is 3 in the small strip but 4 in the large one. The file added
  // twice is found at its first entry, names are compared without case, and a size or icon that is
  // not there gives -1.
  for (const auto& c : cases) {
    // The 7 is no expected position, so a result that find_positions left untouched would show.
    int small = 7, large = 7;
    grabber.find_positions(c.file.c_str(), c.index, &small, &large);
    EXPECT_EQ(small, c.small) << c.file << "," << c.index;
    EXPECT_EQ(large, c.large) << c.file << "," << c.index;
  }
  grabber.clear();
  EXPECT_EQ(grabber.small_strip(), nullptr);
  EXPECT_EQ(grabber.entry_count(), 0u);
}

}  // namespace
}  // namespace logtest
