// The resource compiler: binary forms checked byte by byte, the directory
// layout, the preprocessor, and errors with file and line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "compiled_area.h"
#include "hb_test.h"
#include "input_file.h"
#include "rc_error.h"

using rsrc_test::CompiledArea;
using rsrc_test::Expect;

// Strings are grouped in blocks of sixteen, and the block's resource name is id / 16 + 1. Ids 16
// to 31 therefore share name 2, and name 1 must come back empty because no id below 16 is defined.
TEST(CompilerForms, StringBlockHoldsSixteenCountedStrings) {
  CompiledArea a(R"(STRINGTABLE
BEGIN
  16 "A"
  17, "Bc"
  31 "x\ty"
END)");
  Expect e;
  // A string is its length in code units, then the text without a terminator. Ids 18 to 30, which
  // the script leaves out, still take a zero length each; that is what keeps id 31 in the
  // sixteenth slot.
  e.u16(1).u16('A').u16(2).u16('B').u16('c');
  for (int i = 0; i < 13; ++i) e.u16(0);
  e.u16(3).u16('x').u16('\t').u16('y');
  EXPECT_EQ(a.bytes(6, 2), e.bytes());
  EXPECT_TRUE(a.bytes(6, 1).empty());
}

TEST(CompilerForms, ClassicDialogTemplate) {
  CompiledArea a(R"(1 DIALOG 10, 20, 100, 50
STYLE WS_POPUP | WS_CAPTION
CAPTION "Hi"
FONT 8, "MS"
BEGIN
  LTEXT "A", -1, 1, 2, 3, 4
  PUSHBUTTON "OK", 1, 5, 6, 7, 8, NOT WS_TABSTOP | WS_DISABLED
END)");
  Expect e;
  // The FONT statement adds DS_SETFONT (0x40) to the written style: 0x80000000 | 0x00C00000 | 0x40
  // = 0x80C00040. That bit tells a reader that a point size and typeface follow the title.
  e.u32(0x80C00040).u32(0).u16(2).u16(10).u16(20).u16(100).u16(50);
  e.u16(0).u16(0).text(u"Hi").u16(8).text(u"MS").pad4();
  // LTEXT brings its own WS_CHILD | WS_VISIBLE | WS_GROUP, which makes 0x50020000. The id -1 is
  // cut to 16 bits, 0xFFFF; the next 0xFFFF is a separate marker saying that a class ordinal
  // follows, here 0x82 for a static control.
  e.u32(0x50020000).u32(0).u16(1).u16(2).u16(3).u16(4).u16(0xFFFF);
  e.u16(0xFFFF).u16(0x82).text(u"A").u16(0).pad4();
  // NOT takes a bit out of the statement's default style: 0x50010000 without WS_TABSTOP (0x10000)
  // and with WS_DISABLED (0x08000000) gives 0x58000000. Controls start at multiples of 4, but
  // nothing is padded after the last one.
  e.u32(0x58000000).u32(0).u16(5).u16(6).u16(7).u16(8).u16(1);
  e.u16(0xFFFF).u16(0x80).text(u"OK").u16(0);
  EXPECT_EQ(a.bytes(5, 1), e.bytes());
}

TEST(CompilerForms, ExtendedDialogTemplate) {
  CompiledArea a(R"(7 DIALOGEX 0, 0, 30, 40, 99
STYLE DS_SETFONT | WS_CHILD
EXSTYLE WS_EX_CONTROLPARENT
MENU 12
CLASS "MyDlg"
FONT 9, "Tahoma", 700, 1, 0
BEGIN
  CONTROL "", 65535, "Static", SS_ETCHEDHORZ, 1, 2, 3, 4, WS_EX_STATICEDGE, 55
  EDITTEXT 300, 5, 6, 7, 8
END)");
  Expect e;
  // The extended form opens with version 1 and 0xFFFF, where a classic template has its style.
  // Help id and extended style then come before the style, the reverse of the classic order.
  e.u16(1).u16(0xFFFF).u32(99).u32(0x10000).u32(0x40000040).u16(2).u16(0).u16(0).u16(30).u16(40);
  // The menu is an ordinal, so it is marked by 0xFFFF; the class is a name and is stored as text.
  // With no CAPTION in the script, the title is still present as a lone terminator.
  e.u16(0xFFFF).u16(12).text(u"MyDlg").text(u"");
  e.u16(9).u16(700).u8(1).u8(0).text(u"Tahoma").pad4();
  // Control ids are 32 bits wide here, so 65535 is stored as 0x0000FFFF and does not shrink to the
  // 16-bit field of the classic form.
  e.u32(55).u32(0x20000).u32(0x50000010).u16(1).u16(2).u16(3).u16(4).u32(65535);
  e.u16(0xFFFF).u16(0x82).text(u"").u16(0).pad4();
  // EDITTEXT without a style gets WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP: 0x50000000 +
  // 0x00800000 + 0x00010000 = 0x50810000.
  e.u32(0).u32(0).u32(0x50810000).u16(5).u16(6).u16(7).u16(8).u32(300);
  e.u16(0xFFFF).u16(0x81).text(u"").u16(0);
  EXPECT_EQ(a.bytes(5, 7), e.bytes());
}

TEST(CompilerForms, DialogWithoutStyleOrFont) {
  CompiledArea a("3 DIALOG 0, 0, 10, 10\nCAPTION \"T\"\nBEGIN\nEND");
  Expect e;
  // Without a STYLE the dialog gets WS_POPUP | WS_CAPTION | WS_SYSMENU, 0x80C80000. DS_SETFONT is
  // absent, so the template must end right after the title, with no font fields.
  e.u32(0x80C80000).u32(0).u16(0).u16(0).u16(0).u16(10).u16(10);
  e.u16(0).u16(0).text(u"T");
  EXPECT_EQ(a.bytes(5, 3), e.bytes());
}

TEST(CompilerForms, StandardMenuTemplate) {
  CompiledArea a(R"(2 MENU
BEGIN
  POPUP "&F"
  BEGIN
    MENUITEM "&O", 10
    MENUITEM SEPARATOR
    MENUITEM "X", 11, CHECKED GRAYED
  END
  MENUITEM "H", 12, HELP
END)");
  Expect e;
  e.u16(0).u16(0);
  // A popup entry (0x10) has no id field: its text follows the flags directly, and its children
  // come next, up to the entry that carries the end flag.
  e.u16(0x10).text(u"&F");
  e.u16(0).u16(10).text(u"&O");
  e.u16(0).u16(0).text(u"");
  // The end flag 0x80 marks the last entry of each level: 0x80 | 0x08 checked | 0x01 grayed = 0x89
  // closes the popup, and 0x4000 help | 0x80 = 0x4080 closes the menu bar.
  e.u16(0x89).u16(11).text(u"X");
  e.u16(0x4080).u16(12).text(u"H");
  EXPECT_EQ(a.bytes(4, 2), e.bytes());
}

TEST(CompilerForms, ExtendedMenuTemplate) {
  CompiledArea a(R"(5 MENUEX
BEGIN
  POPUP "P", 20, MFT_STRING, MFS_ENABLED, 77
  BEGIN
    MENUITEM "A", 21, MFT_RADIOCHECK, MFS_CHECKED
    MENUITEM SEPARATOR
  END
END)");
  Expect e;
  // Version 1, then the distance from the end of that field to the first item: 4, the size of the
  // help id in between.
  e.u16(1).u16(4).u32(0);
  // The 16-bit flags after the id are 0x01 for a popup and 0x80 for the last item of a level, so
  // this sole top-level popup has 0x81. A help id follows the padded text of a popup; plain items
  // have none.
  e.u32(0).u32(0).u32(20).u16(0x81).text(u"P").pad4().u32(77);
  e.u32(0x200).u32(0x8).u32(21).u16(0).text(u"A").pad4();
  e.u32(0x800).u32(0).u32(0).u16(0x80).text(u"").pad4();
  EXPECT_EQ(a.bytes(4, 5), e.bytes());
}

TEST(CompilerForms, AcceleratorTable) {
  CompiledArea a(R"(3 ACCELERATORS
BEGIN
  "^C", 100
  VK_F1, 101, VIRTKEY, SHIFT, CONTROL
  "a", 102, VIRTKEY, ALT, NOINVERT
END)");
  Expect e;
  // "^C" without VIRTKEY becomes the control character 'C' - 0x40 = 3, and its flags stay zero.
  e.u16(0x00).u16(3).u16(100).u16(0);
  // The flags add up as VIRTKEY 1 + SHIFT 4 + CONTROL 8 = 0x0D.
  e.u16(0x0D).u16(0x70).u16(101).u16(0);
  // With VIRTKEY a letter names a key, so "a" is stored as 'A'. The flags are VIRTKEY 1 + NOINVERT
  // 2 + ALT 0x10 = 0x13, and 0x80 marks the end of the table.
  e.u16(0x80 | 0x13).u16('A').u16(102).u16(0);
  EXPECT_EQ(a.bytes(9, 3), e.bytes());
}

TEST(CompilerForms, RawDataWordsLongsAndStrings) {
  CompiledArea a("9 RCDATA BEGIN 0x1234, 0x56789ABCL, \"ab\", L\"c\", 7 END\n"
                 "9 240 BEGIN 1 END\n");
  Expect e;
  // A number takes 16 bits unless it has the L suffix, strings get no terminator, and nothing is
  // aligned between items: the 32-bit value starts at offset 2.
  e.u16(0x1234).u32(0x56789ABC).u8('a').u8('b').u16('c').u16(7);
  EXPECT_EQ(a.bytes(10, 9), e.bytes());
  EXPECT_EQ(a.bytes(240, 9), Expect().u16(1).bytes());
}

// A named type is a named entry of the root, before the numbered ones, its
// name upper-cased; the platform finds it by name in any case.
TEST(CompilerArea, NamedTypesComeFirstUnderTheirNames) {
  CompiledArea a("1 RCDATA BEGIN \"r\" END\n1 UIFILE BEGIN \"sheet\" END\n2 \"Other\" { 7 }");
  const std::vector<uint8_t>& r = a.raw();
  // These read the area directly, byte by byte, so the offsets below are checked independently of
  // the platform's lookup functions.
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(r[at] | (r[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  // A directory table is a 16-byte header, whose last two words count the named and numbered
  // entries, followed by 8-byte entries. The root's three entries are therefore at 16, 24 and 32.
  ASSERT_EQ(u16(12), 2u);  // named entries
  ASSERT_EQ(u16(14), 1u);  // numbered ones
  auto name_at = [&](size_t entry) {
    // The top bit of an entry's first word says that the rest is an offset to a name rather than a
    // number. The offset counts from the start of the area, and the name there is a 16-bit length
    // followed by its code units.
    const uint32_t n = u32(entry);
    EXPECT_TRUE(n & 0x80000000u);
    const size_t at = n & 0x7FFFFFFF;
    std::u16string s;
    for (uint32_t i = 0; i < u16(at); ++i) s += static_cast<char16_t>(u16(at + 2 + 2 * i));
    return s;
  };
  // Named entries are sorted by name, not by their order in the script, where UIFILE comes before
  // "Other".
  EXPECT_EQ(name_at(16), u"OTHER");
  EXPECT_EQ(name_at(24), u"UIFILE");
  EXPECT_EQ(u32(32), 10u);

  for (const char* type : {"UIFILE", "uifile", "UiFile"}) {
    // "#1" is the platform's string spelling of the numeric name 1.
    HRSRC sheet = FindResourceA(a.module(), "#1", type);
    ASSERT_NE(sheet, nullptr) << type;
    EXPECT_EQ(std::string(static_cast<const char*>(LockResource(LoadResource(a.module(), sheet))),
                          SizeofResource(a.module(), sheet)),
              "sheet");
  }
  HRSRC other = FindResourceA(a.module(), MAKEINTRESOURCEA(2), "OTHER");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(*static_cast<const uint16_t*>(LoadResource(a.module(), other)), 7u);
  EXPECT_EQ(a.bytes(10, 1), std::vector<uint8_t>{'r'});
  // Resource 1 exists under the other two types but not under OTHER, so a hit here would mean that
  // the types' name tables were mixed up.
  EXPECT_EQ(FindResourceA(a.module(), "#1", "OTHER"), nullptr);
}

// The directory as the platform lays it out: types, names and languages
// ascending, data entries after the tree, each datum at a multiple of 4.
TEST(CompilerArea, DirectoryLayout) {
  CompiledArea a(R"(LANGUAGE LANG_GERMAN, SUBLANG_GERMAN
20 RCDATA BEGIN "odd" END
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
20 RCDATA BEGIN "e" END
3 RCDATA BEGIN "x" END
1 300 BEGIN 1 END)");
  const std::vector<uint8_t>& r = a.raw();
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(r[at] | (r[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  ASSERT_EQ(u16(12), 0u);  // named entries
  ASSERT_EQ(u16(14), 2u);  // two types
  EXPECT_EQ(u32(16), 10u);
  EXPECT_EQ(u32(24), 300u);
  // In the second word of an entry the top bit marks a subdirectory and the rest is its offset.
  // The root takes 16 + 2 * 8 = 32 bytes, so the table for type 10 starts at 32.
  size_t rcdata = u32(20) & 0x7FFFFFFF;
  EXPECT_EQ(rcdata, 32u);  // right after the root
  EXPECT_EQ(u16(rcdata + 14), 2u);
  // The script defines 20 before 3; the table must be in ascending order whatever the order of the
  // statements.
  EXPECT_EQ(u32(rcdata + 16), 3u);
  EXPECT_EQ(u32(rcdata + 24), 20u);
  size_t langs = u32(rcdata + 28) & 0x7FFFFFFF;
  ASSERT_EQ(u16(langs + 14), 2u);
  // A language id is the sublanguage shifted left by 10, plus the primary language: German 1 << 10
  // | 7 = 0x0407, US English 1 << 10 | 9 = 0x0409.
  EXPECT_EQ(u32(langs + 16), 0x0407u);
  EXPECT_EQ(u32(langs + 24), 0x0409u);

  // Through the platform: the language asked for, and data aligned to 4.
  HRSRC de = FindResourceExA(a.module(), RT_RCDATA, MAKEINTRESOURCEA(20), 0x0407);
  HRSRC en = FindResourceExA(a.module(), RT_RCDATA, MAKEINTRESOURCEA(20), 0x0409);
  ASSERT_TRUE(de && en);
  auto* d = static_cast<const char*>(LoadResource(a.module(), de));
  EXPECT_EQ(std::string(d, SizeofResource(a.module(), de)), "odd");
  EXPECT_EQ(std::string(static_cast<const char*>(LoadResource(a.module(), en)), 1), "e");
  // The area is registered at a page boundary, so the address shows the alignment of the offset.
  // The data here are 1, 2 or 3 bytes long, so they stay aligned only if padding separates them.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(LoadResource(a.module(), en)) % 4, 0u);
  // An explicit language is matched exactly: French (0x040C) is not answered with the German or
  // English version.
  EXPECT_EQ(FindResourceExA(a.module(), RT_RCDATA, MAKEINTRESOURCEA(20), 0x040C), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
  // Without a language the English version is preferred.
  EXPECT_EQ(FindResourceA(a.module(), MAKEINTRESOURCEA(20), RT_RCDATA), en);
}

TEST(CompilerPreprocessor, IncludesDefinesAndConditionals) {
  std::string dir = hbtest::make_temp_dir("rc");
  // BASE keeps its parentheses when it is expanded inside TWICE, so the result is (0x400 + 0x10) *
  // 2 = 0x820; without them it would be 0x420.
  ASSERT_TRUE(hbtest::write_file(dir + "/ids.h",
                                 "#ifndef IDS_H\n#define IDS_H\n#define IDS_A 5\n#define BASE (WM_USER + 0x10)\n"
                                 "#define TWICE BASE * 2 // trailing comment\n#endif\n"));
  ASSERT_TRUE(hbtest::write_file(dir + "/x.rc",
                                 "#include \"ids.h\"\n#include \"ids.h\"\n#include <windows.h>\n"
                                 "#if IDS_A > 3 && defined(BASE)\n/* block\n comment */\n"
                                 "IDS_A RCDATA { TWICE, BASE }\n#else\nbroken\n#endif\n"
                                 "#ifdef NOT_DEFINED\n#error never\n#endif\n"));
  hb::rc::compile_result r = hb::rc::compile_file(dir + "/x.rc", {});
  // Two files are reported although the script has three #include lines.
  EXPECT_EQ(r.files_read.size(), 2u);
  // The same resource written out without macros serves as the reference: first its own bytes are
  // checked, then the whole area from the file must equal it.
  CompiledArea a("5 RCDATA { ((0x400 + 0x10) * 2), (0x400 + 0x10) }");
  EXPECT_EQ(a.bytes(10, 5), Expect().u16(0x820).u16(0x410).bytes());
  std::vector<uint8_t> area = r.area;
  EXPECT_EQ(area, a.raw());

  // A script saved as UTF-16 reads the same as in UTF-8.
  std::u16string wide = u"\uFEFF1 RCDATA { L\"\u00e4\" }\r\n";
  // The length is given explicitly because UTF-16 text contains zero bytes, at which a plain C
  // string would end.
  std::string bytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  ASSERT_TRUE(hbtest::write_file(dir + "/wide.rc", bytes));
  EXPECT_EQ(hb::rc::compile_file(dir + "/wide.rc", {}).area,
            CompiledArea("1 RCDATA { L\"\u00e4\" }").raw());
}

// One row of the error table: the script, the one-based line that must be reported, and a fragment
// that the error text must contain.
struct BadScript {
  const char* script;
  int line;
  const char* message;
};

// A failing case is shown by the error it expects rather than by the bytes of its record.
void PrintTo(const BadScript& c, std::ostream* os) {
  for (const char* p = c.message; *p; ++p) *os << (*p == '\'' ? '`' : *p);
}

class CompilerErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(CompilerErrors, NameFileAndLine) {
  const BadScript& c = GetParam();
  try {
    hb::rc::compile_text(c.script, "bad.rc", {});
    FAIL() << "compiled: " << c.script;
  } catch (const hb::rc::compile_error& e) {
    EXPECT_EQ(e.where().line, c.line) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    // rfind with position 0 looks at the start of the text alone, so the error must begin with the
    // file and line, for example "bad.rc(2): error: ".
    EXPECT_EQ(std::string(e.what()).rfind("bad.rc(" + std::to_string(c.line) + "): error: ", 0), 0u) << e.what();
  }
}

// The message also becomes the test's name, and names within a suite must be unique, so give a new
// row a message that differs from the others. For a duplicate the expected line is that of the
// second definition; for a missing END it is the line of the last text, not the empty one after
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, CompilerErrors,
    ::testing::Values(
        BadScript{"\nIDD_MISSING DIALOG 0, 0, 1, 1\nBEGIN\nEND", 2, "named resource 'IDD_MISSING'"},
        BadScript{"\"NAME\" RCDATA { 1 }", 1, "named resource 'NAME'"},
        BadScript{"1 MYTYPE { 1 }\n1 mytype { 2 }", 2, "duplicate resource: type MYTYPE"},
        BadScript{"1 DIALOG 0,0,1,1\nBEGIN\n  WIDGET \"x\", 1, 0,0,1,1\nEND", 3, "unknown control statement 'WIDGET'"},
        BadScript{"1 RCDATA\nBEGIN\n  UNDEFINED_X\nEND", 3, "undefined symbol 'UNDEFINED_X'"},
        BadScript{"\n#include \"missing.h\"\n", 2, "cannot find include file 'missing.h'"},
        BadScript{"STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND", 4, "string 1 is defined twice"},
        BadScript{"1 ICON \"nope.ico\"", 1, "cannot find file 'nope.ico'"},
        BadScript{"1 RCDATA { 1 }\n1 RCDATA { 2 }", 2, "duplicate resource"},
        BadScript{"1 DIALOG 0, 0, 1, 1\nBEGIN\n", 2, "END expected"},
        BadScript{"1 MENU\nBEGIN\n  MENUITEM \"a\" 5\nEND", 3, "',' expected"},
        BadScript{"2 RCDATA { \"open }", 1, "unterminated string"},
        BadScript{"1 ACCELERATORS\nBEGIN\n  65, 1\nEND", 3, "needs VIRTKEY or ASCII"}),
    [](const auto& info) { return hbtest::case_name(info.param.message); });

// Nesting that would take the compiler's stack is refused with its place.
TEST(CompilerErrors, DeepNestingIsRefused) {
  auto repeat = [](const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  const struct {
    std::string script, message;
  } cases[] = {
      {"1 VERSIONINFO\nBEGIN " + repeat("BLOCK \"a\" BEGIN ", 10000) + repeat("END ", 10000) + "END",
       "BLOCK nested too deeply"},
      {"1 MENU\nBEGIN " + repeat("POPUP \"a\" BEGIN ", 100000) + repeat("END ", 100000) + "END",
       "POPUP nested too deeply"},
      {"1 MENUEX\nBEGIN " + repeat("POPUP \"a\" BEGIN ", 100000) + repeat("END ", 100000) + "END",
       "POPUP nested too deeply"},
      {"1 RCDATA\n{ " + repeat("(", 100000) + "1" + repeat(")", 100000) + " }", "expression nested too deeply"},
      {"1 RCDATA\n{ " + repeat("~", 100000) + "1 }", "expression nested too deeply"},
      {"1 RCDATA\n{ " + repeat("-(", 100000) + "1" + repeat(")", 100000) + " }", "expression nested too deeply"},
  };
  for (const auto& c : cases) {
    try {
      hb::rc::compile_text(c.script, "deep.rc", {});
      ADD_FAILURE() << "compiled: " << c.message;
    } catch (const hb::rc::compile_error& e) {
      EXPECT_EQ(e.where().line, 2) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The nesting a script writes still compiles.
  EXPECT_NO_THROW(hb::rc::compile_text("1 VERSIONINFO\nBEGIN " + repeat("BLOCK \"a\" BEGIN ", 32) +
                                           repeat("END ", 32) + "END\n2 RCDATA { " + repeat("(", 200) + "1" +
                                           repeat(")", 200) + " }\n3 MENU\nBEGIN " +
                                           repeat("POPUP \"a\" BEGIN ", 32) + repeat("END ", 32) + "END",
                                       "fine.rc", {}));
}

// A script names its files freely: only regular files of a bounded size are
// read, so a device, a pipe or a folder neither blocks nor swamps the build.
TEST(CompilerFiles, OnlyBoundedRegularFilesAreRead) {
  std::string dir = hbtest::make_temp_dir("rc");
  // Opening a pipe that has no writer blocks, so a compiler that opened it in the ordinary way
  // would hang here rather than fail.
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  ASSERT_TRUE(hbtest::write_file(dir + "/big.bin", ""));
  // Extending the empty file gives it the smallest size over the limit without writing its
  // contents.
  ASSERT_EQ(::truncate((dir + "/big.bin").c_str(), static_cast<off_t>(hb::rc::kMaxInputFile + 1)), 0);
  // Both endings start with the quote that closes the file name in the messages below.
  const std::string not_regular = "': not a regular file", too_large = "': larger than 64 MiB";
  const struct {
    std::string script, message;
  } cases[] = {
      {"#include \"/dev/zero\"", "cannot read file '/dev/zero" + not_regular},
      {"1 RCDATA \"/dev/zero\"", "cannot read file '/dev/zero" + not_regular},
      {"#include \"pipe\"", "cannot read file 'pipe" + not_regular},
      {"1 RCDATA \"pipe\"", "cannot read file 'pipe" + not_regular},
      {"1 ICON \"" + dir + "\"", "cannot read file '" + dir + not_regular},
      {"#include \"big.bin\"", "cannot read file 'big.bin" + too_large},
      {"1 BITMAP \"big.bin\"", "cannot read file 'big.bin" + too_large},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(hbtest::write_file(dir + "/files.rc", "\n" + c.script + "\n"));
    try {
      hb::rc::compile_file(dir + "/files.rc", {});
      ADD_FAILURE() << "compiled: " << c.script;
    } catch (const hb::rc::compile_error& e) {
      EXPECT_EQ(e.where().line, 2) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The main script is held to the same rule as the files it names.
  EXPECT_THROW(hb::rc::compile_file("/dev/zero", {}), hb::rc::compile_error);
}

// The tool itself: the error on stderr, status 1, no area left behind.
TEST(CompilerTool, BadScriptFailsTheBuild) {
  std::string dir = hbtest::make_temp_dir("rc");
  ASSERT_TRUE(hbtest::write_file(dir + "/bad.rc", "1 RCDATA { 1 }\n\n2 DIALOG x\n"));
  // The paths go into the shell command unquoted, so the temporary directory's name must not
  // contain spaces or shell characters.
  std::string cmd = std::string(HB_RC_PATH) + " -o " + dir + "/out.res " + dir + "/bad.rc 2>" + dir + "/err.txt";
  EXPECT_EQ(hbtest::run_shell(cmd).code, 1);
  EXPECT_NE(hbtest::read_file(dir + "/err.txt").find("bad.rc(3): error: "), std::string::npos)
      << hbtest::read_file(dir + "/err.txt");
  EXPECT_FALSE(std::ifstream(dir + "/out.res").good());
}
