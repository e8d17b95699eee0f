// Collections and run-time classes as tables: the array operations on each
// array class, the typed pointer array, the pointer map and IsKindOf.
#include <gtest/gtest.h>

#include <afxtempl.h>
#include <afxwin.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

// Classes of the run-time class tests (outside the unnamed namespace: only
// their run-time classes are used).
// A class made by name through its run-time class.
class CMadeByName : public CCmdTarget {
  // Creation by run-time class needs a constructor without arguments; the implicit one serves
  // here.
  DECLARE_DYNCREATE(CMadeByName)
 public:
  // Reading 42 back from an object made by CreateObject shows that the constructor really ran.
  int marker = 42;
};
IMPLEMENT_DYNCREATE(CMadeByName, CCmdTarget)

class CNotCreatable : public CObject {
  // DECLARE_DYNAMIC gives type information without a creation function, which is why CreateObject
  // is expected to return null for this class.
  DECLARE_DYNAMIC(CNotCreatable)
};
IMPLEMENT_DYNAMIC(CNotCreatable, CObject)

// The program's allocations that are still live, counted through the
// replaceable allocation functions, every form of them taking and giving
// back through malloc and free (the library's own allocations come here
// too).
std::atomic<long> live_allocations{0};

namespace {

// Common path of every operator new below. The plain forms pass alignment 0, which lands in the
// malloc branch; a stricter request goes to posix_memalign. A size of zero is raised to one byte,
// so that a null result can mean failure and nothing else.
void* allocate(size_t size, size_t alignment) {
  void* p = nullptr;
  if (alignment <= alignof(std::max_align_t))
    p = std::malloc(size ? size : 1);
  else if (posix_memalign(&p, alignment, size ? size : 1) != 0)
    p = nullptr;
  // Failed requests are not counted, because no matching release will ever come for them.
  if (p) ++live_allocations;
  return p;
}

// For the forms that must not return null. The nothrow forms call allocate directly and pass its
// null on.
void* allocate_or_throw(size_t size, size_t alignment) {
  void* p = allocate(size, alignment);
  if (!p) throw std::bad_alloc();
  return p;
}

// Deleting null is legal and was never counted, so it must leave the counter alone. free takes
// back memory from malloc and posix_memalign alike, so one function serves all the delete forms.
void release(void* p) {
  if (!p) return;
  --live_allocations;
  std::free(p);
}

}  // namespace

// These replacements hold for the whole program. They have to be replaced as a set: memory from
// one of these forms may come back through a sized, aligned or nothrow delete, and any form left
// out would upset the count or pair malloc with a foreign deallocator.
void* operator new(size_t size) { return allocate_or_throw(size, 0); }
void* operator new[](size_t size) { return allocate_or_throw(size, 0); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(size_t size, std::align_val_t a) { return allocate_or_throw(size, static_cast<size_t>(a)); }
void* operator new[](size_t size, std::align_val_t a) { return allocate_or_throw(size, static_cast<size_t>(a)); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<size_t>(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<size_t>(a));
}
// The size and alignment that some forms receive are dropped, since free needs neither.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

namespace {

// The number includes allocations of the test library and of the running program, so only the
// difference between two readings means anything.
long heap_in_use() { return live_allocations.load(); }

// One operation applied to an array of numbers and the contents after it.
struct array_step {
  const char* what;
  std::function<void(CUIntArray&)> act;
  std::vector<UINT> expected;
};

// Reads through GetSize and GetAt, so it fits array classes whose elements convert to UINT; the
// tests use it for CUIntArray and CDWordArray.
template <class ARRAY>
std::vector<UINT> contents(const ARRAY& a) {
  std::vector<UINT> out;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) out.push_back(static_cast<UINT>(a.GetAt(i)));
  return out;
}

TEST(Collections, ArrayOperations) {
  // The steps build on one another, so a row can't be moved or dropped without changing those
  // after it. SetAtGrow(4, 9) on two elements fills indexes 2 and 3 with zero. InsertAt(8, 1) on
  // seven elements pads index 7 and leaves nine. RemoveAt(4, 50) on six elements is cut down to
  // the two that exist, and RemoveAt(9) on four changes nothing. In SetSize(4, 16) the 16 is the
  // growth step, not a value.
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
  // An array emptied by RemoveAll gives up its storage too, so there is no buffer left to point
  // at.
  EXPECT_EQ(a.GetData(), nullptr);
}

TEST(Collections, EveryArrayClassKeepsItsElementsContiguous) {
  CStringArray strings;
  strings.Add("one");
  strings.Add(CString("two"));
  strings.InsertAt(0, "zero");
  // Three elements are present, so growing to index 4 leaves an empty string at index 3.
  strings.SetAtGrow(4, "four");
  ASSERT_EQ(strings.GetSize(), 5);
  const char* expected[] = {"zero", "one", "two", "", "four"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(strings.GetData()[i], expected[i]);
  // The argument refers to storage that the insertion shifts or reallocates, so the array must
  // secure the text before it moves anything.
  strings.InsertAt(1, strings[4]);  // an element of the array itself
  EXPECT_STREQ(strings[1], "four");

  CDWordArray words;
  // A value with every bit set would show a conversion that narrows or changes the sign.
  words.Add(0xFFFFFFFFu);
  words.Add(2);
  EXPECT_EQ(words.GetData()[0], 0xFFFFFFFFu);
  EXPECT_EQ(contents(words), (std::vector<UINT>{0xFFFFFFFFu, 2}));

  int x = 1, y = 2;
  CPtrArray pointers;
  pointers.Add(&x);
  // Index 1 is skipped by the growth and has to read as null.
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
  // The array holds addresses of the local records and does not own them.
  CTypedPtrArray<CPtrArray, record*> records;
  records.Add(&a);
  records.Add(&c);
  records.InsertAt(1, &b);
  ASSERT_EQ(records.GetSize(), 3);
  record** data = records.GetData();
  // The values 1, 2 and 3 add up to 6, read through the typed pointer without casts.
  EXPECT_EQ(data[0]->value + data[1]->value + data[2]->value, 6);
  EXPECT_EQ(records[1], &b);
  records[2] = &a;
  EXPECT_EQ(records.GetAt(2), &a);
  records.ElementAt(0) = &c;
  records.SetAt(1, &c);
  // Both slots now point at c, so the sum is 3 + 3.
  EXPECT_EQ(records.GetAt(0)->value + records.GetAt(1)->value, 6);
  // The array grows from three elements to five, leaving null at index 3.
  records.SetAtGrow(4, &b);
  EXPECT_EQ(records.GetAt(3), nullptr);
  EXPECT_TRUE(records.IsKindOf(RUNTIME_CLASS(CPtrArray)));
}

TEST(Collections, PointerMap) {
  // The elements are never read or written; their addresses just provide four distinct pointers.
  int keys[4];
  CMapPtrToPtr map;
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  map.SetAt(&keys[0], &keys[1]);
  map[&keys[1]] = &keys[2];
  // A stored null is a real entry. The return value of Lookup, not the value it delivers, tells it
  // from a missing key.
  map.SetAt(&keys[2], nullptr);
  map.SetAt(&keys[0], &keys[3]);  // replaces
  // Four assignments but three keys, because the last one overwrote the value of the first key.
  EXPECT_EQ(map.GetCount(), 3);
  void* value = nullptr;
  EXPECT_TRUE(map.Lookup(&keys[0], value));
  EXPECT_EQ(value, &keys[3]);
  EXPECT_TRUE(map.Lookup(&keys[2], value));
  EXPECT_EQ(value, nullptr);
  // This address was stored as a value but never as a key.
  EXPECT_FALSE(map.Lookup(&keys[3], value));

  int walked = 0;
  // GetNextAssoc advances pos and sets it to null after the last pair. The map promises no order,
  // so the walk checks each pair by looking it up and then compares the number of pairs.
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

// One operation on a list of numbers (stored as pointers) and the contents
// after it, head to tail.
struct list_step {
  const char* what;
  std::function<void(CPtrList&)> act;
  std::vector<uintptr_t> expected;
};

// Walks the list by the next links and again by the previous links. The backward walk inserts at
// the front, so both vectors come out head to tail and differ if a removal or insertion mended one
// direction only.
std::vector<uintptr_t> list_contents(const CPtrList& l) {
  std::vector<uintptr_t> forward, backward;
  for (POSITION p = l.GetHeadPosition(); p;) forward.push_back(reinterpret_cast<uintptr_t>(l.GetNext(p)));
  for (POSITION p = l.GetTailPosition(); p;) backward.insert(backward.begin(), reinterpret_cast<uintptr_t>(l.GetPrev(p)));
  EXPECT_EQ(forward, backward) << "both links agree";
  EXPECT_EQ(static_cast<size_t>(l.GetCount()), forward.size());
  return forward;
}

// Turns a small number into a pointer value for storing and comparing; it must never be
// dereferenced.
void* item(uintptr_t n) { return reinterpret_cast<void*>(n); }

// The position of the first node holding n.
POSITION find(CPtrList& l, uintptr_t n) {
  for (POSITION p = l.GetHeadPosition(); p;) {
    // GetNext moves p on before its result can be compared, so the position of the current node
    // has to be kept first.
    POSITION at = p;
    if (l.GetNext(p) == item(n)) return at;
  }
  return nullptr;
}

TEST(Collections, PointerListOperations) {
  // The rows share one list and depend on their order. "move to head" takes 6 out of {4, 5, 6, 7}
  // and adds the number afresh, because the position is no longer valid after RemoveAt. "reuse"
  // checks that a list still accepts nodes after RemoveAll.
  const list_step steps[] = {
      {"empty", [](CPtrList& l) { EXPECT_TRUE(l.IsEmpty()); EXPECT_EQ(l.GetHeadPosition(), nullptr); }, {}},
      {"add tail", [](CPtrList& l) { l.AddTail(item(2)); l.AddTail(item(3)); }, {2, 3}},
      {"add head", [](CPtrList& l) { EXPECT_EQ(l.GetAt(l.AddHead(item(1))), item(1)); }, {1, 2, 3}},
      {"remove middle", [](CPtrList& l) { l.RemoveAt(find(l, 2)); }, {1, 3}},
      {"remove head", [](CPtrList& l) { l.RemoveAt(l.GetHeadPosition()); }, {3}},
      {"refill", [](CPtrList& l) { for (uintptr_t n = 4; n <= 8; ++n) l.AddTail(item(n)); }, {3, 4, 5, 6, 7, 8}},
      {"remove tail", [](CPtrList& l) { EXPECT_EQ(l.RemoveTail(), item(8)); }, {3, 4, 5, 6, 7}},
      {"remove head element", [](CPtrList& l) { EXPECT_EQ(l.RemoveHead(), item(3)); }, {4, 5, 6, 7}},
      {"move to head", [](CPtrList& l) { POSITION p = find(l, 6); l.RemoveAt(p); l.AddHead(item(6)); }, {6, 4, 5, 7}},
      {"set at", [](CPtrList& l) { l.SetAt(l.GetTailPosition(), item(9)); }, {6, 4, 5, 9}},
      {"head and tail", [](CPtrList& l) { EXPECT_EQ(l.GetHead(), item(6)); EXPECT_EQ(l.GetTail(), item(9)); }, {6, 4, 5, 9}},
      {"remove the last one", [](CPtrList& l) { l.RemoveAt(find(l, 9)); }, {6, 4, 5}},
      {"remove all", [](CPtrList& l) { l.RemoveAll(); }, {}},
      {"reuse", [](CPtrList& l) { l.AddHead(item(1)); }, {1}},
  };
  // A block of two nodes makes every step cross block boundaries.
  CPtrList list(2);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(list);
    EXPECT_EQ(list_contents(list), step.expected);
  }
}

// Nodes come from blocks: emptied lists give every block back, so a list
// filled and emptied again leaves the heap as it found it.
TEST(Collections, PointerListGivesItsBlocksBack) {
  // With 25 nodes, a block size of 1 needs a block for every node and 10 needs three blocks. A
  // size of 0 can't hold a node, and the list must cope with it all the same.
  for (INT_PTR block : {INT_PTR{1}, INT_PTR{10}, INT_PTR{0}}) {
    SCOPED_TRACE(block);
    // Taken after SCOPED_TRACE, whose stored message may itself allocate and lives until the end
    // of the iteration.
    long before = heap_in_use();
    {
      CPtrList list(block);
      for (uintptr_t n = 1; n <= 25; ++n) list.AddTail(item(n));
      while (!list.IsEmpty()) list.RemoveAt(list.GetHeadPosition());
      // The list object still exists here, so the memory must have come back through the removals
      // and not through the destructor.
      EXPECT_EQ(heap_in_use(), before);
      // Filled again and left full, so that the closing brace tests the destructor's own cleanup.
      for (uintptr_t n = 1; n <= 25; ++n) list.AddHead(item(n));
    }
    EXPECT_EQ(heap_in_use(), before);
  }
}

TEST(Collections, TypedPointerList) {
  // Holds addresses of the local strings; removing an entry leaves the string itself alone, as the
  // comparison with &c after RemoveTail relies on.
  CTypedPtrList<CPtrList, CString*> list(10);
  CString a("a"), b("b"), c("c");
  list.AddTail(&b);
  list.AddHead(&a);
  list.AddTail(&c);
  std::vector<std::string> seen;
  for (POSITION p = list.GetHeadPosition(); p;) seen.push_back(std::string(*list.GetNext(p)));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list.GetAt(list.GetTailPosition()), &c);
  EXPECT_EQ(list.RemoveTail(), &c);
  EXPECT_EQ(list.GetTail(), &b);
  EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CPtrList)));
}

TEST(RuntimeClasses, KindsAndDynamicCreation) {
  struct kind_case {
    CRuntimeClass* of;
    CRuntimeClass* asked;
    bool expected;
  };
  // Covers a class against itself, against direct and distant bases, and against classes outside
  // its line of descent. CDialog and CListBox are both windows, yet neither is a kind of the
  // other.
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

  // CreateObject hands over a new object that the caller must delete; doing so through CObject
  // works because its destructor is virtual.
  CObject* made = RUNTIME_CLASS(CMadeByName)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CMadeByName)));
  EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_EQ(static_cast<CMadeByName*>(made)->marker, 42);
  EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CMadeByName");
  delete made;
  EXPECT_EQ(RUNTIME_CLASS(CNotCreatable)->CreateObject(), nullptr);
  // No window is created: the kind belongs to the C++ object, not to a handle.
  CListBox list;
  EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_EQ(list.GetRuntimeClass(), RUNTIME_CLASS(CListBox));
}

}  // namespace
