// Reading and writing the resource forms byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "base/resources/dialog_data.h"
#include "base/resources/menu_data.h"
#include "base/resources/string_data.h"
#include "bytes.h"

namespace {

constexpr uint32_t ws_visible = 0x10000000;
constexpr uint32_t ws_child = 0x40000000;

template <class T>
std::vector<uint8_t> written(T& object) {
  std::vector<uint8_t> out(object.size() + 64, 0xCC);
  BYTE* end = object.write(out.data(), static_cast<DWORD>(out.size()));
  out.resize(end - out.data());
  return out;
}

bytes string_block(const std::vector<std::u16string>& strings) {
  bytes b;
  for (size_t i = 0; i < 16; ++i) {
    const std::u16string s = i < strings.size() ? strings[i] : u"";
    b.u16(uint16_t(s.size())).chars(s);
  }
  return b;
}

TEST(string_block, reads_non_empty_strings_and_writes_them_back_byte_for_byte) {
  std::vector<std::u16string> strings(16);
  strings[0] = u"Open";
  strings[15] = u"Close <PRODUCT>";
  bytes in = string_block(strings);
  _string_data block(res_id(2));
  ASSERT_EQ(block.read(in.data(), DWORD(in.size())), in.data() + in.size());
  ASSERT_EQ(block.entries.count, 2);
  EXPECT_EQ(block.find(16)->text, u"Open");
  EXPECT_EQ(block.find(31)->text, u"Close <PRODUCT>");
  EXPECT_EQ(block.find(17), nullptr);
  EXPECT_EQ(block.size(), 32u + 2 * (4 + 15));
  EXPECT_EQ(written(block), in.b);
}

TEST(string_block, all_empty_reads_as_no_entries_and_writes_32_zero_bytes) {
  bytes in = string_block({});
  _string_data block(res_id(1));
  ASSERT_NE(block.read(in.data(), DWORD(in.size())), nullptr);
  EXPECT_EQ(block.entries.count, 0);
  EXPECT_EQ(block.size(), 32u);
  EXPECT_EQ(written(block), std::vector<uint8_t>(32, 0));
}

TEST(string_block, a_string_set_in_an_empty_slot_is_written_in_its_place) {
  bytes in = string_block({u"A"});
  _string_data block(res_id(3));  // ids 32..47
  ASSERT_NE(block.read(in.data(), DWORD(in.size())), nullptr);
  block.set(34, u"Neu", true);
  block.set(32, u"B", true);  // replaces
  std::vector<std::u16string> expected(16);
  expected[0] = u"B";
  expected[2] = u"Neu";
  EXPECT_EQ(written(block), string_block(expected).b);
}

TEST(string_block, a_block_cut_short_does_not_read) {
  bytes in = string_block({u"Open"});
  _string_data block(res_id(1));
  EXPECT_EQ(block.read(in.data(), 6), nullptr);
}

bytes sample_menu() {
  bytes b;
  b.u16(0).u16(0);
  b.u16(0x10).text(u"&File");
  b.u16(0).u16(100).text(u"&Open");
  b.u16(0).u16(0).text(u"");  // separator
  b.u16(0x80).u16(101).text(u"E&xit");
  b.u16(0x90).text(u"&Help");
  b.u16(0x10).text(u"&More");  // nested pop-up, first real item 40002 after a separator
  b.u16(0).u16(0).text(u"");
  b.u16(0x80).u16(40002).text(u"&Tips");
  b.u16(0x80).u16(200).text(u"&About");
  return b;
}

TEST(menu_template, reads_nested_popups_and_separators_and_writes_them_back) {
  bytes in = sample_menu();
  _menu_data menu(res_id(128));
  ASSERT_EQ(menu.read(in.data(), DWORD(in.size())), in.data() + in.size());
  ASSERT_EQ(menu.count, 2);
  const _menu_item* file = menu.first->data;
  EXPECT_TRUE(file->is_popup());
  EXPECT_EQ(*file->text, u"&File");
  ASSERT_EQ(file->items.count, 3);
  const _menu_item* separator = file->items.first->next->data;
  EXPECT_EQ(separator->flags, 0);
  EXPECT_EQ(separator->command, 0);
  EXPECT_EQ(*separator->text, u"");
  EXPECT_EQ(menu.size(), in.size());
  EXPECT_EQ(written(menu), in.b);
}

TEST(menu_template, finds_items_and_popups_by_command) {
  bytes in = sample_menu();
  _menu_data menu(res_id(1));
  ASSERT_NE(menu.read(in.data(), DWORD(in.size())), nullptr);
  EXPECT_EQ(*menu.find_command(200)->text, u"&About");
  EXPECT_EQ(menu.find_command(999), nullptr);
  EXPECT_EQ(*menu.find_popup(100)->text, u"&File");
  EXPECT_EQ(*menu.find_popup(40002)->text, u"&More");  // separators before it do not count
  // &Help's first sub-item is a pop-up (command 0): &About's command counts.
  EXPECT_EQ(*menu.find_popup(200)->text, u"&Help");
  EXPECT_EQ(menu.find_popup(101), nullptr);
}

TEST(menu_template, a_list_without_end_flag_does_not_read) {
  bytes b;
  b.u16(0).u16(0).u16(0).u16(5).text(u"x");
  _menu_data menu(res_id(1));
  EXPECT_EQ(menu.read(b.data(), DWORD(b.size())), nullptr);
}

bytes classic_dialog() {
  bytes b;
  b.u32(0x80C80000).u32(0).u16(3).rect(0, 0, 200, 100);
  b.u16(0).u16(0).text(u"Settings");  // menu none, class none, caption; no DS_SETFONT: no font
  b.align4();
  b.u32(ws_child | ws_visible).u32(0).rect(7, 7, 40, 8).u16(0xFFFF).ord(0x82).text(u"Name:").u16(0).align4();
  b.u32(ws_child | ws_visible).u32(0x200).rect(50, 7, 100, 12).u16(101).ord(0x81).text(u"").u16(0).align4();
  b.u32(ws_child | ws_visible | 1).u32(0).rect(140, 80, 50, 14).u16(1).ord(0x80).text(u"OK").u16(2).u8(0xAB).u8(0xCD);
  b.align4();
  return b;
}

TEST(dialog_template, classic_without_font_reads_and_writes_byte_for_byte) {
  bytes in = classic_dialog();
  _dialog_data dialog(res_id(100));
  ASSERT_EQ(dialog.read(in.data(), DWORD(in.size())), in.data() + in.size());
  EXPECT_FALSE(dialog.extended);
  EXPECT_FALSE(dialog.has_font());
  EXPECT_EQ(dialog.caption.text, u"Settings");
  ASSERT_EQ(dialog.items.count, 3);
  const _dialog_item_data* label = dialog.items.first->data;
  EXPECT_EQ(label->id, 0xFFFFu);
  EXPECT_TRUE(label->is_class(_dialog_item_data::class_static));
  EXPECT_EQ(label->loaded_text, u"Name:");
  EXPECT_EQ(label->loaded, (dlg_rect{7, 7, 40, 8}));
  const _dialog_item_data* ok = dialog.items.last->data;
  EXPECT_EQ(ok->creation_data, (std::vector<BYTE>{0xAB, 0xCD}));
  EXPECT_EQ(dialog.size(), in.size() + 3);
  EXPECT_EQ(written(dialog), in.b);
  EXPECT_EQ(dialog.find_item(_dialog_item_data::static_id, 0), label);
  EXPECT_EQ(dialog.find_item(1, 0), ok);
}

bytes extended_dialog() {
  bytes b;
  b.u16(1).u16(0xFFFF).u32(77).u32(0).u32(0x80C80040).u16(2).rect(10, 20, 180, 90);
  b.ord(0x81).text(u"MyClass").text(u"Über <PRODUCT>");
  b.u16(8).u16(400).u8(0).u8(1).text(u"MS Shell Dlg");
  b.align4();
  b.u32(5).u32(0).u32(ws_child | ws_visible).rect(7, 7, 60, 8).u32(0xFFFFFFFF).ord(0x82).text(u"Version").u16(0);
  b.align4();
  b.u32(0).u32(0).u32(ws_child | ws_visible).rect(7, 20, 60, 8).u32(0x12345).text(u"SysLink").ord(3).u16(0);
  b.align4();
  return b;
}

TEST(dialog_template, extended_with_font_reads_and_writes_byte_for_byte) {
  bytes in = extended_dialog();
  _dialog_data dialog(res_id(101));
  ASSERT_EQ(dialog.read(in.data(), DWORD(in.size())), in.data() + in.size());
  EXPECT_TRUE(dialog.extended);
  EXPECT_EQ(dialog.help_id, 77u);
  EXPECT_TRUE(dialog.menu.is_number);
  EXPECT_EQ(dialog.menu.number, 0x81);
  EXPECT_EQ(dialog.window_class.text, u"MyClass");
  EXPECT_EQ(dialog.font_face, u"MS Shell Dlg");
  EXPECT_EQ(dialog.point_size, 8);
  EXPECT_EQ(dialog.weight, 400);
  EXPECT_EQ(dialog.charset, 1);
  const _dialog_item_data* link = dialog.items.last->data;
  EXPECT_EQ(link->id, 0x12345u);
  EXPECT_TRUE(link->text.is_number);
  EXPECT_TRUE(link->loaded_text.empty());
  EXPECT_EQ(dialog.size(), in.size() + 3);
  EXPECT_EQ(written(dialog), in.b);
  // The static of an extended template has id 0xFFFFFFFF and is found as -1.
  EXPECT_EQ(dialog.find_item(_dialog_item_data::static_id, 0), dialog.items.first->data);
}

TEST(dialog_template, changed_texts_and_geometry_are_written_with_the_items_aligned) {
  bytes in = classic_dialog();
  _dialog_data dialog(res_id(100));
  ASSERT_NE(dialog.read(in.data(), DWORD(in.size())), nullptr);
  dialog.items.first->data->text = sz_or_ord::of_text(u"Benutzername:");
  dialog.items.first->data->rect.cx = 70;
  std::vector<uint8_t> out = written(dialog);
  EXPECT_EQ(out.size() % 4, 0u);
  EXPECT_LE(out.size() + 3, dialog.size() + 3);
  _dialog_data again(res_id(100));
  ASSERT_EQ(again.read(out.data(), DWORD(out.size())), out.data() + out.size());
  EXPECT_EQ(again.items.first->data->text.text, u"Benutzername:");
  EXPECT_EQ(again.items.first->data->rect.cx, 70);
  EXPECT_EQ(again.items.last->data->text.text, u"OK");
}

TEST(dialog_template, a_dialog_cut_short_does_not_read) {
  bytes in = classic_dialog();
  _dialog_data dialog(res_id(100));
  EXPECT_EQ(dialog.read(in.data(), DWORD(in.size() - 8)), nullptr);
}

TEST(raw_resource, writes_nothing_into_too_little_room) {
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  _resource_data raw(res_id(1));
  raw.read(data, 5);
  EXPECT_EQ(raw.size(), 5u);
  uint8_t out[8] = {};
  EXPECT_EQ(raw.write(out, 4), out);
  EXPECT_EQ(raw.write(out, 5), out + 5);
  EXPECT_EQ(out[4], 5);
}

TEST(resource_ids, numbers_walk_ascending_before_names_and_names_stay_distinct) {
  rc_data_map map;
  for (WORD n : {300, 1, 10, 2}) map.insert(new _resource_data(res_id(n)), res_id(n));
  map.insert(new _resource_data(res_id::name(u"ABC")), res_id::name(u"ABC"));
  map.insert(new _resource_data(res_id::name(u"AB")), res_id::name(u"AB"));
  EXPECT_EQ(map.first()->key.number(), 1);
  std::vector<WORD> numbers;
  for (auto* n = map.first(); n && n->key.is_number(); n = map.next(n)) numbers.push_back(n->key.number());
  EXPECT_EQ(numbers, (std::vector<WORD>{1, 2, 10, 300}));
  EXPECT_EQ(map.count, 6);  // "AB" and "ABC" are two resources
  // Inserting an id again replaces the object.
  map.insert(new _resource_data(res_id(10)), res_id(10));
  EXPECT_EQ(map.count, 6);
}

}  // namespace
