// The process mappings' text read line by line: fields, the lower bound,
// a line longer than the reader's buffer and a last line without its break.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/proc_maps.h"

namespace {

std::vector<hb::proc_mapping> read_text(const std::string& text, uintptr_t from) {
  char path[] = "/tmp/hb-maps-XXXXXX";
  const int fd = ::mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
  std::vector<hb::proc_mapping> out;
  {
    hb::proc_maps_reader reader(from, path);  // a plain file answers no queries: its text is read
    for (hb::proc_mapping m; reader.next(m);) out.push_back(m);
  }
  ::unlink(path);
  return out;
}

TEST(ProcMaps, TextIsReadLineByLineFromTheLowerBound) {
  const std::string long_path = "/" + std::string(9000, 'x');
  const std::string text =
      "1000-2000 r--p 00000000 08:01 11 /usr/lib/a.so\n"
      "2000-3000 r-xp 00001000 08:01 11 /usr/lib/a.so\n"
      "not a mapping\n"
      "3000-5000 rw-s 00000000 00:05 42 " + long_path + "\n"
      "7000-8000 rw-p 00000000 00:00 0 \n"
      "9000-a000 ---p 00000000 00:00 0";
  const std::vector<hb::proc_mapping> all = read_text(text, 0);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].lo, 0x1000u);
  EXPECT_EQ(all[1].offset, 0x1000u);
  EXPECT_STREQ(all[1].perms, "r-xp");
  EXPECT_EQ(all[2].lo, 0x3000u);
  EXPECT_EQ(all[2].hi, 0x5000u);
  EXPECT_STREQ(all[2].perms, "rw-s");
  EXPECT_EQ(all[2].inode, 42u);
  EXPECT_EQ(all[3].lo, 0x7000u);
  EXPECT_EQ(all[4].hi, 0xa000u);
  EXPECT_STREQ(all[4].perms, "---p");

  // Mappings that end at or below the bound are left out.
  const std::vector<hb::proc_mapping> above = read_text(text, 0x4000);
  ASSERT_EQ(above.size(), 3u);
  EXPECT_EQ(above[0].lo, 0x3000u);
  EXPECT_EQ(read_text(text, 0xa000).size(), 0u);
}

TEST(ProcMaps, TheProcessMappingsHoldItsOwnCode) {
  const auto here = reinterpret_cast<uintptr_t>(&read_text);
  hb::proc_maps_reader reader(here);
  hb::proc_mapping m;
  ASSERT_TRUE(reader.next(m));
  EXPECT_LE(m.lo, here);
  EXPECT_GT(m.hi, here);
  EXPECT_EQ(m.perms[2], 'x');
  EXPECT_NE(m.inode, 0u);
}

}  // namespace
