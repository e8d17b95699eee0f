// The tables of built-in functions, constants and refused names.
#include <array>
#include <string>
#include <unordered_map>

#include "builtins.h"

namespace hb::script {

namespace {

// Answers what a lower-case name means to the language: a function that can be called, a
// constant's value, or a construct the subset refuses. Three lookups at the end of the file each
// build a hash table on first use and keep it for the life of the process, so the pointers they
// return stay valid. The keys are views, not copies, so the characters behind them have to live as
// long as the tables. In the rows here the two numbers are the fewest and the most arguments; a
// function reads its required arguments unchecked, so the minimum must cover them.
const builtin kBuiltins[] = {
    {u"len", 1, 1, builtin_len},           {u"left", 2, 2, builtin_left},
    {u"right", 2, 2, builtin_right},       {u"mid", 2, 3, builtin_mid},
    {u"instr", 2, 4, builtin_instr},       {u"instrrev", 2, 4, builtin_instrrev},
    {u"lcase", 1, 1, builtin_lcase},       {u"ucase", 1, 1, builtin_ucase},
    {u"trim", 1, 1, builtin_trim},         {u"ltrim", 1, 1, builtin_ltrim},
    {u"rtrim", 1, 1, builtin_rtrim},       {u"replace", 3, 6, builtin_replace},
    {u"strcomp", 2, 3, builtin_strcomp},   {u"space", 1, 1, builtin_space},
    {u"string", 2, 2, builtin_string},     {u"chr", 1, 1, builtin_chr},
    {u"asc", 1, 1, builtin_asc},           {u"hex", 1, 1, builtin_hex},
    {u"cstr", 1, 1, builtin_cstr},         {u"cint", 1, 1, builtin_cint},
    {u"clng", 1, 1, builtin_clng},         {u"cdbl", 1, 1, builtin_cdbl},
    {u"cbool", 1, 1, builtin_cbool},       {u"int", 1, 1, builtin_int},
    {u"abs", 1, 1, builtin_abs},           {u"isempty", 1, 1, builtin_isempty},
    {u"isnumeric", 1, 1, builtin_isnumeric}, {u"vartype", 1, 1, builtin_vartype},
    {u"typename", 1, 1, builtin_typename},
};


// Builds the constants' table by value; the keys view string literals, which last as long as the
// program. Names are written in lower case because the lookup compares exactly, so a key with a
// capital would not be found by a lower-case name.
std::unordered_map<std::u16string_view, value> make_constants() {
  std::unordered_map<std::u16string_view, value> m;
  m.emplace(u"vbcrlf", value::string(u"\r\n"));
  m.emplace(u"vbnewline", value::string(u"\r\n"));
  m.emplace(u"vbcr", value::string(u"\r"));
  m.emplace(u"vblf", value::string(u"\n"));
  m.emplace(u"vbtab", value::string(u"\t"));
  m.emplace(u"vbnullstring", value::string(u""));
  const std::pair<const char16_t*, int32_t> numbers[] = {
      {u"vbbinarycompare", 0}, {u"vbtextcompare", 1},
      // Message box buttons, icons, defaults, modality and results.
      {u"vbokonly", 0}, {u"vbokcancel", 1}, {u"vbabortretryignore", 2}, {u"vbyesnocancel", 3},
      {u"vbyesno", 4}, {u"vbretrycancel", 5}, {u"vbcritical", 16}, {u"vbquestion", 32},
      {u"vbexclamation", 48}, {u"vbinformation", 64}, {u"vbdefaultbutton1", 0}, {u"vbdefaultbutton2", 256},
      {u"vbdefaultbutton3", 512}, {u"vbdefaultbutton4", 768}, {u"vbapplicationmodal", 0},
      {u"vbsystemmodal", 4096}, {u"vbok", 1}, {u"vbcancel", 2}, {u"vbabort", 3}, {u"vbretry", 4},
      {u"vbignore", 5}, {u"vbyes", 6}, {u"vbno", 7},
      // The kinds' VarType codes.
      {u"vbempty", 0}, {u"vbinteger", 2}, {u"vblong", 3}, {u"vbdouble", 5}, {u"vbstring", 8}, {u"vbboolean", 11},
  };
  // The numbers are all stored as Long, even the small ones, so VarType(vbYes) gives 3 and not 2.
  for (const auto& [name, n] : numbers) m.emplace(name, value::long_(n));
  return m;
}

// Statements, keywords, built-ins and constants of the language that the
// subset leaves out, with the construct each stands for.
std::unordered_map<std::u16string_view, const char16_t*> make_refused() {
  // Several words can lead to one construct: "redim" and "preserve" both give ReDim, "on" and
  // "resume" both give On Error. The value is the spelling for display, the key the one for
  // lookup.
  std::unordered_map<std::u16string_view, const char16_t*> m = {
      {u"set", u"Set"}, {u"new", u"New"}, {u"nothing", u"Nothing"}, {u"is", u"Is"}, {u"null", u"Null"},
      {u"class", u"Class"}, {u"with", u"With"}, {u"property", u"Property"}, {u"each", u"For Each"},
      {u"redim", u"ReDim"}, {u"preserve", u"ReDim"}, {u"erase", u"Erase"}, {u"on", u"On Error"},
      {u"resume", u"On Error"}, {u"err", u"Err"}, {u"eqv", u"Eqv"}, {u"imp", u"Imp"},
      {u"execute", u"Execute"}, {u"executeglobal", u"ExecuteGlobal"}, {u"eval", u"Eval"},
      {u"getref", u"GetRef"}, {u"randomize", u"Randomize"}, {u"rnd", u"Rnd"}, {u"me", u"Me"},
      {u"private", u"Private"}, {u"public", u"Public"}, {u"stop", u"Stop"}, {u"default", u"Default"},
  };
  // These names stand for themselves, so one spelling is enough: the loop below derives the
  // lower-case key from it, and a new entry needs no second column.
  static const char16_t* const kOtherBuiltins[] = {
      u"Array", u"AscB", u"AscW", u"Atn", u"CByte", u"CCur", u"CDate", u"ChrB", u"ChrW", u"Cos",
      u"CreateObject", u"CSng", u"Date", u"DateAdd", u"DateDiff", u"DatePart", u"DateSerial", u"DateValue",
      u"Day", u"Escape", u"Exp", u"Filter", u"Fix", u"FormatCurrency", u"FormatDateTime", u"FormatNumber",
      u"FormatPercent", u"GetLocale", u"GetObject", u"Hour", u"InputBox", u"InStrB", u"IsArray", u"IsDate",
      u"IsNull", u"IsObject", u"Join", u"LBound", u"LeftB", u"LenB", u"LoadPicture", u"Log", u"MidB",
      u"Minute", u"Month", u"MonthName", u"MsgBox", u"Now", u"Oct", u"RGB", u"RightB", u"Round",
      u"ScriptEngine", u"ScriptEngineBuildVersion", u"ScriptEngineMajorVersion", u"ScriptEngineMinorVersion",
      u"Second", u"SetLocale", u"Sgn", u"Sin", u"Split", u"Sqr", u"StrReverse", u"Tan", u"Time", u"Timer",
      u"TimeSerial", u"TimeValue", u"UBound", u"Unescape", u"Weekday", u"WeekdayName", u"Year",
      u"vbBlack", u"vbRed", u"vbGreen", u"vbYellow", u"vbBlue", u"vbMagenta", u"vbCyan", u"vbWhite",
      u"vbSunday", u"vbMonday", u"vbTuesday", u"vbWednesday", u"vbThursday", u"vbFriday", u"vbSaturday",
      u"vbUseSystemDayOfWeek", u"vbFirstJan1", u"vbFirstFourDays", u"vbFirstFullWeek", u"vbUseSystem",
      u"vbGeneralDate", u"vbLongDate", u"vbShortDate", u"vbLongTime", u"vbShortTime", u"vbObjectError",
      u"vbFormFeed", u"vbNullChar", u"vbVerticalTab", u"vbUseDefault", u"vbTrue", u"vbFalse", u"vbNull",
      u"vbSingle", u"vbCurrency", u"vbDate", u"vbObject", u"vbError", u"vbVariant", u"vbDataObject",
      u"vbDecimal", u"vbByte", u"vbArray", u"vbMsgBoxHelpButton", u"vbMsgBoxSetForeground",
      u"vbMsgBoxRight", u"vbMsgBoxRtlReading",
  };
  // Holds the characters the map's keys point to, so it must outlive the map and is static. Its
  // size is fixed because a growing vector would move the strings, and with them the characters of
  // short ones, leaving the views dangling.
  static std::array<std::u16string, std::size(kOtherBuiltins)> keys;
  for (size_t i = 0; i < std::size(kOtherBuiltins); ++i) {
    keys[i] = kOtherBuiltins[i];
    // Lowers ASCII letters only, which is enough for the names above: 'A' is 65 and becomes 97,
    // 'a'.
    for (char16_t& c : keys[i]) c = c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
    // Runs after the key is in its final form, since changing a string that is already a key would
    // break its hash. An emplace does not replace an existing entry, so a name listed in both
    // places would keep the construct given in the first list.
    m.emplace(keys[i], kOtherBuiltins[i]);
  }
  return m;
}

}  // namespace

// The table is filled once, by the first call; C++ makes that initialisation of a local static
// safe between threads. It holds pointers into kBuiltins, so the caller gets the row itself and
// does not own it.
const builtin* find_builtin(std::u16string_view key) {
  static const auto table = [] {
    std::unordered_map<std::u16string_view, const builtin*> m;
    for (const builtin& b : kBuiltins) m.emplace(b.name, &b);
    return m;
  }();
  auto it = table.find(key);
  return it == table.end() ? nullptr : it->second;
}

// The pointer leads into the static table, so a caller may keep it without copying the value; it
// must not be freed.
const value* find_constant(std::u16string_view key) {
  static const auto table = make_constants();
  auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

const char16_t* refused_name(std::u16string_view key) {
  static const auto table = make_refused();
  auto it = table.find(key);
  return it == table.end() ? nullptr : it->second;
}

}  // namespace hb::script
