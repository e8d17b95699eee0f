// The scripts' system methods through the host: texts, Longs and Booleans
// converted on the way in and out, and the registry enumerations writing
// the caller's variables only when there is an entry.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include "script_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class ScriptSystem : public updtest::ScriptTest {};

TEST_F(ScriptSystem, TextsAndNumbersCrossTheHost) {
  ASSERT_TRUE(run(
      "DebugMessage StringMakeLower(\"MiXeD\") & \"|\" & PathTrimExtension(\"a\\b.c\\name.txt\")\n"
      "DebugMessage GetFileNameFromPath(\"x\\y\\z.dll\") & \"|\" & GetDirectory(\"x\\y\\z.dll\") & "
      "\"|\" & GetFilePath(\"q\")\n"
      "DebugMessage GetWindowsVersion()\n"));
  EXPECT_EQ(said(), (Strings{"mixed|a\\b.c\\name", "z.dll|x\\y|", "2003"}));
}

TEST_F(ScriptSystem, EnumerationsWriteTheVariablesOnlyForAnEntry) {
  ASSERT_TRUE(
      run("k = \"[HKEY_CURRENT_USER]\\Software\\ScriptEnum\"\n"
          "DebugMessage RegSetValueDWord(k, \"only\", 7) & RegKeyExist(k & \"\\Sub\")\n"
          "n = True\nt = \"x\"\n"
          "DebugMessage RegEnumValues(k, 0, n, t) & \" \" & n & \" \" & TypeName(n) & \" \" & t & "
          "\" \" & TypeName(t)\n"
          "DebugMessage RegEnumValues(k, 1, n, t) & \" \" & n & \" \" & t\n"
          "s = 5\n"
          "DebugMessage RegEnumKeys(k, 0, s) & \" \" & s & \" \" & TypeName(s)\n"
          "DebugMessage RegEnumKeys(k, 1, s) & \" \" & s\n"
          "DebugMessage RegGetValueDWord(k, \"only\")\n"));
  EXPECT_EQ(said(), (Strings{"TrueTrue", "True only String 4 Long", "False only 4",
                             "True Sub String", "False Sub", "7"}));
}

}  // namespace
