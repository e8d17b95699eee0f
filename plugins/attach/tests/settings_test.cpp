// Tests of the attachment settings in their storage form: rules and the
// enabled switch stored and loaded back, absent sections, failed stores.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <afx.h>

#include "hb_test.h"
#include "plugin_fw/storage/rule_storage_mem.h"
#include "rule_file.h"

namespace {

rule_file* make_rule(const char* type, const char* descr) {
  auto* rule = new rule_file;
  safe_mbsnbcpy(rule->file_type, type, rule_file::file_type_size);
  safe_mbsnbcpy(rule->file_descr, descr, rule_file::file_descr_size);
  rule->direction = 3;
  return rule;
}

TEST(attach_settings, store_then_load_gives_the_same_rules_and_switch) {
  rule_storage_mem storage;
  rule_storage_base stored;
  stored.enabled = 0;
  stored.rules->append(make_rule("exe", "Executable file"));
  stored.rules->append(make_rule(std::string(60, 't').c_str(), std::string(300, 'd').c_str()));
  ASSERT_TRUE(stored.store(&storage, nullptr));

  rule_storage_base loaded;
  loaded.rules->append(make_rule("old", "replaced by the load"));
  ASSERT_TRUE(loaded.load(&storage, nullptr));
  EXPECT_EQ(loaded.enabled, 0);
  ASSERT_EQ(loaded.rules->count, 2);
  const rule_file* first = loaded.rules->first->data;
  const rule_file* second = loaded.rules->last->data;
  EXPECT_STREQ(first->file_type, "exe");
  EXPECT_STREQ(first->file_descr, "Executable file");
  EXPECT_EQ(first->direction, 3u);
  EXPECT_EQ(std::memcmp(&first->rule_id, &stored.rules->first->data->rule_id, sizeof(GUID)), 0);
  EXPECT_EQ(std::strlen(second->file_type), 49u);
  EXPECT_EQ(std::strlen(second->file_descr), 249u);
  EXPECT_EQ(loaded.differs(&stored), 0);
  EXPECT_EQ(stored.differs(&loaded), 0);

  rule_storage_base copy;
  ASSERT_TRUE(copy.assign(&loaded));
  EXPECT_EQ(copy.enabled, 0);
  ASSERT_EQ(copy.rules->count, 2);
  EXPECT_NE(copy.rules->first->data, first);
  EXPECT_EQ(copy.differs(&stored), 0);
}

TEST(attach_settings, a_second_store_replaces_the_first) {
  rule_storage_mem storage;
  rule_storage_base settings;
  settings.rules->append(make_rule("exe", "one"));
  settings.rules->append(make_rule("com", "two"));
  ASSERT_TRUE(settings.store(&storage, nullptr));
  settings.rules->release_rules();
  settings.rules->append(make_rule("vbs", "three"));
  ASSERT_TRUE(settings.store(&storage, nullptr));
  rule_storage_base loaded;
  ASSERT_TRUE(loaded.load(&storage, nullptr));
  ASSERT_EQ(loaded.rules->count, 1);
  EXPECT_STREQ(loaded.rules->first->data->file_type, "vbs");
}

TEST(attach_settings, load_without_the_section_fails_and_leaves_no_rules) {
  rule_storage_mem storage;
  rule_storage_base settings;
  settings.rules->append(make_rule("exe", "one"));
  EXPECT_FALSE(settings.load(&storage, nullptr));
  EXPECT_EQ(settings.rules->count, 0);
}

TEST(attach_settings, differs_compares_both_lists_whole) {
  struct differs_case {
    std::vector<const char*> mine, theirs;
    int expected;
  } const cases[] = {
      {{"exe", "com"}, {"exe", "com"}, 0},
      {{"exe", "com"}, {"exe", "bat"}, 1},
      {{"exe"}, {"exe", "com"}, 1},
      {{"exe", "com"}, {"exe"}, 1},
      {{"com", "exe"}, {"exe", "com"}, 1},
      {{}, {}, 0},
  };
  for (const differs_case& c : cases) {
    rule_storage_base mine, theirs;
    for (const char* type : c.mine) mine.rules->append(make_rule(type, "d"));
    for (const char* type : c.theirs) theirs.rules->append(make_rule(type, "d"));
    // the same rules by identifier, so only the texts decide
    auto* t = theirs.rules->first;
    for (auto* m = mine.rules->first; m && t; m = m->next, t = t->next) t->data->rule_id = m->data->rule_id;
    EXPECT_EQ(mine.differs(&theirs), c.expected) << c.mine.size() << "/" << c.theirs.size();
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(attach_settings, ini_keeps_the_switch_spelling_and_the_rules) {
  struct {
    const char* found;
    uint8_t enabled;
    const char* written_when_disabled;
  } cases[] = {{"False", 0, "false"}, {"TRUE", 1, "false"}, {"n", 0, "n"}, {"Y", 1, "n"}, {"0", 0, "0"},
               {"1", 1, "0"},         {"no", 0, "no"},      {"maybe", 1, "no"}, {"", 1, "no"}};
  const std::string folder = hbtest::make_temp_dir("attach_ini") + "/";
  int round = 0;
  for (const auto& c : cases) {
    const std::string path = folder + std::to_string(round++) + ".ini";
    std::ofstream(path) << "[AttachmentFilter]\r\nEnablePlugin=" << c.found << "\r\n";
    rule_storage_base settings;
    settings.rules->append(make_rule("old", "replaced"));
    ASSERT_TRUE(settings.load_ini(path.c_str()));
    EXPECT_EQ(settings.enabled, c.enabled) << c.found;
    EXPECT_EQ(settings.rules->count, 0);
    settings.enabled = 0;
    ASSERT_TRUE(settings.store_ini(path.c_str()));
    char written[20] = {};
    GetPrivateProfileStringA("AttachmentFilter", "EnablePlugin", "", written, sizeof written, path.c_str());
    EXPECT_STREQ(written, c.written_when_disabled) << c.found;
  }

  // Rules go out one line each and come back whole, however many.
  const std::string path = folder + "rules.ini";
  rule_storage_base stored;
  for (int i = 0; i < 400; ++i)
    stored.rules->append(make_rule(("t" + std::to_string(i)).c_str(), std::string(90, 'd').c_str()));
  stored.rules->append(make_rule("a\"b", "line\r\nbreak"));
  ASSERT_TRUE(stored.store_ini(path.c_str()));
  EXPECT_NE(read_file(path).find("\"t0\", \"" + std::string(90, 'd') + "\", 0, 3"), std::string::npos);
  rule_storage_base loaded;
  ASSERT_TRUE(loaded.load_ini(path.c_str()));
  ASSERT_EQ(loaded.rules->count, 401);
  EXPECT_STREQ(loaded.rules->last->data->file_type, "a'b");
  EXPECT_STREQ(loaded.rules->last->data->file_descr, "line  break");
  auto* t = stored.rules->first;
  for (auto* m = loaded.rules->first; m; m = m->next, t = t->next) m->data->rule_id = t->data->rule_id;
  safe_mbsnbcpy(stored.rules->last->data->file_type, "a'b", rule_file::file_type_size);
  safe_mbsnbcpy(stored.rules->last->data->file_descr, "line  break", rule_file::file_descr_size);
  EXPECT_EQ(loaded.differs(&stored), 0);

  // An empty list empties the section.
  stored.rules->release_rules();
  ASSERT_TRUE(stored.store_ini(path.c_str()));
  ASSERT_TRUE(loaded.load_ini(path.c_str()));
  EXPECT_EQ(loaded.rules->count, 0);
}

TEST(attach_settings, archive_holds_the_version_and_the_switch) {
  struct archive_case {
    std::vector<BYTE> bytes;
    uint8_t enabled_after;  // loaded into settings that were enabled
  } const cases[] = {
      {{2, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{2, 0, 0, 0, 7, 0, 0, 0}, 1},
      {{3, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{1, 0, 0, 0}, 1},  // an older archive has no switch
  };
  for (const archive_case& c : cases) {
    rule_storage_base settings;
    settings.rules->append(make_rule("exe", "emptied by every load"));
    std::vector<BYTE> bytes = c.bytes;
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    settings.serialize(ar);
    EXPECT_EQ(settings.enabled, c.enabled_after) << int(c.bytes[0]);
    EXPECT_EQ(settings.rules->count, 0);
  }

  rule_storage_base stored;
  stored.enabled = 0;
  stored.rules->append(make_rule("exe", "not in the archive"));
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    stored.serialize(ar);
  }
  EXPECT_EQ(file.GetLength(), 8u);
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  rule_storage_base loaded;
  loaded.serialize(ar);
  EXPECT_EQ(loaded.enabled, 0);

  // A version 2 archive without its switch fails as the class library does.
  BYTE cut[6] = {2, 0, 0, 0, 1, 0};
  CMemFile short_file(cut, sizeof cut);
  CArchive short_archive(&short_file, CArchive::load);
  int cause = -1;
  try {
    loaded.serialize(short_archive);
  } catch (CArchiveException* e) {
    cause = e->m_cause;
    e->Delete();
  }
  EXPECT_EQ(cause, CArchiveException::endOfFile);
  EXPECT_EQ(loaded.enabled, 0);
}

}  // namespace
