// The banner blocker's list files: sections, skipped and long lines, entries already listed, the
// export's CR LF form, and random files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ads_list_files.h"
#include "hb_test.h"
#include "base/trace_log.h"
#include "live_allocations.h"

namespace {

// A file holding text, read from its start.
struct text_file {
  // The rewind is needed because writing leaves the position at the end, and C requires a
  // repositioning between writing and reading a stream. tmpfile opens in binary mode, so CR LF and
  // NUL bytes arrive unchanged, and the file vanishes when closed.
  explicit text_file(const std::string& text) : file(std::tmpfile()) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
  }
  ~text_file() { std::fclose(file); }
  std::FILE* file;
};

// Copies the entries in list order, so comparisons also check where an import put them.
std::vector<std::string> texts(const string_list_ex& list) {
  std::vector<std::string> out;
  for (auto* n = list.first; n; n = n->next) out.emplace_back(n->data);
  return out;
}

std::vector<uint32_t> values(const unsigned_list& list) {
  std::vector<uint32_t> out;
  for (auto* n = list.first; n; n = n->next) out.push_back(n->data);
  return out;
}

// Each case starts with "banner" already listed, and added counts new entries only. In the first
// case "banner" comes up again and four lines are skipped, which leaves 2. Section names match in
// any case, but keywords do not: "BANNER" is new beside "banner". A size is width << 16 | height,
// so 468x60 becomes 30670908, while 70000x1 does not fit 16 bits and is skipped. 0x0 is accepted
// as 0 and sorts before 1x2.
TEST(ads_list_import, table) {
  const struct {
    const char* text;
    std::vector<std::string> keywords;
    std::vector<uint32_t> sizes;
    int added;
  } cases[] = {
      // Without headers every line is a keyword; skipped lines and the order of the set.
      {"zeta\r\n+plus\n;note\n\\x\n\nalpha\nbanner\n", {"banner", "alpha", "zeta"}, {}, 2},
      {"[AdsWords]\none\ntwo\n[Other]\nnot this\n[adssizes]\n468x60\n70000x1\nbad\n",
       {"banner", "one", "two"}, {468u << 16 | 60}, 3},
      {"[AdsWords]\nbanner\n", {"banner"}, {}, 0},
      {"[AdsWords]\nBANNER\nbanner\n", {"banner", "BANNER"}, {}, 1},
      {"[AdsSizes]\n1x2\n1x2\n0x0\n", {"banner"}, {0u, 1u << 16 | 2}, 2},
  };
  for (const auto& c : cases) {
    string_list_ex keywords;
    keywords.append("banner");
    unsigned_list sizes;
    text_file f(c.text);
    EXPECT_EQ(import_ads_list(f.file, keywords, sizes), c.added) << c.text;
    EXPECT_EQ(texts(keywords), c.keywords) << c.text;
    EXPECT_EQ(values(sizes), c.sizes) << c.text;
  }
}

// Of 300 bytes 253 are kept, and the other 47 must not turn up as a keyword of their own: the
// result is 2, not 3.
TEST(ads_list_import, a_long_line_keeps_its_start_and_drops_the_rest) {
  const std::string line(300, 'k');
  string_list_ex keywords;
  unsigned_list sizes;
  text_file f(line + "\nnext\n");
  EXPECT_EQ(import_ads_list(f.file, keywords, sizes), 2);
  EXPECT_EQ(texts(keywords), (std::vector<std::string>{std::string(253, 'k'), "next"}));
  // The keyword list import keeps 99 bytes of a 150-byte line: one keyword.
  text_file ctl(std::string(150, 'c') + "\r\n;skip\r\nshort\r\n");
  // This import replaces the list where import_ads_list adds to it, so the two earlier keywords
  // are gone afterwards.
  import_keyword_list(ctl.file, keywords);
  EXPECT_EQ(texts(keywords), (std::vector<std::string>{std::string(99, 'c'), "short"}));
}

// Empty lists still produce both headers and the blank line between them. Keywords are written in
// list order, "b" before "a".
TEST(ads_list_export, writes_both_sections_with_cr_lf) {
  const struct {
    std::vector<const char*> keywords;
    std::vector<uint32_t> sizes;
    const char* text;
  } cases[] = {
      {{}, {}, "[AdsWords]\r\n\r\n[AdsSizes]\r\n"},
      {{"b", "a"}, {468u << 16 | 60}, "[AdsWords]\r\nb\r\na\r\n\r\n[AdsSizes]\r\n468x60\r\n"},
  };
  const std::string path = hbtest::make_temp_dir("export") + "/out.ad";
  for (const auto& c : cases) {
    string_list_ex keywords;
    for (const char* k : c.keywords) keywords.append(k);
    unsigned_list sizes;
    for (uint32_t s : c.sizes) sizes.add(s);
    // Both cases use the same path. CREATE_ALWAYS empties the file, so nothing of an earlier case
    // remains.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Starts at a value no export gives, so a count that was never written would show.
    int written = -1;
    EXPECT_EQ(export_ads_list(file, keywords, sizes, &written), 0);
    // Opened without sharing, so the handle is closed before the file is read back.
    CloseHandle(file);
    // written counts entries, not bytes or lines: two keywords and one size give 3.
    EXPECT_EQ(written, static_cast<int>(c.keywords.size() + c.sizes.size()));
    const std::string text = hbtest::read_file(path);
    EXPECT_EQ(text, c.text);
    // What was written reads back.
    string_list_ex back_keywords;
    unsigned_list back_sizes;
    text_file again(text);
    import_ads_list(again.file, back_keywords, back_sizes);
    // Only the numbers of entries are compared, because an import places keywords in its own order
    // and "b", "a" need not come back that way.
    EXPECT_EQ(back_keywords.count, keywords.count);
    EXPECT_EQ(back_sizes.count, sizes.count);
  }
}

// Feeds random bytes to both imports and checks entry lengths and the heap. The seed is printed on
// failure and is enough to repeat the run.
TEST(ads_list_import, fuzz_random_files_give_bounded_entries_and_leave_no_heap) {
  trace_log::set_flags(0);  // the debugger's output would keep the lines
  for (uint32_t seed = 51001; seed < 51001 + 10; ++seed) {
    const long before = live_allocations();
    std::mt19937 random(seed);
    for (int round = 0; round < 30; ++round) {
      std::string text(random() % 4000, '\0');
      // About one character in five is a line end, a bracket or an x, so that lines, section
      // headers and sizes turn up among the noise.
      for (char& c : text) c = static_cast<char>(random() % 5 == 0 ? "\n\r[]x"[random() % 5] : random());
      string_list_ex keywords;
      unsigned_list sizes;
      {
        text_file f(text);
        import_ads_list(f.file, keywords, sizes);
      }
      for (auto* n = keywords.first; n; n = n->next) {
        EXPECT_GE(std::strlen(n->data), 1u);
        // The same 253-byte limit that the long line test shows, here for any content.
        EXPECT_LE(std::strlen(n->data), 253u);
      }
      for (auto* n = sizes.first; n; n = n->next) {
        EXPECT_LE(n->data >> 16, 0xFFFFu);
      }
      text_file ctl(text);
      // The list still holds entries of up to 253 bytes from the first import. The 99-byte check
      // below can hold only because this call drops them.
      import_keyword_list(ctl.file, keywords);
      for (auto* n = keywords.first; n; n = n->next) {
        EXPECT_GE(std::strlen(n->data), 1u);
        EXPECT_LE(std::strlen(n->data), 99u);
      }
    }
    // Compared after the rounds' scope has closed, when the lists, the text and the files are
    // gone, so whatever is left over was leaked.
    EXPECT_EQ(live_allocations(), before) << seed;
  }
  // The flags are shared by the whole process, so they are put back for the tests that follow.
  trace_log::set_flags(trace_log::default_flags);
}

}  // namespace
