// Resource scripts and "rc_macro.lst": reading, applying and macros.
#include <gtest/gtest.h>

#include <fstream>

#include <windows.h>
#include <hb_testing.h>

#include "base/resources/format_check.h"
#include "base/resources/script_reader.h"
#include "hb_test.h"
#include "set_helpers.h"

namespace {

struct value_case {
  std::u16string line;
  bool has_equal;
  std::u16string key;
  std::u16string value;
};

TEST(script_reader, splits_key_and_value_with_markers_quotes_and_escapes) {
  const value_case cases[] = {
      {u"1001=Open", true, u"1001", u"Open"},
      {u"1001=\"Open\"", true, u"1001", u"Open"},
      {u"1001= Open", true, u"1001", u""},
      {u"1001 =Open", true, u"1001 ", u"Open"},
      {u"1=Open file", true, u"1", u"Open"},
      {u"1=\"Open file\" trailing", true, u"1", u"Open file"},
      {u"1=*~\"Text\"", true, u"1", u"Text"},
      {u"1=~*Text", true, u"1", u"*Text"},
      {u"1=\"say \\\"hi\\\"\\nnext\\r\\\\\"", true, u"1", u"say \"hi\"\nnext\r\\"},
      {u"1=\"C:\\temp\"", true, u"1", u"C:temp"},  // unknown escape keeps the character
      {u"1=\"open to the end", true, u"1", u"open to the end"},
      {u"1=a=b", true, u"1", u"a=b"},
      {u"no equal sign", false, u"", u""},
  };
  for (const auto& c : cases) {
    std::u16string key, value;
    EXPECT_EQ(script_reader::split_key_value(c.line, key, value), c.has_equal);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(value, c.value) << std::string(c.line.begin(), c.line.end());
  }
}

TEST(script_reader, keeps_at_most_1023_characters_of_a_value) {
  std::u16string key, value;
  script_reader::split_key_value(u"1=\"" + std::u16string(2000, u'x') + u"\"", key, value);
  EXPECT_EQ(value.size(), 1023u);
}

TEST(script_reader, reads_the_lines_of_a_section_up_to_its_closing_line) {
  std::u16string text = u"\xFEFFjunk <string table>\r\n\r\n   \t1=a\r\n2=b\n</string table\r\n3=c\r\n";
  script_reader reader;
  reader.attach(text);
  ASSERT_TRUE(reader.find_section(u"string table"));
  std::u16string line;
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_EQ(line, u"1=a");
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_EQ(line, u"2=b");
  EXPECT_FALSE(reader.read_line(line));
  EXPECT_FALSE(reader.find_section(u"String Table"));  // tags keep their case
}

TEST(script_reader, a_long_line_continues_as_the_next_and_an_unfinished_last_line_is_dropped) {
  std::u16string text = u"<s>\r\n" + std::u16string(1500, u'y') + u"\r\nlast=1";
  script_reader reader;
  reader.attach(text);
  ASSERT_TRUE(reader.find_section(u"s"));
  std::u16string line;
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_EQ(line.size(), 1023u);
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_EQ(line.size(), 477u);
  EXPECT_FALSE(reader.read_line(line));
}

TEST(script_reader, a_missing_file_reports_minus_one) {
  script_reader reader;
  EXPECT_EQ(reader.open("/nonexistent/hb_log.de"), -1);
}

TEST(printf_conversions, a_translation_fits_only_with_the_originals_arguments) {
  struct Case {
    const char16_t* original;
    const char16_t* translated;
    bool fits;
  };
  const Case cases[] = {
      {u"Error %d in %s", u"Fehler %i in %-20s", true},
      {u"Error %d in %s", u"Fehler in %s: %d", false},
      {u"%s", u"%s %s", false},
      {u"%ld", u"%d", false},
      {u"100%% done", u"fertig", true},
      {u"%*d", u"%d", false},
      // An empty translation empties the string, whatever the original takes.
      {u"Error %d in %s", u"", true},
      // Into an empty or missing original only a text without conversions.
      {u"", u"Neu", true},
      {u"", u"Neu %s", false},
      {u"", u"100%", false},
      // Positional conversions are conversions like the others.
      {u"%d-%d", u"%d-%d %3$s", false},
      {u"%d-%d", u"%2$d-%1$d", false},
      {u"%1$s %2$d", u"%1$s %2$d", true},
      {u"%*d", u"%*3$d", false},
      // %n writes through its argument: never taken.
      {u"%d%n", u"%d%n", false},
      {u"%d", u"%d%1$n", false},
      {u"%s", u"%s %hhn", false},
      // Conversions that one run-time or the other reads as taking an
      // argument count even when they look broken.
      {u"%d", u"%d %I5d", false},
      {u"%d", u"%d %Zd", false},
      {u"%I64d", u"%I64d Stueck", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translation_fits(c.original, c.translated), c.fits)
        << std::string(c.original, c.original + std::char_traits<char16_t>::length(c.original)) << " -> "
        << std::string(c.translated, c.translated + std::char_traits<char16_t>::length(c.translated));
  }
}

class script_apply : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::u16string> strings(16);
    strings[1001 % 16] = u"Open";
    strings[1002 % 16] = u"Error %d in %s";
    block_ = add_resource<_string_data>(set_, 6, 1001 / 16 + 1, string_block_form(strings));

    bytes d;
    d.u32(0x80C80000).u32(0).u16(5).rect(0, 0, 200, 100).u16(0).u16(0).text(u"Settings").align4();
    auto item = [&](uint16_t id, uint16_t cls, std::u16string text) {
      d.u32(0x50000000).u32(0).rect(7, 7, 40, 8).u16(id).ord(cls).text(text).u16(0).align4();
    };
    item(0xFFFF, 0x82, u"First:");
    item(0xFFFF, 0x82, u"Second:");
    item(0xFFFF, 0x82, u"");  // empty statics are not counted
    item(0xFFFF, 0x82, u"Third:");
    item(101, 0x80, u"&Apply");
    dialog_ = add_resource<_dialog_data>(set_, 5, 100, d);

    bytes m;
    m.u16(0).u16(0);
    m.u16(0x10).text(u"&File").u16(0).u16(0).text(u"").u16(0x80).u16(40002).text(u"&Open");
    m.u16(0x90).text(u"&Help").u16(0x80).u16(40010).text(u"&About");
    menu_ = add_resource<_menu_data>(set_, 4, 128, m);
    ASSERT_TRUE(block_ && dialog_ && menu_);
  }

  void apply(const std::u16string& text) {
    script_reader reader;
    reader.attach(text);
    set_.apply_script(reader);
  }
  std::u16string string(DWORD id) {
    auto* e = block_->find(id);
    return e ? e->text : u"<none>";
  }
  std::u16string item_text(int index) {
    auto* n = dialog_->items.first;
    while (index--) n = n->next;
    return n->data->text.text;
  }

  _resource_set set_;
  _string_data* block_ = nullptr;
  _dialog_data* dialog_ = nullptr;
  _menu_data* menu_ = nullptr;
};

TEST_F(script_apply, string_table_lines_set_strings_of_existing_blocks_only) {
  apply(script({u"<string table>", u"1001=Offen", u"1000=\"Neu\"", u"99=Missing block", u"  id 1003 =*~\"Later\"",
                u"1003=\"Latest\"", u"</string table>", u"1001=after the section"}));
  EXPECT_EQ(string(1001), u"Offen");
  EXPECT_EQ(string(1000), u"Neu");  // an empty string of the block is added
  EXPECT_EQ(string(1003), u"Latest");
  EXPECT_EQ(set_.string_blocks.count, 1);
}

TEST_F(script_apply, string_ids_beyond_16_bits_are_ignored) {
  // 0x10000 * 16 + 1001 would land in block 63 if its block number were cut.
  apply(script({u"<string table>", u"1049577=Wrong", u"70000=Wrong", u"99999999999=Wrong", u"</string table>"}));
  EXPECT_EQ(string(1001), u"Open");
  EXPECT_EQ(block_->entries.count, 2);
}

TEST_F(script_apply, a_translation_with_other_printf_arguments_keeps_the_original) {
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  apply(script({u"<string table>", u"1002=\"Fehler in %s: %d\"", u"</string table>"}));
  EXPECT_EQ(string(1002), u"Error %d in %s");
  const std::string traced = HbDebugOutput();
  EXPECT_NE(traced.find("[-] "), std::string::npos) << traced;
  EXPECT_NE(traced.find("1002"), std::string::npos) << traced;
  apply(script({u"<string table>", u"1002=\"Fehler %d in %s %3$s\"", u"</string table>"}));
  EXPECT_EQ(string(1002), u"Error %d in %s");
  apply(script({u"<string table>", u"1002=\"Fehler %d in %s\"", u"</string table>"}));
  EXPECT_EQ(string(1002), u"Fehler %d in %s");
  EXPECT_TRUE(block_->find(1002)->changed);
  apply(script({u"<string table>", u"1002= blank", u"</string table>"}));
  EXPECT_EQ(string(1002), u"");  // a blank after '=' empties the string
}

TEST_F(script_apply, dialog_lines_set_caption_statics_by_count_and_controls_by_id) {
  apply(script({u"<dialog resources>", u"<dialog>", u"id=#100", u"caption=Einstellungen", u"static=\"\"",
                u"ctrl65535=Zweites:", u"ctrl101=&Anwenden", u"ctrl999=nothing", u"</dialog>",
                u"</dialog resources>"}));
  EXPECT_EQ(dialog_->caption.text, u"Einstellungen");
  EXPECT_EQ(item_text(0), u"");
  // The first line emptied "First:", so the second line's count (1) passes
  // over it and addresses "Third:", the second static that still has text.
  EXPECT_EQ(item_text(1), u"Second:");
  EXPECT_EQ(item_text(3), u"Zweites:");
  EXPECT_EQ(item_text(4), u"&Anwenden");
}

TEST_F(script_apply, dialog_sections_need_their_id_line_and_a_valid_number) {
  apply(script({u"<dialog resources>", u"<dialog>", u"caption=before id", u"id=#70000", u"caption=too large",
                u"</dialog>", u"<dialog>", u"id=SETTINGS", u"caption=named", u"</dialog>", u"</dialog resources>",
                u"<dialog>", u"id=#100", u"caption=\"after the resources section\"", u"</dialog>"}));
  // Dialog sections after the closing line of "dialog resources" still count.
  EXPECT_EQ(dialog_->caption.text, u"after the resources section");
}

TEST_F(script_apply, without_dialog_resources_tag_no_dialog_is_translated) {
  apply(script({u"<dialog>", u"id=#100", u"caption=X", u"</dialog>"}));
  EXPECT_EQ(dialog_->caption.text, u"Settings");
}

TEST_F(script_apply, menu_lines_set_items_and_popups_by_command) {
  apply(script({u"<menu resources>", u"<menu>", u"id=#128", u"item40002=&\xD6" u"ffnen", u"popup40002=&Datei",
                u"popup40010=&Hilfe", u"item12345=none", u"other=ignored", u"</menu>", u"</menu resources>"}));
  const _menu_item* file = menu_->first->data;
  EXPECT_EQ(*file->text, u"&Datei");
  EXPECT_EQ(*file->items.last->data->text, u"&\xD6" u"ffnen");
  EXPECT_EQ(*menu_->last->data->text, u"&Hilfe");
  EXPECT_EQ(set_.set_menu_item_text(res_id(128), 12345, u"x"), -1);
  EXPECT_EQ(set_.set_menu_item_text(res_id(7), 40002, u"x"), -2);
  EXPECT_EQ(set_.set_dialog_caption(res_id(7), u"x"), -1);
}

void read_macros(_resource_set& set, const std::u16string& text, const char* language) {
  script_reader reader;
  reader.attach(text);
  set.read_macros(reader, language);
}

TEST_F(script_apply, macros_expand_in_every_text_with_the_language_section_and_en_as_fallback) {
  const std::u16string lst = script({u"<macros>", u"PRODUCT=\"Harbelt Firewall\"", u"COMPANY=Quellor",
                                     u"FULL=\"<COMPANY> <PRODUCT>\"", u"</macros>", u"<en>",
                                     u"PRODUCT=\"Harbelt Firewall EN\"", u"</en>", u"<fr>", u"PRODUCT=Pare-feu",
                                     u"</fr>"});
  read_macros(set_, lst, "de");
  block_->set(1004, u"About <full>", false);
  block_->set(1005, u"<learning caption> for <PRODUCT>", false);
  dialog_->caption = sz_or_ord::of_text(u"<PRODUCT> settings");
  *menu_->last->data->items.first->data->text = u"&About <PRODUCT>";
  set_.expand_all_macros();
  EXPECT_EQ(string(1004), u"About Quellor Harbelt Firewall EN");
  EXPECT_EQ(string(1005), u"<learning caption> for <PRODUCT>");  // not a macro: the rest stays
  EXPECT_EQ(dialog_->caption.text, u"Harbelt Firewall EN settings");
  EXPECT_EQ(*menu_->last->data->items.first->data->text, u"&About Harbelt Firewall EN");
}

TEST_F(script_apply, a_string_whose_macros_change_its_arguments_stays_unexpanded) {
  read_macros(set_, script({u"<macros>", u"PRODUCT=\"Harbelt %s\"", u"SALE=\"50%% off\"", u"</macros>"}),
              nullptr);
  block_->set(1004, u"<PRODUCT> lost %d rules", false);
  block_->set(1005, u"<SALE> for 100%%", false);
  dialog_->caption = sz_or_ord::of_text(u"<PRODUCT> settings");
  set_.expand_all_macros();
  EXPECT_EQ(string(1004), u"<PRODUCT> lost %d rules");
  EXPECT_EQ(string(1005), u"50%% off for 100%%");
  EXPECT_EQ(dialog_->caption.text, u"Harbelt %s settings");  // a caption is not formatted
}

TEST_F(script_apply, only_macros_without_language_and_the_script_macros_section_has_no_effect) {
  read_macros(set_, script({u"<macros>", u"PRODUCT=Harbelt", u"</macros>", u"<en>", u"PRODUCT=Other", u"</en>"}),
              nullptr);
  apply(script({u"<macros>", u"PRODUCT=FromScript", u"</macros>"}));
  std::u16string text = u"<product>!";
  set_.expand_macros(text);
  EXPECT_EQ(text, u"Harbelt!");
}

TEST_F(script_apply, cyclic_and_growing_macros_end) {
  read_macros(set_, script({u"<macros>", u"A=<B>", u"B=<A>", u"GROW=\"<GROW><GROW>\"", u"</macros>"}), nullptr);
  std::u16string cycle = u"x <A> y";
  set_.expand_macros(cycle);
  EXPECT_NE(cycle.find(u'<'), std::u16string::npos);
  std::u16string grow = u"<GROW>";
  set_.expand_macros(grow);
  EXPECT_LE(grow.size(), _resource_set::max_expanded_length);
}

TEST_F(script_apply, a_name_of_100_characters_or_more_is_no_macro) {
  const std::u16string name(99, u'N');
  read_macros(set_, script({u"<macros>", name + u"=long", u"</macros>"}), nullptr);
  std::u16string text = u"<" + name + u">";
  set_.expand_macros(text);
  EXPECT_EQ(text, u"<" + name + u">");
  const std::u16string shorter(98, u'N');
  read_macros(set_, script({u"<macros>", shorter + u"=ok", u"</macros>"}), nullptr);
  text = u"<" + shorter + u">";
  set_.expand_macros(text);
  EXPECT_EQ(text, u"ok");
}

void write_utf16(const std::string& path, const std::u16string& text) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(text.data()), 2 * text.size());
}

TEST(macro_file, rc_macro_lst_is_read_from_its_file_with_en_standing_in_for_a_missing_language) {
  const std::string path = hbtest::make_temp_dir() + "/rc_macro.lst";
  write_utf16(path, u"\xFEFF" + script({u"<macros>", u"PRODUCT=\"Harbelt Firewall\"", u"COMPANY=Quellor", u"</macros>",
                                        u"<en>", u"COMPANY=\"Quellor Ltd\"", u"</en>", u"<jp>", u"COMPANY=Q", u"</jp>"}));
  _resource_set set;
  EXPECT_EQ(set.load_macros(path.c_str(), "de"), 0);
  std::u16string text = u"<COMPANY> <PRODUCT>";
  set.expand_macros(text);
  EXPECT_EQ(text, u"Quellor Ltd Harbelt Firewall");
  EXPECT_EQ(set.load_macros((path + ".missing").c_str(), "de"), -1);
}

TEST(macro_file, a_script_file_is_applied_by_path) {
  const std::string path = hbtest::make_temp_dir() + "/module.de";
  write_utf16(path, script({u"<string table>", u"17=Zwei", u"</string table>"}));
  _resource_set set;
  _string_data* block = add_resource<_string_data>(set, 6, 2, string_block_form({u"One", u"Two"}));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(set.parse_script(path.c_str()), 0);
  EXPECT_EQ(block->find(17)->text, u"Zwei");
  EXPECT_EQ(set.parse_script((path + "x").c_str()), -1);
}

}  // namespace

namespace {

TEST(resource_set, properties_are_named_without_case_and_a_later_value_replaces_the_earlier) {
  _resource_set set;
  set.set_property("build", "491");
  set.set_property("Product", nullptr);
  set.set_property(nullptr, "ignored");
  set.set_property("BUILD", "492");
  const struct {
    const char* name;
    const char* value;  // null: no such property
  } cases[] = {{"build", "492"}, {"Build", "492"}, {"product", ""}, {"language", nullptr}, {nullptr, nullptr}};
  for (const auto& c : cases) {
    const char* value = set.property(c.name);
    if (c.value) {
      ASSERT_NE(value, nullptr) << c.name;
      EXPECT_STREQ(value, c.value) << c.name;
    } else {
      EXPECT_EQ(value, nullptr);
    }
  }
  EXPECT_EQ(set.properties.count, 2);
  set.clear();
  EXPECT_EQ(set.property("build"), nullptr);
}

}  // namespace
