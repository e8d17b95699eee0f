// Loading a module's resources from its image and rewriting its resource
// directory in place, with the overflow block for what no longer fits.
#include <gtest/gtest.h>

#include "base/resources/resource_set.h"
#include "image.h"
#include "set_helpers.h"

namespace {

bytes raw(std::initializer_list<uint8_t> values) {
  bytes b;
  for (uint8_t v : values) b.u8(v);
  return b;
}

bytes small_menu() {
  bytes m;
  m.u16(0).u16(0).u16(0x90).text(u"&File").u16(0x80).u16(100).text(u"&Open <PRODUCT>");
  return m;
}

bytes small_dialog() {
  bytes d;
  d.u32(0x80C80000).u32(0).u16(1).rect(0, 0, 100, 50).u16(0).u16(0).text(u"<PRODUCT>").align4();
  d.u32(0x50000000).u32(0).rect(7, 7, 40, 8).u16(0xFFFF).ord(0x82).text(u"Name").u16(0).align4();
  return d;
}

std::vector<resource_entry> module_resources() {
  std::vector<std::u16string> first(16), later(16);
  first[1] = u"Hello from <PRODUCT>";
  later[1001 % 16] = u"Open";
  return {
      {4, u"", 1, 0x409, small_menu()},
      {5, u"", 100, 0x409, small_dialog()},
      {6, u"", 1, 0x409, string_block_form(first)},
      {6, u"", 63, 0x409, string_block_form(later)},
      {10, u"", 2, 0x409, raw({1, 2, 3, 4, 5})},  // odd length
      {10, u"", 1, 0x409, raw({9, 9, 9})},
      {10, u"", 1, 0x407, raw({7, 7, 7, 7})},  // a second language: dropped
      {10, u"LOGO", 0, 0x409, raw({0xAA})},    // named: dropped
      {16, u"", 1, 0x409, raw({0x10, 0x20, 0x30, 0x40, 0x50, 0x60})},
  };
}

std::u16string read_string(const tree_reader& tree, WORD block, int index) {
  auto f = tree.find(6, block);
  _string_data data{res_id(block)};
  if (!data.read(f.data, f.size)) return u"<bad>";
  auto* e = data.find((block - 1u) * 16 + index);
  return e ? e->text : u"";
}

class rebuild : public ::testing::Test {
 protected:
  void load_macros() {
    script_reader reader;
    std::u16string lst = script({u"<macros>", u"PRODUCT=\"Harbelt Firewall\"", u"</macros>"});
    reader.attach(lst);
    set_.read_macros(reader, "en");
  }
  bool load(const resource_image& img, const std::u16string* text = nullptr) {
    script_reader reader;
    if (text) reader.attach(*text);
    return set_.load(img, memory_, "", text ? &reader : nullptr);
  }
  tree_reader tree(const resource_image& img) { return {img.base, img.area()}; }

  test_image image_;
  test_memory memory_{image_};
  _resource_set set_;
};

TEST_F(rebuild, without_a_script_writes_one_language_entry_per_numbered_resource_with_macros_expanded) {
  resource_image img = image_.build(module_resources());
  load_macros();
  ASSERT_TRUE(load(img));
  EXPECT_STREQ(set_.language(), "en");
  const tree_reader t = tree(img);
  // Root: five numbered types, no named entries.
  EXPECT_EQ(t.u16(12), 0);
  EXPECT_EQ(t.u16(14), 5);
  const WORD expected_types[] = {4, 5, 6, 10, 16};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.u32(16 + 8 * i), expected_types[i]);
  // Languages: 0x0800 for dialogs, strings and the version; 0 otherwise.
  EXPECT_EQ(t.find(4, 1).language, 0);
  EXPECT_EQ(t.find(5, 100).language, 0x0800);
  EXPECT_EQ(t.find(6, 63).language, 0x0800);
  EXPECT_EQ(t.find(10, 1).language, 0);
  EXPECT_EQ(t.find(16, 1).language, 0x0800);
  // The data lie behind the tree, each on a 4-byte boundary.
  const DWORD tree_size = 16 + 5 * 24 + 48 * 7;
  EXPECT_EQ(t.find(4, 1).offset_to_data, test_image::area_rva + tree_size);
  for (auto [type, id] : {std::pair{4, 1}, {5, 100}, {6, 1}, {6, 63}, {10, 1}, {10, 2}, {16, 1}}) {
    auto f = t.find(WORD(type), WORD(id));
    ASSERT_NE(f.size, ~0u) << type << "/" << id;
    EXPECT_EQ(f.offset_to_data % 4, 0u) << type << "/" << id;
    EXPECT_LT(f.offset_to_data, test_image::area_rva + img.area_size);
  }
  auto rc1 = t.find(10, 1);
  EXPECT_EQ(std::vector<uint8_t>(rc1.data, rc1.data + rc1.size), (std::vector<uint8_t>{9, 9, 9}));
  auto rc2 = t.find(10, 2);
  EXPECT_EQ(std::vector<uint8_t>(rc2.data, rc2.data + rc2.size), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(read_string(t, 1, 1), u"Hello from Harbelt Firewall");
  _dialog_data dialog(res_id(100));
  auto d = t.find(5, 100);
  ASSERT_NE(dialog.read(d.data, d.size), nullptr);
  EXPECT_EQ(dialog.caption.text, u"Harbelt Firewall");
  EXPECT_EQ(memory_.allocations, 0);  // everything fit
  EXPECT_EQ(set_.overflow_block(), nullptr);
  EXPECT_EQ(memory_.last_writable_size % 4096, 0u);
  // The maps are empty after the load.
  EXPECT_EQ(set_.directories.count, 0);
  EXPECT_EQ(set_.string_blocks.count, 0);
  EXPECT_EQ(set_.macros.count, 0);
}

TEST_F(rebuild, strings_that_outgrow_the_area_go_with_everything_after_them_to_the_overflow_block) {
  resource_image img = image_.build(module_resources());
  const std::u16string long_text(600, u'L');
  const std::u16string text = script({u"<string table>", u"1001=\"" + long_text + u"\"", u"</string table>"});
  ASSERT_TRUE(load(img, &text));
  const tree_reader t = tree(img);
  const DWORD area_end = test_image::area_rva + img.area_size;
  // The leading run stays in the area.
  EXPECT_LT(t.find(4, 1).offset_to_data, area_end);
  EXPECT_LT(t.find(5, 100).offset_to_data, area_end);
  EXPECT_LT(t.find(6, 1).offset_to_data, area_end);
  // The grown block and every later resource, small ones too, moved out.
  for (auto [type, id] : {std::pair{6, 63}, {10, 1}, {10, 2}, {16, 1}}) {
    auto f = t.find(WORD(type), WORD(id));
    EXPECT_GE(f.offset_to_data, test_image::overflow_rva) << type << "/" << id;
    EXPECT_EQ(f.offset_to_data % 4, 0u);
  }
  EXPECT_EQ(t.find(6, 63).offset_to_data, test_image::overflow_rva);
  EXPECT_EQ(read_string(t, 63, 1001 % 16), long_text);
  auto rc2 = t.find(10, 2);
  EXPECT_EQ(std::vector<uint8_t>(rc2.data, rc2.data + rc2.size), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  auto version = t.find(16, 1);
  EXPECT_EQ(version.size, 6u);
  EXPECT_EQ(memory_.allocations, 1);
  EXPECT_EQ(set_.overflow_block(), image_.base() + test_image::overflow_rva);
  EXPECT_GE(memory_.requested, 32u + 2 * 600 + 8 + 4 + 8);
}

TEST_F(rebuild, the_rewritten_directory_loads_again_with_the_same_resources) {
  resource_image img = image_.build(module_resources());
  load_macros();
  ASSERT_TRUE(load(img));
  _resource_set again;
  again.load_image(img);
  EXPECT_EQ(again.directories.count, 5);
  EXPECT_EQ(again.string_blocks.count, 2);
  EXPECT_EQ(again.dialogs.find(res_id(100))->value->caption.text, u"Harbelt Firewall");
}

TEST_F(rebuild, an_image_without_resource_area_is_not_rewritten) {
  resource_image none{image_.base(), 0, 0};
  EXPECT_FALSE(load(none));
  EXPECT_EQ(memory_.writable_calls, 0);
}

TEST_F(rebuild, no_overflow_block_within_reach_leaves_the_image_untouched) {
  resource_image img = image_.build(module_resources());
  const std::vector<uint8_t> before = image_.area_bytes();
  const std::u16string text = script({u"<string table>", u"1001=\"" + std::u16string(600, u'L') + u"\"",
                                      u"</string table>"});
  memory_.fail_allocation = true;
  EXPECT_FALSE(load(img, &text));
  EXPECT_EQ(image_.area_bytes(), before);
  memory_.fail_allocation = false;
  memory_.far_allocation = true;  // below the base: no 32-bit offset reaches it
  EXPECT_FALSE(load(img, &text));
  EXPECT_EQ(image_.area_bytes(), before);
  EXPECT_EQ(memory_.releases, 1);
}

TEST_F(rebuild, an_area_that_cannot_be_made_writable_stays_untouched) {
  resource_image img = image_.build(module_resources());
  const std::vector<uint8_t> before = image_.area_bytes();
  memory_.writable = false;
  EXPECT_FALSE(load(img));
  EXPECT_EQ(image_.area_bytes(), before);
}

TEST_F(rebuild, a_tree_that_would_not_fit_into_the_area_leaves_the_image_untouched) {
  // Two types share one type directory: the image's tree is smaller than
  // the one the rewrite would write.
  bytes area;
  area.u32(0).u32(0).u16(0).u16(0).u16(0).u16(2);
  area.u32(6).u32(0x80000000u | 32).u32(10).u32(0x80000000u | 32);
  area.u32(0).u32(0).u16(0).u16(0).u16(0).u16(1).u32(1).u32(0x80000000u | 56);        // at 32
  area.u32(0).u32(0).u16(0).u16(0).u16(0).u16(1).u32(0x409).u32(80);                  // at 56
  area.u32(test_image::area_rva + 96).u32(32).u32(0).u32(0);                           // at 80
  bytes block = string_block_form({u""});
  area.b.insert(area.b.end(), block.b.begin(), block.b.end());                         // at 96
  std::memcpy(image_.base() + test_image::area_rva, area.data(), area.size());
  resource_image img{image_.base(), test_image::area_rva, DWORD(area.size())};
  const std::vector<uint8_t> before(img.area(), img.area() + img.area_size);
  EXPECT_FALSE(load(img));
  EXPECT_EQ(std::vector<uint8_t>(img.area(), img.area() + img.area_size), before);
  EXPECT_EQ(memory_.writable_calls, 0);
}

TEST_F(rebuild, malformed_entries_are_skipped) {
  std::vector<resource_entry> entries = module_resources();
  entries.push_back({6, u"", 2, 0x409, raw({1, 0})});  // a string block cut short
  resource_image img = image_.build(entries);
  set_.load_image(img);
  EXPECT_EQ(set_.string_blocks.count, 2);
  EXPECT_FALSE(set_.string_blocks.find(res_id(2)));
}

}  // namespace
