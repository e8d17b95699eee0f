// ExtractIconExA: which image each size takes, counting and indexes, PE files
// written byte by byte, our own modules, and files that must give nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"
#include "icon_files.h"

using namespace shelltest;

namespace {

// Tests icon extraction on icon files and modules that are mostly built in memory and written to a
// temporary folder. The images a test must tell apart have different colours, so a look, the width
// with the middle pixel, shows which image was taken and at what size. A missing icon gives the
// default look, which is how the tests state that nothing was extracted. The fixture compares the
// number of icon objects before and after each test, so a test must destroy every icon it
// receives. The damage tests start from content that is good and spoil one thing at a time.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kGrey = 0x808080,
                   kCyan = 0x00FFFF, kWhite = 0xFFFFFF;

// An icon's width and the colour of its middle pixel (0xRRGGBB), or -1s.
struct look {
  int width = -1;
  int64_t rgb = -1;
  bool operator==(const look&) const = default;
};

look look_at(HICON icon) {
  look l;
  ICONINFO ii{};
  if (!icon || !GetIconInfo(icon, &ii)) return l;
  BITMAP bm{};
  GetObjectA(ii.hbmColor, sizeof bm, &bm);
  l.width = bm.bmWidth;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bm.bmWidth;
  // A negative height asks for rows from the top down.
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  // At 32 bits a pixel the rows need no padding, so one uint32_t for each pixel is exactly the
  // space GetDIBits fills.
  std::vector<uint32_t> pixels(size_t(bm.bmWidth) * bm.bmHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  GetDIBits(dc, ii.hbmColor, 0, bm.bmHeight, pixels.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  // For a 32 x 32 icon this is row 16, column 16: pixel 16 * 32 + 16 = 528. The mask drops the
  // fourth byte, so alpha plays no part in the comparison.
  l.rgb = pixels[size_t(bm.bmHeight / 2) * bm.bmWidth + bm.bmWidth / 2] & 0xFFFFFF;
  // GetIconInfo hands over copies of both bitmaps, which belong to the caller even though only the
  // colour one is read.
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  return l;
}

class ExtractIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = hbtest::make_temp_dir("icons");
    // Taken before the test extracts anything, so TearDown measures only what the test left
    // behind.
    icons_before = HbGdiObjectCount(HbGdiIconType());
  }
  void TearDown() override { EXPECT_EQ(HbGdiObjectCount(HbGdiIconType()), icons_before) << "icons left"; }
  std::string file(const std::string& name, const bytes& content) {
    std::string path = dir + "/" + name;
    EXPECT_TRUE(hbtest::write_file(path, std::string(content.begin(), content.end())));
    return path;
  }
  // Extracts one group; both looks, the icons destroyed.
  std::pair<look, look> extract(const std::string& path, int index, UINT* count = nullptr) {
    // Starting from null means that a slot the call leaves alone reads as the default look and is
    // not destroyed.
    HICON large = nullptr, small = nullptr;
    UINT n = ExtractIconExA(path.c_str(), index, &large, &small, 1);
    if (count) *count = n;
    // The looks must be taken before the icons are destroyed below.
    std::pair<look, look> both{look_at(large), look_at(small)};
    if (large) DestroyIcon(large);
    if (small) DestroyIcon(small);
    return both;
  }
  std::string dir;
  int icons_before = 0;
};

// The deepest image of each size, the first of equals; a size the file lacks
// is scaled from the nearest.
TEST_F(ExtractIcon, IcoFileWithSeveralSizesAndDepths) {
  // At 32 pixels the depths are 8, 32 and 32, so the first 32-bit image, grey, is expected rather
  // than white. At 16 they are 4, 8 and 32, so yellow is. The 48-pixel image goes unused because
  // both wanted sizes exist.
  std::string path = file("several.ico", ico_file({{16, 4, dib_image(16, 4, kRed)},
                                                    {16, 8, dib_image(16, 8, kGreen)},
                                                    {32, 8, dib_image(32, 8, kBlue)},
                                                    {16, 32, dib_image(16, 32, kYellow)},
                                                    {32, 32, dib_image(32, 32, kGrey)},
                                                    {32, 32, dib_image(32, 32, kWhite)},
                                                    {48, 32, dib_image(48, 32, kCyan)}}));
  UINT count = 0;
  auto [large, small] = extract(path, 0, &count);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(large, (look{32, kGrey}));
  EXPECT_EQ(small, (look{16, kYellow}));
  // Index -1 without arrays asks only for the count: one group, although it holds seven images.
  EXPECT_EQ(ExtractIconExA(path.c_str(), -1, nullptr, nullptr, 0), 1u);
  EXPECT_EQ(extract(path, 1).first, look{}) << "an icon file has one group";

  // With only a 48-pixel image both sizes come from it: the widths become 32 and 16, and the
  // colour stays.
  std::string only48 = file("only48.ico", ico_file({{48, 24, dib_image(48, 24, kCyan)}}));
  auto scaled = extract(only48, 0);
  EXPECT_EQ(scaled.first, (look{32, kCyan}));
  EXPECT_EQ(scaled.second, (look{16, kCyan}));
}

// The last number of each group entry is the id of its image: MAINICON uses images 1 and 2, group
// 7 uses 3 and 4. Image ids and group ids are separate, so there is an image 1 but no group 1.
std::vector<resource> two_groups() {
  return {{3, uint16_t(1), dib_image(32, 32, kRed)},
          {3, uint16_t(2), dib_image(16, 32, kGreen)},
          {3, uint16_t(3), dib_image(32, 8, kBlue)},
          {3, uint16_t(4), dib_image(16, 4, kYellow)},
          {14, uint16_t(7), group_icon({{32, 8, 0, 3}, {16, 4, 0, 4}})},
          {14, std::string("MAINICON"), group_icon({{32, 32, 0, 1}, {16, 32, 0, 2}})}};
}

// Named groups count first, then numbered ones; a negative index is an id.
struct IndexCase {
  const char* label;
  bool pe64;
  int index;
  // Left empty, these mean that no icon may come back.
  look large, small;
};

class PeIndexes : public ExtractIcon, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(PeIndexes, NamedGroupFirstThenNumbered) {
  const IndexCase& c = GetParam();
  std::string path = file("app.exe", pe_file(two_groups(), c.pe64));
  // The same -1 has two meanings. Without arrays, as here, it asks for the count; in the "id 1"
  // case extract passes arrays, so it asks for the group with id 1, which does not exist.
  EXPECT_EQ(ExtractIconExA(path.c_str(), -1, nullptr, nullptr, 0), 2u) << c.label;
  auto [large, small] = extract(path, c.index);
  EXPECT_EQ(large, c.large) << c.label;
  EXPECT_EQ(small, c.small) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PeIndexes,
    ::testing::Values(IndexCase{"32-bit, position 0: the named group", false, 0, {32, kRed}, {16, kGreen}},
                      IndexCase{"32-bit, position 1: group 7", false, 1, {32, kBlue}, {16, kYellow}},
                      IndexCase{"32-bit, id 7", false, -7, {32, kBlue}, {16, kYellow}},
                      IndexCase{"32-bit, position 2: none", false, 2, {}, {}},
                      IndexCase{"32-bit, id 1: none", false, -1, {}, {}},
                      IndexCase{"64-bit, position 0", true, 0, {32, kRed}, {16, kGreen}},
                      IndexCase{"64-bit, id 7", true, -7, {32, kBlue}, {16, kYellow}}));

TEST_F(ExtractIcon, SeveralGroupsAtOnceAndOneSizeOnly) {
  std::string path = file("app.exe", pe_file(two_groups(), false));
  HICON large[3] = {}, small[3] = {};
  // Three are asked for and two exist: the result is the number of groups delivered, and the third
  // slot stays null.
  EXPECT_EQ(ExtractIconExA(path.c_str(), 0, large, small, 3), 2u);
  EXPECT_EQ(look_at(large[0]), (look{32, kRed}));
  EXPECT_EQ(look_at(small[1]), (look{16, kYellow}));
  EXPECT_EQ(large[2], nullptr);
  for (HICON h : {large[0], large[1], small[0], small[1]}) DestroyIcon(h);
  HICON only_small = nullptr;
  // Either array may be null; the one icon taken from position 1 still counts as 1.
  EXPECT_EQ(ExtractIconExA(path.c_str(), 1, nullptr, &only_small, 1), 1u);
  EXPECT_EQ(look_at(only_small), (look{16, kYellow}));
  DestroyIcon(only_small);
}

// One of this system's modules (an ELF file with the compiled resources).
TEST_F(ExtractIcon, OneOfOurModules) {
  std::string module = hbtest::test_dir() + "/RSRC_TEST.dll";  // found in any case
  EXPECT_EQ(ExtractIconExA(module.c_str(), -1, nullptr, nullptr, 0), 1u);
  auto [large, small] = extract(module, 0);
  // Only the widths are checked, since this module's images do not come from the colours above.
  EXPECT_EQ(large.width, 32);
  EXPECT_EQ(small.width, 16);
  // Asks for id 500 and expects the same looks as position 0, so both ways must lead to the same
  // group.
  auto by_id = extract(module, -500);
  EXPECT_EQ(by_id, (std::pair<look, look>{large, small}));
}

// Files that are damaged: never a crash, no icon, no handle left.
struct DamageCase {
  const char* label;
  // Changes the bytes in place, using the offsets recorded when the good file was built.
  void (*damage)(bytes& b, const pe_layout& l);
};

void set32(bytes& b, size_t at, uint32_t v) { put32(b, at, v); }

// The offset of the resource area's data entry for the numbered icon image
// 1 (the first data entry written: RT_ICON sorts first, image 1 first).
size_t first_data_entry(const bytes& b, const pe_layout& l) {
  size_t area = l.resources;
  // Each directory is a 16-byte header followed by 8-byte entries, whose second half is an offset
  // from the start of the area; so the first entry's offset is at 16 + 4. Only its three low bytes
  // are read, which leaves out the top bit marking a subdirectory and is enough for offsets below
  // 16 MB.
  uint32_t icon_dir = (b[area + 16 + 4] | (b[area + 16 + 5] << 8) | (b[area + 16 + 6] << 16)) & 0x7FFFFFFF;
  size_t name_entry = area + icon_dir + 16;
  uint32_t lang_dir = (b[name_entry + 4] | (b[name_entry + 5] << 8) | (b[name_entry + 6] << 16)) & 0x7FFFFFFF;
  size_t lang_entry = area + lang_dir + 16;
  // The language entry leads to the data entry itself, not to another directory; adding the area's
  // start makes this a position in the file.
  return area + (b[lang_entry + 4] | (b[lang_entry + 5] << 8) | (b[lang_entry + 6] << 16));
}

// The plain numbers are PE field offsets. Position 60 holds the offset of the PE header; in a
// section header, 16 is the size of the raw data and 20 its file offset. In a 32-bit optional
// header the data directories start at 92 + 4, and the resource one, the third, is 16 bytes
// further. A resource directory counts its named entries at 12 and its numbered ones at 14; a data
// entry holds the address at 0 and the size at 4.
const DamageCase kDamage[] = {
    {"truncated DOS header", [](bytes& b, const pe_layout&) { b.resize(50); }},
    {"truncated file header", [](bytes& b, const pe_layout&) { b.resize(0x48); }},
    {"truncated section table", [](bytes& b, const pe_layout& l) { b.resize(l.section_table + 20); }},
    {"truncated resource section", [](bytes& b, const pe_layout& l) { b.resize(l.resources + 40); }},
    {"PE header past the end", [](bytes& b, const pe_layout&) { set32(b, 60, 0xFFFFFF00u); }},
    {"section data past the end", [](bytes& b, const pe_layout& l) { set32(b, l.section_table + 20, 0x7FFFFFF0u); }},
    {"section size past the end", [](bytes& b, const pe_layout& l) { set32(b, l.section_table + 16, 0xFFFFFFF0u); }},
    {"resource address outside the section",
     [](bytes& b, const pe_layout& l) { set32(b, l.optional + 92 + 4 + 16, 0x00900000u); }},
    {"65535 type entries", [](bytes& b, const pe_layout& l) { put16(b, l.resources + 14, 0xFFFF); }},
    {"65535 named and 65535 numbered types",
     [](bytes& b, const pe_layout& l) {
       put16(b, l.resources + 12, 0xFFFF);
       put16(b, l.resources + 14, 0xFFFF);
     }},
    {"an image larger than the file",
     [](bytes& b, const pe_layout& l) { set32(b, first_data_entry(b, l) + 4, 0x7FFFFFFFu); }},
    {"an image offset past the end",
     [](bytes& b, const pe_layout& l) { set32(b, first_data_entry(b, l), 0xFFFFFFF0u); }},
    {"a directory loop",
     [](bytes& b, const pe_layout& l) {
       // Every subdirectory entry of the area points back at the root.
       for (size_t at = l.resources + 16; at + 8 <= b.size(); at += 4)
         if ((b[at + 3] & 0x80) && at % 8 == (l.resources + 16 + 4) % 8) set32(b, at, 0x80000000u);
     }},
};

TEST_F(ExtractIcon, DamagedFilesGiveNothing) {
  // One group with only a 32-pixel image, so a damaged image leaves nothing.
  std::vector<resource> one = {{3, uint16_t(1), dib_image(32, 32, kRed)},
                               {14, uint16_t(1), group_icon({{32, 32, 0, 1}})}};
  pe_layout layout;
  bytes good = pe_file(one, false, 0x200, &layout);
  // Shows that the undamaged file does give its icon, so that an empty look below can be put down
  // to the damage.
  ASSERT_EQ(extract(file("good.exe", good), 0).first, (look{32, kRed}));
  for (const DamageCase& c : kDamage) {
    // A fresh copy each time, so that the damages do not add up.
    bytes b = good;
    c.damage(b, layout);
    std::string path = file("damaged.exe", b);
    auto [large, small] = extract(path, 0);
    EXPECT_EQ(large, look{}) << c.label;
    EXPECT_EQ(small, look{}) << c.label;
    ExtractIconExA(path.c_str(), -1, nullptr, nullptr, 0);  // counts what it can, and ends
  }
}

TEST_F(ExtractIcon, DamagedImagesAndIconFilesGiveNothing) {
  bytes huge = dib_image(32, 32, kRed);
  // Offsets 4 and 8 are the width and height in the image's header. An icon's height counts the
  // colour rows and the mask rows together, hence 512 for 256. At 32 bits the colour alone would
  // need 256 * 256 * 4 = 262144 bytes, where 32 x 32 has 4096.
  put32(huge, 4, 256);
  put32(huge, 8, 512);  // says 256 x 256 in the bytes of 32 x 32
  bytes bad_depth = dib_image(32, 32, kRed);
  // Offset 14 is the bit count in the same header.
  put16(bad_depth, 14, 7);
  bytes many = ico_file({{32, 32, dib_image(32, 32, kRed)}});
  put16(many, 4, 0xFFFF);  // 65535 entries in a file of one
  bytes past = ico_file({{32, 32, dib_image(32, 32, kRed)}});
  // The first entry follows the 6-byte file header, and its image offset is 12 bytes into it.
  put32(past, 6 + 12, 0xFFFFFF00u);
  const std::pair<const char*, bytes> cases[] = {
      {"an image larger than its bytes", ico_file({{32, 32, huge}})},
      {"a depth no image has", ico_file({{32, 32, bad_depth}})},
      {"65535 entries", many},
      {"an image past the end", past},
      {"a header only", bytes{0, 0, 1, 0, 1, 0}},
      {"nothing", bytes{}},
  };
  for (const auto& [label, content] : cases) {
    std::string path = file("damaged.ico", content);
    EXPECT_EQ(extract(path, 0).first, look{}) << label;
  }
}

// Names that reach no icon file here give 0 at once: another machine's
// drive or share is never read as a path under the current folder.
TEST_F(ExtractIcon, NamesOfNoFileGiveNothingPromptly) {
  bytes ico = ico_file({{32, 32, dib_image(32, 32, kRed)}});
  // The same names as folders under the current one hold a good icon file.
  char cwd[4096];
  // The current folder belongs to the whole process, so it is kept here and restored at the end.
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  ::mkdir("C:", 0755);
  ::mkdir("C:/Windows", 0755);
  // file() puts this under dir, which is now the current folder. Taken as a relative path, the
  // name below would reach a good icon, so an empty look shows that the drive letter was refused.
  file("C:/Windows/notepad.exe", ico);
  ASSERT_EQ(extract("C:/Windows/notepad.exe", 0).first, look{}) << "a drive letter names no file here";
  std::string fifo = dir + "/pipe.ico";
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here: a plain open
  // would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // /dev/zero never ends, so reading it to its end would not return; the empty name and "." cover
  // names without a regular file behind them.
  for (const char* name : {"C:\\Windows\\notepad.exe", "c:notepad.exe", "\\\\server\\share\\a.exe",
                           "//server/share/a.exe", "/dev/zero", "/dev/null", ".", ""}) {
    EXPECT_EQ(extract(name, 0).first, look{}) << name;
    EXPECT_EQ(ExtractIconExA(name, -1, nullptr, nullptr, 0), 0u) << name;
  }
  EXPECT_EQ(extract(dir, 0).first, look{}) << "a folder";
  EXPECT_EQ(extract(fifo, 0).first, look{}) << "a FIFO, with no writer";
  EXPECT_EQ(ExtractIconExA(nullptr, 0, nullptr, nullptr, 1), 0u);
  ASSERT_EQ(::chdir(cwd), 0);
}

}  // namespace
