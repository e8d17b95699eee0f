// Automation through a dispatch map: names without case, DISPIDs in table
// order, every parameter kind and result, ByRef variables written back,
// properties read and written, a method read as a property, and calls with
// wrong counts or types refused before anything runs.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

namespace {

// Widens byte by byte, with no decoding, so it suits plain ASCII. The step through unsigned char
// keeps a byte above 0x7F from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
std::u16string wide(const char* text) {
  std::u16string out;
  for (; *text; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

// The length comes from the BSTR's own prefix, so embedded nulls are kept and a null BSTR gives an
// empty string. Each unit is cut to its low byte.
std::string narrow(BSTR text) {
  std::string out;
  for (UINT i = 0; i < SysStringLen(text); ++i) out += static_cast<char>(text[i]);
  return out;
}

// The automation object under test. Its methods count their runs, so a test can tell a call
// refused by the dispatcher from one that reached its member.
class CProbeHost : public CCmdTarget {
 public:
  // Without this call GetIDispatch answers null, as the plain CCmdTarget in the names test shows.
  CProbeHost() { EnableAutomation(); }

  // Raised by the methods only; the Title and Level accessors leave it alone.
  int calls = 0;
  CString title = "first";
  long level = 3;

 protected:
  // The brackets prove that the text passed through here. AllocSysString makes a new BSTR that
  // this object no longer owns: it ends in the caller's result, or is freed when the caller gave
  // no place for one.
  BSTR Echo(LPCTSTR text) {
    ++calls;
    CString answer = "<";
    answer += text;
    answer += ">";
    return answer.AllocSysString();
  }
  long Add(long a, long b) {
    ++calls;
    return a + b;
  }
  BOOL Invert(BOOL on) {
    ++calls;
    return !on;
  }
  // The rule of a position variable: read as a Long, written back as a Long
  // when it held one (or an error), as a Boolean when it held one, and as a
  // Long replacing any other content.
  void Advance(VARIANT* position) {
    ++calls;
    VARIANT as_long;
    VariantInit(&as_long);
    // Content that can't be converted counts as 0, so the variable then ends up holding the Long
    // 1.
    long value = SUCCEEDED(VariantChangeType(&as_long, position, 0, VT_I4)) ? as_long.lVal : 0;
    value += 1;
    // A Boolean keeps its type. VARIANT_FALSE converts to 0, becomes 1 and is stored as true;
    // VARIANT_TRUE converts to -1, becomes 0 and is stored as false.
    if (position->vt == VT_BOOL) {
      position->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    }
    // Frees a text before the type tag is overwritten, since afterwards nothing would know that a
    // BSTR was held. The value was already taken out above.
    VariantClear(position);
    position->vt = VT_I4;
    position->lVal = value;
  }
  long Count() {
    ++calls;
    return 5;
  }
  void Touch() { ++calls; }
  BSTR GetTitle() { return title.AllocSysString(); }
  void SetTitle(LPCTSTR text) { title = text; }
  long GetLevel() { return level; }
  void SetLevel(long value) { level = value; }

  DECLARE_DISPATCH_MAP()
};

// The position in this table is the DISPID, counted from 1: Echo is 1, Advance 4, Level 8. The
// names test checks these numbers, so a new entry belongs at the end unless that test changes too.
BEGIN_DISPATCH_MAP(CProbeHost, CCmdTarget)
DISP_FUNCTION(CProbeHost, "Echo", Echo, VT_BSTR, VTS_BSTR)
DISP_FUNCTION(CProbeHost, "Add", Add, VT_I4, VTS_I4 VTS_I4)
DISP_FUNCTION(CProbeHost, "Invert", Invert, VT_BOOL, VTS_BOOL)
DISP_FUNCTION(CProbeHost, "Advance", Advance, VT_EMPTY, VTS_PVARIANT)
DISP_FUNCTION(CProbeHost, "Count", Count, VT_I4, VTS_NONE)
DISP_FUNCTION(CProbeHost, "Touch", Touch, VT_EMPTY, VTS_NONE)
DISP_PROPERTY_EX(CProbeHost, "Title", GetTitle, SetTitle, VT_BSTR)
DISP_PROPERTY_EX(CProbeHost, "Level", GetLevel, SetLevel, VT_I4)
END_DISPATCH_MAP()

// A variant that frees what it holds.
struct var : VARIANT {
  // Starts as VT_EMPTY, so the destructor may clear it even if nothing was ever stored.
  var() { VariantInit(this); }
  ~var() { VariantClear(this); }
  // A copy would share the same BSTR, and both destructors would free it.
  var(const var&) = delete;
  var& operator=(const var&) = delete;
};

// This and the next three helpers return bare VARIANTs that free nothing themselves. Passing one
// to the fixture's call() hands over what it holds.
VARIANT i4(long v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I4;
  x.lVal = static_cast<LONG>(v);
  return x;
}
VARIANT boolean(bool v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_BOOL;
  // Automation's true is -1 (all bits set), not 1.
  x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return x;
}
VARIANT str(const char* text) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_BSTR;
  // The VARIANT gets its own copy, because the widened string dies at the end of this statement.
  x.bstrVal = SysAllocString(wide(text).c_str());
  return x;
}
// Only borrows the target: the variable must outlive the call, and its owner still has to clear
// it.
VARIANT byref(VARIANT* target) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_BYREF | VT_VARIANT;
  x.pvarVal = target;
  return x;
}

class Dispatch : public testing::Test {
 protected:
  // FALSE takes no reference, so the fixture has nothing to release; the pointer is good for as
  // long as host lives.
  void SetUp() override { disp = host.GetIDispatch(FALSE); }
  DISPID id(const char* name) {
    std::u16string w = wide(name);
    LPOLESTR names[] = {w.data()};
    // A start value that is no real DISPID, so a lookup that reports success without writing an id
    // would show up in the comparison.
    DISPID out = 12345;
    HRESULT hr = disp->GetIDsOfNames(IID_NULL, names, 1, 0, &out);
    return SUCCEEDED(hr) ? out : DISPID_UNKNOWN;
  }
  // Calls with the arguments in the script's order (rgvarg holds them last first).
  HRESULT call(DISPID member, WORD flags, std::vector<VARIANT> args, VARIANT* result,
               UINT* arg_error = nullptr) {
    // The copies are shallow, so both vectors point to the same BSTRs, and only this one is
    // cleared below. Add with {40, 2} is sent as rgvarg[0] = 2 and rgvarg[1] = 40.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    // A put must name its value argument DISPID_PROPERTYPUT. For other calls the count of named
    // arguments is 0 and the pointer goes unused.
    DISPPARAMS params{reversed.data(), &put, static_cast<UINT>(reversed.size()),
                      (flags & DISPATCH_PROPERTYPUT) ? 1u : 0u};
    // No argument index in these tests comes near 999, so finding it afterwards means that Invoke
    // left the index alone.
    UINT error = 999;
    HRESULT hr = disp->Invoke(member, IID_NULL, 0, flags, &params, result, nullptr, &error);
    if (arg_error) *arg_error = error;
    // The arguments are used up by the call. A caller's vector still holds the old pointers
    // afterwards, so a case with a text can't be run twice. Borrowed variables are skipped because
    // their owners clear them.
    for (auto& v : reversed)
      if (!(v.vt & VT_BYREF)) VariantClear(&v);
    return hr;
  }
  CProbeHost host;
  IDispatch* disp = nullptr;
};

TEST_F(Dispatch, NamesInAnyCaseGiveTheTablesOrder) {
  ASSERT_NE(disp, nullptr);
  const char* names[] = {"Echo", "Add", "Invert", "Advance", "Count", "Touch", "Title", "Level"};
  // The table is in map order, so index 0 ("Echo") must give 1 and index 7 ("Level") must give 8.
  for (DISPID i = 0; i < 8; ++i) EXPECT_EQ(id(names[i]), i + 1) << names[i];
  EXPECT_EQ(id("ECHO"), 1);
  EXPECT_EQ(id("aDvAnCe"), 4);
  EXPECT_EQ(id("Echoes"), DISPID_UNKNOWN);
  // With a member and a parameter name together the lookup fails as a whole, yet the id of the
  // member is still filled in and only the parameter's entry becomes DISPID_UNKNOWN.
  std::u16string a = wide("Add"), b = wide("first");
  LPOLESTR two[] = {a.data(), b.data()};
  DISPID ids[2] = {0, 0};
  EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, two, 2, 0, ids),
            DISP_E_UNKNOWNNAME);  // parameters have no names
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  UINT count = 9;
  EXPECT_EQ(disp->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // Never enabled for automation, so it has no interface to give.
  CCmdTarget plain;
  EXPECT_EQ(plain.GetIDispatch(FALSE), nullptr);
}

TEST_F(Dispatch, EachKindOfParameterAndResult) {
  struct kase {
    const char* what;
    const char* member;
    WORD flags;
    std::vector<VARIANT> args;
    VARTYPE vt;
    std::string text;  // VT_BSTR
    long number;       // VT_I4, VT_BOOL (-1 true)
  };
  std::vector<kase> cases;
  cases.push_back({"text in and out", "Echo", DISPATCH_METHOD, {str("abc")}, VT_BSTR, "<abc>", 0});
  cases.push_back({"a number as text", "Echo", DISPATCH_METHOD, {i4(42)}, VT_BSTR, "<42>", 0});
  cases.push_back({"longs", "Add", DISPATCH_METHOD, {i4(40), i4(2)}, VT_I4, "", 42});
  // The text "7" is converted to a Long before the call, so the sum is 7 + 1 = 8.
  cases.push_back(
      {"a text that is a number", "Add", DISPATCH_METHOD, {str("7"), i4(1)}, VT_I4, "", 8});
  cases.push_back({"boolean", "Invert", DISPATCH_METHOD, {boolean(false)}, VT_BOOL, "", -1});
  // 5 is converted to true, and Invert turns that into false, hence 0.
  cases.push_back({"any non-zero is true", "Invert", DISPATCH_METHOD, {i4(5)}, VT_BOOL, "", 0});
  cases.push_back({"a method read as a property", "Count", DISPATCH_PROPERTYGET, {}, VT_I4, "", 5});
  cases.push_back({"a method and get at once",
                   "Count",
                   DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                   {},
                   VT_I4,
                   "",
                   5});
  cases.push_back({"nothing back", "Touch", DISPATCH_METHOD, {}, VT_EMPTY, "", 0});
  cases.push_back({"a property", "Title", DISPATCH_PROPERTYGET, {}, VT_BSTR, "first", 0});
  cases.push_back({"a property called as a method", "Level", DISPATCH_METHOD, {}, VT_I4, "", 3});
  for (auto& c : cases) {
    // A fresh result for each case, cleared at the end of the round, so no type or text carries
    // over to the next one.
    var result;
    EXPECT_EQ(call(id(c.member), c.flags, c.args, &result), S_OK) << c.what;
    EXPECT_EQ(result.vt, c.vt) << c.what;
    if (c.vt == VT_BSTR) {
      EXPECT_EQ(narrow(result.bstrVal), c.text) << c.what;
    }
    if (c.vt == VT_I4) {
      EXPECT_EQ(result.lVal, c.number) << c.what;
    }
    if (c.vt == VT_BOOL) {
      EXPECT_EQ(result.boolVal, c.number) << c.what;
    }
  }
  // Arguments passed by reference (as scripts pass variables) are read through.
  var held;
  // The variable keeps its text: byref only points at it, and held frees it at the end of the
  // test.
  held.vt = VT_BSTR;
  held.bstrVal = SysAllocString(wide("ref").c_str());
  var result;
  EXPECT_EQ(call(id("Echo"), DISPATCH_METHOD, {byref(&held)}, &result), S_OK);
  EXPECT_EQ(narrow(result.bstrVal), "<ref>");
  // No place for the result: the result is freed.
  EXPECT_EQ(call(id("Echo"), DISPATCH_METHOD, {str("dropped")}, nullptr), S_OK);
}

TEST_F(Dispatch, ByRefVariablesAreWrittenBack) {
  var as_long, as_bool, as_text;
  as_long.vt = VT_I4;
  as_long.lVal = 41;
  as_bool.vt = VT_BOOL;
  as_bool.boolVal = VARIANT_FALSE;
  as_text.vt = VT_BSTR;
  as_text.bstrVal = SysAllocString(wide("9").c_str());
  // The casts give the list one element type. Advance turns 41 into 42, false into true (0 + 1),
  // and the text "9" into the Long 10.
  for (VARIANT* v : {static_cast<VARIANT*>(&as_long), static_cast<VARIANT*>(&as_bool),
                     static_cast<VARIANT*>(&as_text)})
    EXPECT_EQ(call(id("Advance"), DISPATCH_METHOD, {byref(v)}, nullptr), S_OK);
  EXPECT_EQ(as_long.vt, VT_I4);
  EXPECT_EQ(as_long.lVal, 42);
  EXPECT_EQ(as_bool.vt, VT_BOOL);
  EXPECT_EQ(as_bool.boolVal, VARIANT_TRUE);
  EXPECT_EQ(as_text.vt, VT_I4);  // the text is replaced
  EXPECT_EQ(as_text.lVal, 10);
}

TEST_F(Dispatch, PropertiesAreReadAndWritten) {
  var ignored;
  EXPECT_EQ(call(id("Title"), DISPATCH_PROPERTYPUT, {str("second")}, &ignored), S_OK);
  EXPECT_STREQ(host.title, "second");
  // Also checks that a put converts its value: the text "12" reaches SetLevel as the number 12.
  EXPECT_EQ(call(id("level"), DISPATCH_PROPERTYPUT, {str("12")}, nullptr), S_OK);
  EXPECT_EQ(host.level, 12);
  var title;
  EXPECT_EQ(call(id("Title"), DISPATCH_PROPERTYGET, {}, &title), S_OK);
  EXPECT_EQ(narrow(title.bstrVal), "second");
  // A method takes no put; a property's put takes one value.
  EXPECT_EQ(call(id("Count"), DISPATCH_PROPERTYPUT, {i4(1)}, nullptr), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(call(id("Level"), DISPATCH_PROPERTYPUT, {i4(1), i4(2)}, nullptr), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(host.level, 12);
}

TEST_F(Dispatch, WrongCountsTypesAndMembersAreRefusedBeforeTheCall) {
  var target;
  struct kase {
    const char* what;
    DISPID member;
    std::vector<VARIANT> args;
    HRESULT hr;
    // An index into rgvarg, which runs backwards: with two arguments the first one is 1 and the
    // second is 0.
    UINT arg_error;  // 999: left alone
  };
  std::vector<kase> cases;
  cases.push_back({"too few", id("Add"), {i4(1)}, DISP_E_BADPARAMCOUNT, 999});
  cases.push_back({"too many", id("Touch"), {i4(1)}, DISP_E_BADPARAMCOUNT, 999});
  cases.push_back({"a first argument that is no number",
                   id("Add"),
                   {str("abc"), i4(2)},
                   DISP_E_TYPEMISMATCH,
                   1});
  cases.push_back({"a second argument that is no number",
                   id("Add"),
                   {i4(2), str("x")},
                   DISP_E_TYPEMISMATCH,
                   0});
  cases.push_back(
      {"a value where a variable is wanted", id("Advance"), {i4(3)}, DISP_E_TYPEMISMATCH, 0});
  // Its argument needs a local variable and is added below, through this case's index in the
  // table.
  cases.push_back({"a reference to a long where a variable is wanted",
                   id("Advance"),
                   {},
                   DISP_E_TYPEMISMATCH,
                   0});
  cases.push_back({"no such member", 99, {}, DISP_E_MEMBERNOTFOUND, 999});
  // The map counts from 1, so DISPID_VALUE, which is 0, finds no default member here.
  cases.push_back({"no member 0", DISPID_VALUE, {}, DISP_E_MEMBERNOTFOUND, 999});
  LONG plain = 5;
  VARIANT long_ref;
  VariantInit(&long_ref);
  long_ref.vt = VT_BYREF | VT_I4;
  long_ref.plVal = &plain;
  // Index 5 is the case with the empty argument list above. A case inserted before it would shift
  // the index and give the reference to the wrong case.
  cases[5].args.push_back(long_ref);
  for (auto& c : cases) {
    UINT arg_error = 0;
    var result;
    EXPECT_EQ(call(c.member, DISPATCH_METHOD, c.args, &result, &arg_error), c.hr) << c.what;
    EXPECT_EQ(arg_error, c.arg_error) << c.what;
    EXPECT_EQ(result.vt, VT_EMPTY) << c.what;
  }
  // Stays 0 over the whole table, since even the calls with one good argument must fail before
  // their method starts.
  EXPECT_EQ(host.calls, 0) << "no refused call reached its member";
  EXPECT_EQ(plain, 5);
}

TEST_F(Dispatch, TheInterfacesCountNeverDeletesTheObject) {
  // Created with new and held by a plain pointer, so that the test is its only owner and the
  // counts below can reach zero while it lives.
  auto* owned = new CProbeHost;
  // TRUE takes a reference, so the count is 1 here and 2 after the successful QueryInterface; the
  // releases then answer 1, 0 and 0.
  IDispatch* d = owned->GetIDispatch(TRUE);
  ASSERT_NE(d, nullptr);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown, d);
  // Starts as a non-null pointer, so that the null found afterwards must have been written by the
  // refused query.
  void* other = &other;
  EXPECT_EQ(d->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(d->Release(), 0u);
  EXPECT_EQ(d->Release(), 0u);  // one too many: nothing happens
  // The object still answers: its owner decides when it goes.
  owned->title = "alive";
  EXPECT_EQ(owned->GetIDispatch(FALSE), d);
  delete owned;
}

}  // namespace
