// A class's registry entries: verbs, user types and status bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace {

// The texts here are ASCII.
std::string narrow(const OLECHAR* wide) {
  std::string out;
  // Each wide unit is cut to a single char, so only ASCII survives. The loop reads through the
  // pointer at once, which is why take() tests for null before it calls this.
  for (; *wide; ++wide) out += char(*wide);
  return out;
}

const CLSID kFull = {0x5A1E0001, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
const CLSID kBare = {0x5A1E0002, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
const CLSID kAbsent = {0x5A1E0003, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

std::string key_of(REFCLSID clsid, const std::string& sub = {}) {
  // StringFromGUID2 writes 38 characters, braces and dashes included, plus the terminator, so 39
  // is the smallest buffer that fits.
  OLECHAR wide[39];
  StringFromGUID2(clsid, wide, 39);
  return "CLSID\\" + narrow(wide) + (sub.empty() ? "" : "\\" + sub);
}

// RegCreateKeyA opens the key if it is there and creates missing parents, so entries can be
// written in any order and again for each test. The assertions return from this helper only, not
// from the test that called it.
void set_default(const std::string& path, const std::string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key), ERROR_SUCCESS);
  // A null value name addresses the key's default value, and the size counts the terminator, as
  // REG_SZ expects.
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           DWORD(value.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Takes over the text: it is copied and then freed, so the caller must not use the pointer again.
// Null gives "<null>", and CoTaskMemFree accepts it.
std::string take(LPOLESTR text) {
  std::string out = text ? narrow(text) : "<null>";
  CoTaskMemFree(text);
  return out;
}

// kFull has every entry, kBare only its key with the full type name.
class ClassEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    set_default(key_of(kFull), "Harbelt Test Control");
    // The subkey name is the form's number: 2 is USERCLASSTYPE_SHORT and 3 is
    // USERCLASSTYPE_APPNAME.
    set_default(key_of(kFull, "AuxUserType\\2"), "Test Control");
    set_default(key_of(kFull, "AuxUserType\\3"), "Harbelt");
    set_default(key_of(kFull, "MiscStatus"), "131473");
    // The subkey 4 is DVASPECT_ICON. DVASPECT_CONTENT has no subkey here, so it falls back to the
    // number on MiscStatus itself.
    set_default(key_of(kFull, "MiscStatus\\4"), "8");
    set_default(key_of(kFull, "Verb\\0"), "&Properties,0,2");
    set_default(key_of(kFull, "Verb\\-1"), "Show,0,0");
    set_default(key_of(kFull, "Verb\\10"), "&Edit,8,3");
    // This entry and the next are malformed in different ways: here the key name is not a number,
    // there the value has no commas.
    set_default(key_of(kFull, "Verb\\bad"), "Ignored,0,0");
    set_default(key_of(kFull, "Verb\\11"), "no flags");
    set_default(key_of(kBare), "Bare Control");
  }
};

struct user_type_case {
  const CLSID* clsid;
  DWORD form;
  HRESULT result;
  const char* text;
};

TEST_F(ClassEntries, UserTypeIsTheFormsEntryElseTheFullName) {
  const user_type_case cases[] = {
      {&kFull, USERCLASSTYPE_FULL, S_OK, "Harbelt Test Control"},
      {&kFull, USERCLASSTYPE_SHORT, S_OK, "Test Control"},
      {&kFull, USERCLASSTYPE_APPNAME, S_OK, "Harbelt"},
      {&kBare, USERCLASSTYPE_SHORT, S_OK, "Bare Control"},
      {&kAbsent, USERCLASSTYPE_FULL, REGDB_E_CLASSNOTREG, "<null>"},
  };
  for (const auto& c : cases) {
    // Starts as a non-null junk pointer, so the absent class passes only if the call itself sets
    // it to null; otherwise take() would read address 1.
    LPOLESTR text = reinterpret_cast<LPOLESTR>(1);
    EXPECT_EQ(OleRegGetUserType(*c.clsid, c.form, &text), c.result) << c.text;
    EXPECT_EQ(take(text), c.text);
  }
  EXPECT_EQ(OleRegGetUserType(kFull, USERCLASSTYPE_FULL, nullptr), E_INVALIDARG);
}

struct misc_case {
  const CLSID* clsid;
  DWORD aspect;
  HRESULT result;
  DWORD status;
};

TEST_F(ClassEntries, MiscStatusIsTheAspectsEntryElseTheKeysOwn) {
  const misc_case cases[] = {
      {&kFull, DVASPECT_CONTENT, S_OK, 131473},
      {&kFull, DVASPECT_ICON, S_OK, 8},
      {&kBare, DVASPECT_CONTENT, S_OK, 0},
      {&kAbsent, DVASPECT_CONTENT, REGDB_E_CLASSNOTREG, 0},
  };
  for (const auto& c : cases) {
    // A nonzero start shows that the zeros expected for kBare and kAbsent are written by the call.
    DWORD status = 0xFFFF;
    EXPECT_EQ(OleRegGetMiscStatus(*c.clsid, c.aspect, &status), c.result);
    EXPECT_EQ(status, c.status);
  }
}

TEST_F(ClassEntries, VerbsComeInNumberOrderAndMalformedOnesAreLeftOut) {
  IEnumOLEVERB* verbs = nullptr;
  ASSERT_EQ(OleRegEnumVerbs(kFull, &verbs), S_OK);
  // Five slots for three well-formed verbs: Next fills three and answers S_FALSE because it could
  // not fill the request.
  OLEVERB got[5] = {};
  ULONG fetched = 0;
  EXPECT_EQ(verbs->Next(5, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 3u);
  const LONG numbers[] = {-1, 0, 10};
  const char* names[] = {"Show", "&Properties", "&Edit"};
  const DWORD flags[] = {0, 0, 8}, attribs[] = {0, 2, 3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].lVerb, numbers[i]);
    // The enumerator hands out its own copy of each name, so the caller frees it, here through
    // take().
    EXPECT_EQ(take(got[i].lpszVerbName), names[i]);
    EXPECT_EQ(got[i].fuFlags, flags[i]);
    EXPECT_EQ(got[i].grfAttribs, attribs[i]);
  }
  verbs->Release();

  // The pointer still holds the released enumerator. The null check below passes because the call
  // clears its output before it looks for the class.
  EXPECT_EQ(OleRegEnumVerbs(kBare, &verbs), OLEOBJ_E_NOREGVERBS);
  EXPECT_EQ(verbs, nullptr);
  EXPECT_EQ(OleRegEnumVerbs(kAbsent, &verbs), REGDB_E_CLASSNOTREG);
}

}  // namespace
