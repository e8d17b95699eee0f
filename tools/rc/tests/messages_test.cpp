// MESSAGETABLE: the compiled MESSAGE_RESOURCE_DATA byte by byte, its texts
// through FormatMessageA, and hostile tables refused.
#include <gtest/gtest.h>

#include <string>

#include "compiled_area.h"
#include "hb_test.h"
#include "rc_error.h"

using rsrc_test::CompiledArea;
using rsrc_test::Expect;

namespace {

std::string format(HMODULE module, DWORD id, std::vector<const char*> inserts = {}) {
  char out[512] = {};
  std::vector<DWORD_PTR> args;
  for (const char* s : inserts) args.push_back(reinterpret_cast<DWORD_PTR>(s));
  DWORD flags = FORMAT_MESSAGE_FROM_HMODULE | (inserts.empty() ? FORMAT_MESSAGE_IGNORE_INSERTS : FORMAT_MESSAGE_ARGUMENT_ARRAY);
  DWORD n = FormatMessageA(flags, module, id, 0, out, sizeof out,
                           inserts.empty() ? nullptr : reinterpret_cast<va_list*>(args.data()));
  return n ? std::string(out, n) : "(failed " + std::to_string(GetLastError()) + ")";
}

TEST(CompilerMessages, BlocksOfConsecutiveIdsWithUtf16Entries) {
  CompiledArea a(R"(1 MESSAGETABLE
BEGIN
  1, SUCCESS, "Hi"
  2, 0, "Abc"
  7, ERROR, "x"
END)");
  // Ids 1-2 in one block, 7 with the error severity in its top bits in another.
  Expect e;
  e.u32(2);
  e.u32(1).u32(2).u32(28);
  e.u32(0xC0000007).u32(0xC0000007).u32(28 + 12 + 12);
  e.u16(12).u16(1).u16('H').u16('i').u16(0).pad4();
  e.u16(12).u16(1).u16('A').u16('b').u16('c').u16(0);
  e.u16(8).u16(1).u16('x').u16(0);
  EXPECT_EQ(a.bytes(11, 1), e.bytes());
}

TEST(CompilerMessages, TextsWithInsertsThroughFormatMessage) {
  CompiledArea a(R"(1 MESSAGETABLE
BEGIN
  1, SUCCESS, "Update started.\r\n"
  2, SUCCESS, "Failed to download update2.qus. Error: %1.\r\n"
  3, SUCCESS, "%2 then %1"
  5, SUCCESS, L"Grüße"
END)");
  EXPECT_EQ(format(a.module(), 1), "Update started.\r\n");
  EXPECT_EQ(format(a.module(), 2, {"timeout"}), "Failed to download update2.qus. Error: timeout.\r\n");
  EXPECT_EQ(format(a.module(), 3, {"a", "b"}), "b then a");
  EXPECT_EQ(format(a.module(), 5), "Grüße");
  EXPECT_EQ(format(a.module(), 4), "(failed 317)") << "ERROR_MR_MID_NOT_FOUND";
}

// Tables written by hand as raw data: every offset and length outside the
// table is refused with ERROR_INVALID_DATA, never followed.
TEST(CompilerMessages, DamagedTablesAreRefused) {
  const char* tables[] = {
      "1 11 { 5L }",                                  // more blocks than bytes
      "1 11 { 1L, 1L, 3L, 0x7FFFL }",                 // entries past the end
      "1 11 { 1L, 4L, 3L, 16L }",                     // low id above the high id
      "1 11 { 1L, 1L, 3L, 16L, 0x40, 0 }",            // an entry longer than the table
      "1 11 { 1L, 1L, 3L, 16L, 6, 0, 0x41, 0 }",      // the next entry's header past the end
      "1 11 { 1L, 1L, 3L, 16L, 2, 0 }",               // an entry shorter than its header
  };
  for (const char* script : tables) {
    CompiledArea a(script);
    EXPECT_EQ(format(a.module(), 3), "(failed 13)") << script;
  }
  // An ANSI (UTF-8) entry is read as it stands.
  CompiledArea ok("1 11 { 1L, 1L, 1L, 16L, 8, 0, 0x6B6F, 0 }");
  EXPECT_EQ(format(ok.module(), 1), "ok");
}

TEST(CompilerMessages, ScriptErrors) {
  const struct {
    const char* script;
    const char* message;
  } rows[] = {
      {"1 MESSAGETABLE\nBEGIN\n 1, 4, \"x\"\nEND", "severity out of range"},
      {"1 MESSAGETABLE\nBEGIN\n 1, SUCCESS, \"x\"\n 1, SUCCESS, \"y\"\nEND", "message 1 is defined twice"},
      {"1 MESSAGETABLE\nBEGIN\n 0x40000000, SUCCESS, \"x\"\nEND", "message id out of range"},
      {"1 MESSAGETABLE\nBEGIN\n 1 SUCCESS \"x\"\nEND", "',' expected"},
  };
  for (auto& r : rows) {
    try {
      hb::rc::compile_text(r.script, "bad.rc", {});
      ADD_FAILURE() << "compiled: " << r.script;
    } catch (const hb::rc::compile_error& e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
