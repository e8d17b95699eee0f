// The text rules' rewrite by statement pairs, over a table made before the
// rules (old: a text compared by its bytes, n a number) and one made after
// (new: b a text compared ignoring case, k a number); both have a text s.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "text_compare.h"

using hb::odbc::column_text;

namespace {

column_text columns(const std::string& table, const std::string& column) {
  // Both have a text s, each by its own rule.
  if (table == "old")
    return column == "a" || column == "s" ? column_text::binary : column == "n" ? column_text::other : column_text::none;
  if (table == "new")
    return column == "b" || column == "s" ? column_text::nocase : column == "k" ? column_text::other : column_text::none;
  return column_text::none;
}

// The kinds and texts of a statement's significant tokens.
std::vector<std::pair<hb::odbc::token_kind, std::string>> words(
    const std::vector<hb::odbc::token>& t) {
  std::vector<std::pair<hb::odbc::token_kind, std::string>> out;
  for (const hb::odbc::token& x : t)
    if (hb::odbc::significant(x)) out.push_back({x.kind, x.text});
  return out;
}

// The pass over the statement's tokens, printed. What it adds must be tokens
// as a reading of the printed text gives them, for the steps that read the
// same tokens after it.
std::string folded(const std::string& sql) {
  std::vector<hb::odbc::token> t = hb::odbc::tokens_of(sql);
  hb::odbc::fold_text_comparisons(t, columns);
  const std::string printed = hb::odbc::print(t);
  EXPECT_EQ(words(t), words(hb::odbc::tokens_of(printed))) << sql;
  return printed;
}

struct Pair {
  const char* in;
  const char* out;  // nullptr: unchanged
};

TEST(TextCompare, AddsCollateWhereTextsWouldCompareByBytes) {
  const Pair pairs[] = {
      // The engine's own statements: keys, numbers and dates keep their indexes.
      {"select * from old where n = ? and n > 5 and n in (1, 2)", nullptr},
      {"select * from new where k = '5' order by k desc", nullptr},
      {"select * from new where b = 'x' or b in (select a from old)", nullptr},
      {"select * from new order by iif(k>=0,k,4294967296+k) asc", nullptr},
      {"delete from old where n < ( SELECT max(n) from old ) - 50", nullptr},
      {"insert into old (a, n) values (?, ?)", nullptr},
      {"select distinct b from new", nullptr},
      // A table made before, and texts no column types.
      {"select * from old where a = 'x'", "select * from old where a COLLATE NOCASE = 'x'"},
      {"select * from old where 'x' <> a", "select * from old where 'x' COLLATE NOCASE <> a"},
      {"select * from new where hb_ucase(b) = ?", "select * from new where hb_ucase(b) COLLATE NOCASE = ?"},
      {"select * from old where a in ('x', 'y') and a not between ? and ?",
       "select * from old where a COLLATE NOCASE in ('x', 'y') and a COLLATE NOCASE not between ? and ?"},
      {"select * from old o join new w on o.a = w.b", "select * from old o join new w on o.a COLLATE NOCASE = w.b"},
      {"update old set a = 'x' where a = 'y'", "update old set a = 'x' where a COLLATE NOCASE = 'y'"},
      // A name is read in its own select first, then in those around it.
      {"select k from new where k in (select n from old where s = 'x')",
       "select k from new where k in (select n from old where s COLLATE NOCASE = 'x')"},
      {"select n from old where exists (select 1 from new where new.k = old.n and s = ?) and s = ?",
       "select n from old where exists (select 1 from new where new.k = old.n and s = ?) and s COLLATE NOCASE = ?"},
      {"select n from old where exists (select 1 from new where k = n and a = ?)",
       "select n from old where exists (select 1 from new where k = n and a COLLATE NOCASE = ?)"},
      {"select * from old where a = 'x' collate binary", nullptr},
      // Sorts, groups, distinct rows, min and max.
      {"select a from old order by a desc, n", "select a from old order by a COLLATE NOCASE desc, n"},
      {"select count(*) from old group by a having a = 'x'",
       "select count(*) from old group by a COLLATE NOCASE having a COLLATE NOCASE = 'x'"},
      {"select a as t from old order by t", "select a as t from old order by t COLLATE NOCASE"},
      {"select max(a), min(n), max(b) m from old, new",
       "select max(a COLLATE NOCASE) AS [max(a)], min(n), max(b) m from old, new"},
      {"select distinct a, n from old where n > 1 order by a",
       "select  a, n from old where n > 1 GROUP BY 1 COLLATE NOCASE, 2 order by a COLLATE NOCASE"},
      {"select distinct hb_cstr(k) from new where k IS NOT NULL",
       "select  hb_cstr(k) from new where k IS NOT NULL GROUP BY 1 COLLATE NOCASE"},
      {"select distinct a from old union select b from new", nullptr},
      // The dialect's own number functions hold no text; TOP's ties rank the
      // items of the distinct rows it reads from as those items sort.
      {"select * from old where hb_mod(n, 2) = ? and hb_round(n, 0) = ? and hb_cursum(n) = ?", nullptr},
      {"select distinct a from old order by a LIMIT (SELECT count(*) FROM (SELECT rank() OVER (ORDER BY hb_top_1) "
       "AS hb_rank FROM (SELECT DISTINCT a AS hb_top_1 from old )) WHERE hb_rank <= 1)",
       "select  a from old GROUP BY 1 COLLATE NOCASE order by a COLLATE NOCASE LIMIT (SELECT count(*) FROM (SELECT "
       "rank() OVER (ORDER BY hb_top_1 COLLATE NOCASE) AS hb_rank FROM (SELECT  a AS hb_top_1 from old GROUP BY 1 "
       "COLLATE NOCASE )) WHERE hb_rank <= 1)"},
      // A new index of a table made before.
      {"create unique index ix on old (a desc, n)", "create unique index ix on old (a COLLATE NOCASE desc, n)"},
      {"create table t (a VARCHAR(3), CHECK (a = 'x'))", nullptr},
  };
  for (const Pair& p : pairs)
    EXPECT_EQ(folded(p.in), p.out ? p.out : p.in) << p.in;
}

}  // namespace
