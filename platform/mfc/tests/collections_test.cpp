// Collections and run-time classes as tables: the array operations on each
// array class, the typed pointer array, the pointer map and IsKindOf.
#include <gtest/gtest.h>

#include <afxtempl.h>
#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

// Classes of the run-time class tests (outside the unnamed namespace: only
// their run-time classes are used).
// A class made by name through its run-time class.
class CMadeByName : public CCmdTarget {
  DECLARE_DYNCREATE(CMadeByName)
 public:
  int marker = 42;
};
IMPLEMENT_DYNCREATE(CMadeByName, CCmdTarget)

class CNotCreatable : public CObject {
  DECLARE_DYNAMIC(CNotCreatable)
};
IMPLEMENT_DYNAMIC(CNotCreatable, CObject)

namespace {

// One operation applied to an array of numbers and the contents after it.
struct array_step {
  const char* what;
  std::function<void(CUIntArray&)> act;
  std::vector<UINT> expected;
};

template <class ARRAY>
std::vector<UINT> contents(const ARRAY& a) {
  std::vector<UINT> out;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) out.push_back(static_cast<UINT>(a.GetAt(i)));
  return out;
}

TEST(Collections, ArrayOperations) {
  const array_step steps[] = {
      {"add", [](CUIntArray& a) { EXPECT_EQ(a.Add(5), 0); EXPECT_EQ(a.Add(6), 1); }, {5, 6}},
      {"set at", [](CUIntArray& a) { a.SetAt(0, 7); }, {7, 6}},
      {"element at", [](CUIntArray& a) { a.ElementAt(1) += 10; }, {7, 16}},
      {"index", [](CUIntArray& a) { a[0] = a[1] + 1; }, {17, 16}},
      {"set at grow", [](CUIntArray& a) { a.SetAtGrow(4, 9); }, {17, 16, 0, 0, 9}},
      {"insert at", [](CUIntArray& a) { a.InsertAt(1, 3, 2); }, {17, 3, 3, 16, 0, 0, 9}},
      {"insert past the end", [](CUIntArray& a) { a.InsertAt(8, 1); }, {17, 3, 3, 16, 0, 0, 9, 0, 1}},
      {"remove at", [](CUIntArray& a) { a.RemoveAt(3, 3); }, {17, 3, 3, 9, 0, 1}},
      {"remove beyond the end", [](CUIntArray& a) { a.RemoveAt(4, 50); }, {17, 3, 3, 9}},
      {"remove out of range", [](CUIntArray& a) { a.RemoveAt(9); }, {17, 3, 3, 9}},
      {"set size smaller", [](CUIntArray& a) { a.SetSize(2); }, {17, 3}},
      {"set size larger", [](CUIntArray& a) { a.SetSize(4, 16); }, {17, 3, 0, 0}},
      {"remove all", [](CUIntArray& a) { a.RemoveAll(); }, {}},
  };
  CUIntArray a;
  for (const auto& s : steps) {
    s.act(a);
    EXPECT_EQ(contents(a), s.expected) << s.what;
  }
  EXPECT_EQ(a.GetData(), nullptr);
}

TEST(Collections, EveryArrayClassKeepsItsElementsContiguous) {
  CStringArray strings;
  strings.Add("one");
  strings.Add(CString("two"));
  strings.InsertAt(0, "zero");
  strings.SetAtGrow(4, "four");
  ASSERT_EQ(strings.GetSize(), 5);
  const char* expected[] = {"zero", "one", "two", "", "four"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(strings.GetData()[i], expected[i]);
  strings.InsertAt(1, strings[4]);  // an element of the array itself
  EXPECT_STREQ(strings[1], "four");

  CDWordArray words;
  words.Add(0xFFFFFFFFu);
  words.Add(2);
  EXPECT_EQ(words.GetData()[0], 0xFFFFFFFFu);
  EXPECT_EQ(contents(words), (std::vector<UINT>{0xFFFFFFFFu, 2}));

  int x = 1, y = 2;
  CPtrArray pointers;
  pointers.Add(&x);
  pointers.SetAtGrow(2, &y);
  EXPECT_EQ(pointers.GetAt(0), &x);
  EXPECT_EQ(pointers.GetAt(1), nullptr);
  EXPECT_EQ(pointers.GetData()[2], &y);
}

struct record {
  int value;
};

TEST(Collections, TypedPointerArray) {
  record a{1}, b{2}, c{3};
  CTypedPtrArray<CPtrArray, record*> records;
  records.Add(&a);
  records.Add(&c);
  records.InsertAt(1, &b);
  ASSERT_EQ(records.GetSize(), 3);
  record** data = records.GetData();
  EXPECT_EQ(data[0]->value + data[1]->value + data[2]->value, 6);
  EXPECT_EQ(records[1], &b);
  records[2] = &a;
  EXPECT_EQ(records.GetAt(2), &a);
  records.ElementAt(0) = &c;
  records.SetAt(1, &c);
  EXPECT_EQ(records.GetAt(0)->value + records.GetAt(1)->value, 6);
  records.SetAtGrow(4, &b);
  EXPECT_EQ(records.GetAt(3), nullptr);
  EXPECT_TRUE(records.IsKindOf(RUNTIME_CLASS(CPtrArray)));
}

TEST(Collections, PointerMap) {
  int keys[4];
  CMapPtrToPtr map;
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  map.SetAt(&keys[0], &keys[1]);
  map[&keys[1]] = &keys[2];
  map.SetAt(&keys[2], nullptr);
  map.SetAt(&keys[0], &keys[3]);  // replaces
  EXPECT_EQ(map.GetCount(), 3);
  void* value = nullptr;
  EXPECT_TRUE(map.Lookup(&keys[0], value));
  EXPECT_EQ(value, &keys[3]);
  EXPECT_TRUE(map.Lookup(&keys[2], value));
  EXPECT_EQ(value, nullptr);
  EXPECT_FALSE(map.Lookup(&keys[3], value));

  int walked = 0;
  for (POSITION pos = map.GetStartPosition(); pos;) {
    void* key = nullptr;
    map.GetNextAssoc(pos, key, value);
    void* stored = nullptr;
    EXPECT_TRUE(map.Lookup(key, stored));
    EXPECT_EQ(stored, value);
    ++walked;
  }
  EXPECT_EQ(walked, 3);
  EXPECT_TRUE(map.RemoveKey(&keys[1]));
  EXPECT_FALSE(map.RemoveKey(&keys[1]));
  EXPECT_EQ(map.GetCount(), 2);
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
}

TEST(RuntimeClasses, KindsAndDynamicCreation) {
  struct kind_case {
    CRuntimeClass* of;
    CRuntimeClass* asked;
    bool expected;
  };
  const kind_case cases[] = {
      {RUNTIME_CLASS(CMadeByName), RUNTIME_CLASS(CMadeByName), true},
      {RUNTIME_CLASS(CMadeByName), RUNTIME_CLASS(CCmdTarget), true},
      {RUNTIME_CLASS(CMadeByName), RUNTIME_CLASS(CObject), true},
      {RUNTIME_CLASS(CMadeByName), RUNTIME_CLASS(CWnd), false},
      {RUNTIME_CLASS(CListBox), RUNTIME_CLASS(CWnd), true},
      {RUNTIME_CLASS(CDialog), RUNTIME_CLASS(CListBox), false},
      {RUNTIME_CLASS(CUserException), RUNTIME_CLASS(CException), true},
      {RUNTIME_CLASS(CFont), RUNTIME_CLASS(CGdiObject), true},
      {RUNTIME_CLASS(CStringArray), RUNTIME_CLASS(CObject), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.of->IsDerivedFrom(c.asked) != FALSE, c.expected) << c.of->m_lpszClassName << " / " << c.asked->m_lpszClassName;

  CObject* made = RUNTIME_CLASS(CMadeByName)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CMadeByName)));
  EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_EQ(static_cast<CMadeByName*>(made)->marker, 42);
  EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CMadeByName");
  delete made;
  EXPECT_EQ(RUNTIME_CLASS(CNotCreatable)->CreateObject(), nullptr);
  CListBox list;
  EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_EQ(list.GetRuntimeClass(), RUNTIME_CLASS(CListBox));
}

}  // namespace
