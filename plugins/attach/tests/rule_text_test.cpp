// Tests of the rules' text form: the written line, the tokenizer, the plain,
// named and structured lines with their cuts, and usable file types.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "live_allocations.h"
#include "rule_file.h"
#include "rule_text.h"

namespace {

// The rule starts with one reference, which the destructor gives back. The struct must not be
// copied, since both copies would release the same rule.
struct rule_ptr {
  rule_file* rule = new rule_file;
  ~rule_ptr() { rule->release(); }
  rule_file* operator->() const { return rule; }
};

std::string write_line(const char* type, const char* descr, uint32_t actions, uint32_t direction) {
  rule_ptr r;
  // Each copy is limited by the size of its field, so a long text given here is cut before it is
  // written.
  safe_mbsnbcpy(r->file_type, type, rule_file::file_type_size);
  safe_mbsnbcpy(r->file_descr, descr, rule_file::file_descr_size);
  r->actions = actions;
  r->direction = direction;
  char buffer[400];
  text_writer writer(buffer, sizeof buffer);
  EXPECT_TRUE(r->write_text(&writer));
  return buffer;
}

TEST(attach_rule_text, new_rule_renames_and_reports) {
  rule_ptr r;
  // A direction of 3 stands for both actions in this plug-in, so a rule that nobody has edited
  // renames and reports.
  EXPECT_EQ(r->direction, 3u);
  EXPECT_EQ(r->actions, 0u);
  rule_ptr other;
  // Each new rule draws an id of its own, also when two are made right after each other.
  EXPECT_NE(std::memcmp(&r->rule_id, &other->rule_id, sizeof(GUID)), 0);
  int count = 0;
  const rule_action* table = r->action_table(&count);
  // The count is asserted first, because the lines below index the table up to 4.
  ASSERT_EQ(count, 6);
  EXPECT_EQ(table[1].action, 12u);
  EXPECT_EQ(table[4].action, 4u);
  EXPECT_EQ(table[4].flag, 1u);
}

TEST(attach_rule_text, written_lines_read_back) {
  EXPECT_EQ(write_line("exe", "Executable file", 0, 3), "\"exe\", \"Executable file\", 0, 3");
  // Quotes and line breaks would end the field early or split the line.
  std::string line = write_line("e\"x", "say \"hi\"\r\nnow", 7, 2);
  // A double quote becomes a single one, and the carriage return and the line feed each become a
  // blank, so the text keeps its length. The change is for good: reading the line back gives the
  // replaced characters, not the first ones.
  EXPECT_EQ(line, "\"e'x\", \"say 'hi'  now\", 7, 2");
  rule_ptr r;
  line_reader reader(line.c_str());
  ASSERT_TRUE(r->read_text(&reader));
  EXPECT_STREQ(r->file_type, "e'x");
  EXPECT_STREQ(r->file_descr, "say 'hi'  now");
  EXPECT_EQ(r->actions, 7u);
  EXPECT_EQ(r->direction, 2u);
}

TEST(attach_rule_text, lines_of_a_section_start_without_separator) {
  char buffer[64];
  text_writer writer(buffer, sizeof buffer);
  rule_ptr r;
  std::strcpy(r->file_type, "a");
  r->write_text(&writer);
  writer.end_line();
  r->write_text(&writer);
  // Each line has 13 characters and one zero byte stands between them, so the total is 27. The
  // length has to be given, as a string built from the literal alone would end at that zero.
  EXPECT_EQ(std::string(buffer, writer.size()), std::string("\"a\", \"\", 0, 3\0\"a\", \"\", 0, 3", 27));
  // A short buffer cuts the line and keeps it terminated.
  char small[8];
  text_writer cut(small, sizeof small);
  r->write_text(&cut);
  EXPECT_STREQ(small, "\"a\", \"\"");
}

TEST(attach_rule_text, tokens) {
  // The length covers the token's own text: a string counts without its quotes, so "a b" has 3,
  // and 2h counts without its suffix, so it has 1. A minus sign belongs to the number. A word made
  // of hexadecimal digits alone, such as abc, is taken as a number and not as a name.
  struct {
    const char* text;
    int kind;
    size_t length;
  } cases[] = {
      {"  yes", token_kind::yes, 3},  {"No", token_kind::no, 2},      {"=", token_kind::equals, 1},
      {"),", token_kind::close_paren, 1}, {"[", token_kind::open_bracket, 1},
      {"12,", token_kind::decimal, 2}, {"-7", token_kind::decimal, 2}, {"1f", token_kind::hexadecimal, 2},
      {"2h", token_kind::hexadecimal, 1}, {"1.5", token_kind::real, 3}, {"\"a b\"", token_kind::string, 3},
      {"Type=", token_kind::identifier, 4}, {"#x", token_kind::identifier, 1}, {"abc", token_kind::hexadecimal, 3},
  };
  for (const auto& c : cases) {
    line_reader reader(c.text);
    token t;
    ASSERT_EQ(reader.next_token(&t, false), token_error::none) << c.text;
    EXPECT_EQ(t.kind, c.kind) << c.text;
    EXPECT_EQ(t.length, c.length) << c.text;
  }
  // A quote that is never closed is reported as the end of the text.
  line_reader open_string("\"abc");
  token t;
  EXPECT_EQ(open_string.next_token(&t, false), token_error::end_of_text);
}

TEST(attach_rule_text, reader_errors) {
  char text[8];
  uint32_t n = 0;
  // Each check has a reader of its own, so an error can't carry over to the next. A name and an
  // equals sign may stand before a value. The name alone, with or without the sign, gives
  // missing_after_name, while a value that follows without the sign is unexpected.
  EXPECT_EQ(line_reader("").read_string(text, sizeof text), token_error::end_of_text);
  EXPECT_EQ(line_reader("12").read_string(text, sizeof text), token_error::unexpected);
  EXPECT_EQ(line_reader("Name").read_string(text, sizeof text), token_error::missing_after_name);
  EXPECT_EQ(line_reader("Name =").read_string(text, sizeof text), token_error::missing_after_name);
  EXPECT_EQ(line_reader("Name 12").read_string(text, sizeof text), token_error::unexpected);
  EXPECT_EQ(line_reader("Name = \"a\"").read_string(text, sizeof text), token_error::none);
  EXPECT_EQ(line_reader("h").read_number(&n), token_error::bad_number);
  EXPECT_EQ(line_reader("1.5").read_number(&n), token_error::unexpected);
  EXPECT_EQ(line_reader("yes").read_number(&n), token_error::unexpected);
  EXPECT_EQ(line_reader("\"1\"").read_number(&n), token_error::unexpected);
  EXPECT_EQ(line_reader("N = 1f").read_number(&n), token_error::none);
  // The digits 1f are hexadecimal without any suffix: 1 * 16 + 15 = 31.
  EXPECT_EQ(n, 31u);
}

// For a line that must fail just ok is looked at, so the other fields are left empty or 0 in those
// cases.
struct read_case {
  const char* line;
  bool ok;
  const char* type;
  const char* descr;
  uint32_t actions;
  uint32_t direction;
};

class read_lines : public ::testing::TestWithParam<read_case> {};

TEST_P(read_lines, fill_the_rule) {
  const auto& c = GetParam();
  rule_ptr r;
  line_reader reader(c.line);
  ASSERT_EQ(r->read_text(&reader), c.ok) << c.line;
  if (!c.ok) return;
  EXPECT_STREQ(r->file_type, c.type);
  EXPECT_STREQ(r->file_descr, c.descr);
  EXPECT_EQ(r->actions, c.actions);
  EXPECT_EQ(r->direction, c.direction);
}

// In the structured form the type is the string after the closing bracket and the description is
// the second value of CRuleEntryFile. The numbers aren't given there, so the rule keeps its 0 and
// 3. Other entries are passed over, but an open bracket or parenthesis, or a number in place of an
// entry, fails the line. The plain form needs all four fields.
INSTANTIATE_TEST_SUITE_P(
    attach_rule_text, read_lines,
    ::testing::Values(
        read_case{"\"exe\", \"Executable file\", 0, 3", true, "exe", "Executable file", 0, 3},
        read_case{"Type = \"exe\", Descr = \"Program\", Actions = 1f, Direction = 2h", true, "exe", "Program", 31, 2},
        read_case{"\"exe\", \"x\", 1f, 2h", true, "exe", "x", 31, 2},
        read_case{"\"exe\", \"x\", 2h, 3", false, "", "", 0, 0},
        read_case{"\"exe\", \"x\", 1.5, 3", false, "", "", 0, 0},
        read_case{"\"exe\", \"x\", 1", false, "", "", 0, 0},
        read_case{"\"exe\"", false, "", "", 0, 0},
        read_case{"", false, "", "", 0, 0},
        read_case{"\"Rule\" 1 x [ CRuleEntryFile(1, \"Executable file\") CRuleEntryCheck(0, \"a\", \"b\", \"c\") "
                  "CRULEENTRYREPORT(2) Other() ] \"exe\"",
                  true, "exe", "Executable file", 0, 3},
        read_case{"\"Rule\" 1 x [ CRuleEntryFile(1, \"d\") \"exe\"", false, "", "", 0, 0},
        read_case{"\"Rule\" 1 x CRuleEntryFile(1, \"d\") ] \"exe\"", false, "", "", 0, 0},
        read_case{"\"Rule\" 1 x [ CRuleEntryFile(1, \"d\" ] \"exe\"", false, "", "", 0, 0},
        read_case{"\"Rule\" 1 x [ 5 ] \"exe\"", false, "", "", 0, 0},
        // The entry's name inside a text is text: a written line reads back.
        read_case{"\"exe\", \"from CRuleEntryFile(1, x)\", 1, 2", true, "exe", "from CRuleEntryFile(1, x)", 1, 2}));

TEST(attach_rule_text, long_texts_are_cut) {
  std::string type(60, 't'), descr(120, 'd');
  std::string line = "\"" + type + "\", \"" + descr + "\", 0, 3";
  rule_ptr r;
  line_reader reader(line.c_str());
  ASSERT_TRUE(r->read_text(&reader));
  // Too long a text is no error: 49 of the 60 characters and 99 of the 120 are kept, and the rest
  // of the line is still read.
  EXPECT_EQ(std::string(r->file_type), type.substr(0, 49));
  EXPECT_EQ(std::string(r->file_descr), descr.substr(0, 99));
}

TEST(attach_rule_text, usable_file_types) {
  struct {
    const char* type;
    bool usable;
  } cases[] = {{"exe", true}, {"tar-gz_1", true}, {"", false}, {"a.b", false}, {"a b", false},
               {"a\\b", false}, {"a/b", false}, {"a*", false}, {"a?", false}, {"a|b", false},
               {"a\tb", false}, {"a\"", false}, {"a<", false}, {"a:", false}};
  for (const auto& c : cases) {
    rule_ptr r;
    // The type is put into the field directly, because the text form couldn't carry some of these
    // characters, such as the double quote.
    std::strcpy(r->file_type, c.type);
    EXPECT_EQ(r->is_usable(), c.usable) << c.type;
  }
}

// One batch of mutated lines; the rules whose texts ran past their fields
// are counted.
int read_batch(std::mt19937& random, int first_round, int rounds) {
  const char* seeds[] = {"\"exe\", \"Executable file\", 0, 3", "A = \"x\", B = \"y\", C = 1f, D = 2h",
                         "\"R\" 1 x [ CRuleEntryFile(1, \"d\") CRuleEntryCheck(0, \"a\", \"b\", \"c\") ] \"exe\""};
  const std::string alphabet = "\",=()[]. hxyz019af";
  int wrong = 0;
  for (int round = first_round; round < first_round + rounds; ++round) {
    std::string line = seeds[round % 3];
    // Up to five edits are made, and each deletes, replaces or inserts a character with about the
    // same chance. A line that has become empty ends the loop early, since the remainder by its
    // size would divide by zero.
    for (int e = static_cast<int>(random() % 6); e > 0 && !line.empty(); --e) {
      size_t at = random() % line.size();
      char c = alphabet[random() % alphabet.size()];
      if (random() % 3 == 0) line.erase(at, 1); else if (random() % 2) line[at] = c; else line.insert(at, 1, c);
    }
    // Every thousandth line gets a run of 1000 letters in its middle, far more than either text
    // field can hold. Each batch starts at a multiple of 1000, so each has one such line.
    if (round % 1000 == 0) line.insert(line.size() / 2, 1000, 'q');
    rule_ptr r;
    line_reader reader(line.c_str());
    // The result is ignored, since a mutated line may be good or bad. What counts is the state of
    // the rule afterwards, also after a failed read.
    r->read_text(&reader);
    // strnlen gives the full size of the field if there is no terminator inside it.
    if (strnlen(r->file_type, sizeof r->file_type) == sizeof r->file_type ||
        strnlen(r->file_descr, sizeof r->file_descr) == sizeof r->file_descr)
      ++wrong;
  }
  return wrong;
}

// Mutated lines never crash the reader, leave terminated texts and give
// back all the memory they took.
TEST(attach_rule_text, mutated_lines_keep_texts_terminated) {
  // The fixed start value makes each run read the same lines, so a failure can be repeated. The
  // generator is passed on by reference, so the batches differ from one another.
  std::mt19937 random(8102);
  // The first batch runs before anything is counted, so memory taken once and then kept doesn't
  // show up as a loss in the later ones.
  EXPECT_EQ(read_batch(random, 0, 1000), 0);
  for (int batch = 1; batch < 5; ++batch) {
    const long before = live_allocations();
    EXPECT_EQ(read_batch(random, batch * 1000, 1000), 0) << batch;
    EXPECT_EQ(live_allocations(), before) << batch;
  }
}

}  // namespace
