// The host configuration store: files built byte by byte in each version,
// refused inputs, and what a store writes.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <windows.h>

#include "interfaces/machine_conf_format.h"
#include "update/cfg/rule_storage_cfg.h"

namespace {

namespace mc = machine_conf;
using bytes = std::vector<uint8_t>;

// Builds a file's bytes by chained calls. Numbers go out low byte first, so u32(0x11223344)
// appends 44 33 22 11.
struct writer {
  bytes out;
  writer& u8(uint8_t v) {
    out.push_back(v);
    return *this;
  }
  writer& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  writer& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  writer& text(const std::string& t) {
    out.insert(out.end(), t.begin(), t.end());
    return *this;
  }
  // The stored length counts the closing zero byte: name(1, "Port") writes id 1, length 5 and five
  // bytes of text, 13 bytes in all.
  writer& name(uint32_t id, const std::string& t) { return u32(id).u32(static_cast<uint32_t>(t.size() + 1)).text(t).u8(0); }
  writer& header(uint32_t version, const bytes& data) {
    u32(mc::magic).u32(version).u32(static_cast<uint32_t>(data.size()));
    bytes block = data;
    // From version 3 on the data block is stored transformed. The work is done on a copy, so the
    // caller's data stays plain and can be used again for another version.
    if (version >= 3) mc::combine_data(block.data(), block.size());
    out.insert(out.end(), block.begin(), block.end());
    return *this;
  }
};

// The corporate settings: version 1, address 10.0.0.5, port 900.
const bytes kData = {1, 10, 0, 0, 5, 0x84, 0x03};

// Root < Corporate < CorporateVersion [AUSAddr] AUSPort > >, one-byte tags.
bytes tree_v2(uint32_t version) {
  writer w;
  w.header(version, kData);
  // Later records refer to these names by id; the id 0 ends the table.
  w.name(1, "Corporate").name(2, "CorporateVersion").name(3, "AUSAddr").name(4, "AUSPort").u32(0);
  w.u8('<').u8(0);
  w.u8('<').u8(0);
  // A value record holds an offset into the data block, a length and a name id. The tag '1' has a
  // one-byte length, and the '2' used for AUSPort a two-byte one: offset 5, length 2 picks 84 03,
  // which is 900.
  w.u8('1').u32(0).u8(1).u32(2);
  // A list gives its name id at the start, a section only after its closing bracket. The item's
  // offset 1 and length 4 pick 10, 0, 0, 5.
  w.u8('[').u32(3).u8('*').u8(1).u32(1).u8(4).u8('>');  // a list of one, width given
  w.u8('2').u32(5).u16(2).u32(4);
  w.u8(']').u32(1);
  // The root's end carries no name id.
  w.u8(']');
  return w.out;
}

// The same tree in the oldest layout: tags are 32 bits wide and there is no name table, so each
// name stands in the tree itself. Its length leaves out a terminator, unlike in writer::name.
bytes tree_v0() {
  writer w;
  w.header(0, kData);
  auto inline_name = [&](const std::string& t) { w.u32(static_cast<uint32_t>(t.size())).text(t); };
  w.u32(mc::old_tag_section).u32(0).u32(0);
  w.u32(mc::old_tag_section).u32(0).u32(0);
  w.u32(mc::old_tag_value).u32(0).u32(1);
  inline_name("CorporateVersion");
  w.u32(mc::old_tag_list);
  inline_name("AUSAddr");
  w.u32(mc::old_tag_value).u32(1).u32(4);
  w.u32(mc::old_tag_list_end);
  w.u32(mc::old_tag_value).u32(5).u32(2);
  inline_name("AUSPort");
  w.u32(mc::old_tag_section_end);
  inline_name("Corporate");
  w.u32(mc::old_tag_section_end);
  return w.out;
}

// The first call passes no buffer and only asks for the length, the second fetches the bytes. A
// missing value and an empty one both come back as no bytes, so a caller cannot tell them apart.
bytes value_of(rule_storage_cfg& store, const char* path) {
  unsigned length = 0;
  if (!store.get_value(path, nullptr, nullptr, 0, &length, storage_flag::read_value, nullptr)) return {};
  bytes value(length + 8);
  unsigned copied = 0;
  store.get_value(path, nullptr, value.data(), 0, &copied, storage_flag::read_value, nullptr);
  value.resize(copied);
  return value;
}

void expect_corporate(rule_storage_cfg& store) {
  EXPECT_EQ(value_of(store, "Corporate\\CorporateVersion"), (bytes{1}));
  // The lower-case path checks that sections and values are found regardless of case.
  EXPECT_EQ(value_of(store, "corporate\\ausaddr"), (bytes{10, 0, 0, 5}));
  EXPECT_EQ(value_of(store, "Corporate\\AUSPort"), (bytes{0x84, 0x03}));
}

TEST(RuleStorageCfg, ReadsEveryVersion) {
  for (const bytes& file : {tree_v2(2), tree_v2(3), tree_v0()}) {
    rule_storage_cfg store;
    ASSERT_TRUE(store.parse(file.data(), file.size()));
    expect_corporate(store);
  }
}

TEST(RuleStorageCfg, RefusesBrokenInputsAndEmpties) {
  std::vector<bytes> broken;
  broken.push_back(writer().header(3, {}).u32(0).out);  // 16 bytes: no table end, no root
  broken.push_back(writer().header(3, {}).name(1, std::string(1024, 'n')).u32(0).u8('<').u8(0).u8(']').out);
  bytes offset = tree_v2(3);
  // The last 13 bytes begin with the high byte of that offset, so 5 becomes 0xFF000005.
  offset[offset.size() - 13] = 0xFF;  // the AUSPort offset far past the block
  broken.push_back(offset);
  bytes unknown_id = tree_v2(3);
  // The id's low byte lies five from the end, before the root's one-byte end. The table knows ids
  // 1 to 4 only.
  unknown_id[unknown_id.size() - 5] = 9;  // the section's name id
  broken.push_back(unknown_id);
  bytes trailing = tree_v2(3);
  trailing.push_back(0);
  broken.push_back(trailing);
  writer deep;
  deep.header(2, {}).name(1, "d").u32(0).u8('<').u8(0);
  // With the root these make 66 levels, past the accepted 64.
  for (int i = 0; i < 65; ++i) deep.u8('<').u8(0);
  for (int i = 0; i < 65; ++i) deep.u8(']').u32(1);
  deep.u8(']');
  broken.push_back(deep.out);
  for (size_t i = 0; i < broken.size(); ++i) {
    rule_storage_cfg store;
    const bytes good = tree_v2(3);
    // A good file is parsed first, so that the check after the failure shows the old content is
    // dropped, not kept.
    ASSERT_TRUE(store.parse(good.data(), good.size()));
    EXPECT_FALSE(store.parse(broken[i].data(), broken[i].size())) << i;
    EXPECT_TRUE(value_of(store, "Corporate\\AUSPort").empty()) << i;
  }
  // 64 levels are fine.
  writer ok;
  ok.header(2, {}).name(1, "d").u32(0).u8('<').u8(0);
  // The root is the first level, so 63 sections inside it make 64.
  for (int i = 0; i < 63; ++i) ok.u8('<').u8(0);
  for (int i = 0; i < 63; ++i) ok.u8(']').u32(1);
  ok.u8(']');
  rule_storage_cfg store;
  EXPECT_TRUE(store.parse(ok.out.data(), ok.out.size()));
}

TEST(RuleStorageCfg, ASecondNameIgnoringCaseDropsTheFirst) {
  writer w;
  w.header(2, {7, 8}).name(1, "Port").name(2, "PORT").u32(0);
  // Both values sit in the root, Port with byte 7 and PORT with byte 8; the later one must win.
  w.u8('<').u8(0).u8('1').u32(0).u8(1).u32(1).u8('1').u32(1).u8(1).u32(2).u8(']');
  rule_storage_cfg store;
  ASSERT_TRUE(store.parse(w.out.data(), w.out.size()));
  EXPECT_EQ(value_of(store, "port"), (bytes{8}));
}

std::string temp_file(const char* hint) { return hbtest::make_temp_dir(hint) + "/machine.conf"; }

// ASSERT leaves only this helper, so after a failed open the calling test still runs on.
void write_file(const std::string& path, const bytes& content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
}

TEST(RuleStorageCfg, StoreThenLoadGivesTheSameTree) {
  const std::string path = temp_file("cfgstore");
  {
    rule_storage_cfg store;
    store.set_file_path(path.c_str());
    ASSERT_TRUE(store.load());  // no file yet: empty
    store.set_value("Corporate\\AUSPort", nullptr, "\x22\x03", 2, 0);
    store.set_value("Rules\\Corporate", nullptr, "x", 1, 0);
    store.set_value("Rules\\corporate", nullptr, "y", 1, 0);  // the same name: replaces
    store.set_value("List\\item", nullptr, "a", 1, storage_flag::add_value);
    store.set_value("List\\item", nullptr, "bb", 2, storage_flag::add_value);
    // 70000 is beyond 65535, so this length does not fit the two-byte form and needs a wider one.
    store.set_value("Big", nullptr, std::string(70000, 'z').c_str(), 70000, 0);
    store.set_value("Empty", nullptr, nullptr, 0, 0);
    EXPECT_TRUE(store.changed());
  }  // written back on destruction
  rule_storage_cfg again;
  again.set_file_path(path.c_str());
  ASSERT_TRUE(again.load());
  // Filling the store from a file must not count as a change, or every load would lead to a
  // rewrite.
  EXPECT_FALSE(again.changed());
  EXPECT_EQ(value_of(again, "Corporate\\AUSPort"), (bytes{0x22, 0x03}));
  EXPECT_EQ(value_of(again, "Rules\\Corporate"), (bytes{'y'}));
  EXPECT_EQ(value_of(again, "Big").size(), 70000u);
  // The cursor starts at -1, before the first item, and each call moves it on until no item is
  // left.
  rule_storage::cursor at = -1;
  unsigned length = 0;
  char buffer[4] = {};
  std::vector<std::string> items;
  while (again.get_value("List\\item", nullptr, buffer, sizeof buffer, &length, storage_flag::enumerate_values, &at))
    items.emplace_back(buffer, length);
  EXPECT_EQ(items, (std::vector<std::string>{"a", "bb"}));
  // No file with the ".new" suffix may stay beside the finished one.
  EXPECT_EQ(GetFileAttributesA((path + ".new").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(RuleStorageCfg, NamesDifferingInCaseGetTwoTableTexts) {
  rule_storage_cfg store;
  store.set_value("Corporate\\x", nullptr, "1", 1, 0);
  // The two spellings live in different sections, so neither replaces the other and each must keep
  // its own text.
  store.set_value("Other\\corporate", nullptr, "2", 1, 0);
  bytes out;
  ASSERT_TRUE(store.serialize(out));
  const std::string text(out.begin(), out.end());
  // The length 10 is given so that the string includes the zero byte; built from the pointer
  // alone, it would stop before it.
  EXPECT_NE(text.find(std::string("Corporate\0", 10)), std::string::npos);
  EXPECT_NE(text.find(std::string("corporate\0", 10)), std::string::npos);
  rule_storage_cfg back;
  ASSERT_TRUE(back.parse(out.data(), out.size()));
  EXPECT_EQ(value_of(back, "Other\\corporate"), (bytes{'2'}));
  // A name the reader would refuse is not written.
  store.set_value(std::string(1024, 'n').c_str(), nullptr, "3", 1, 0);
  EXPECT_FALSE(store.serialize(out));
  // A changed store is written back on destruction. This one has no file path and holds a name
  // that cannot be written, so the mark is taken off first.
  store.set_changed(false);
}

TEST(RuleStorageCfg, AnUnchangedLoadLeavesTheFileAlone) {
  const std::string path = temp_file("cfgkeep");
  const bytes original = tree_v2(2);
  write_file(path, original);
  {
    rule_storage_cfg store;
    store.set_file_path(path.c_str());
    ASSERT_TRUE(store.load());
    expect_corporate(store);
  }
  // Compared only after the store is gone, since its destruction is when a write would happen.
  EXPECT_EQ(hbtest::read_file(path), std::string(original.begin(), original.end()));
  // A broken file loads as an empty store and fails.
  write_file(path, bytes(20, 0));
  rule_storage_cfg broken;
  broken.set_file_path(path.c_str());
  // A missing file counts as a successful empty load, but a broken one must report failure.
  EXPECT_FALSE(broken.load());
  EXPECT_TRUE(value_of(broken, "Corporate\\AUSPort").empty());
}

}  // namespace
