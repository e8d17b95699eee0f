// Collections: growable arrays of strings, numbers and pointers, and a map
// from pointers to pointers.
#pragma once

#include <afx.h>

#include <unordered_map>
#include <vector>

namespace hb::mfc {

// The arrays' common behaviour over contiguous storage, so that GetData()
// hands out a plain C array as callers expect.
template <class TYPE, class ARG_TYPE>
class AFX_CLASS_EXPORT array_of {
 public:
  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
  TYPE GetAt(INT_PTR nIndex) const { return m_data.at(static_cast<size_t>(nIndex)); }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data.at(static_cast<size_t>(nIndex)) = newElement; }
  TYPE& ElementAt(INT_PTR nIndex) { return m_data.at(static_cast<size_t>(nIndex)); }
  const TYPE& ElementAt(INT_PTR nIndex) const { return m_data.at(static_cast<size_t>(nIndex)); }
  TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
  TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
  const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

  INT_PTR Add(ARG_TYPE newElement) {
    m_data.push_back(newElement);
    return GetSize() - 1;
  }
  // Grows the array (with default elements) when nIndex lies beyond its end.
  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
    if (nIndex < 0) return;
    if (nIndex >= GetSize()) m_data.resize(static_cast<size_t>(nIndex) + 1);
    m_data[static_cast<size_t>(nIndex)] = newElement;
  }
  // Inserts nCount copies at nIndex; an index past the end grows the array.
  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
    if (nIndex < 0 || nCount <= 0) return;
    TYPE copy = newElement;  // the element may live in this array
    if (nIndex >= GetSize()) m_data.resize(static_cast<size_t>(nIndex));
    m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), copy);
  }
  // Removes nCount elements from nIndex; a range past the end is cut.
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
    if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0) return;
    INT_PTR end = nIndex + nCount > GetSize() ? GetSize() : nIndex + nCount;
    m_data.erase(m_data.begin() + nIndex, m_data.begin() + end);
  }
  void RemoveAll() { m_data.clear(); }
  // New elements are default ones; nGrowBy is accepted for the library's
  // signature, growth is the standard library's.
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
    (void)nGrowBy;
    m_data.resize(nNewSize < 0 ? 0 : static_cast<size_t>(nNewSize));
  }

 private:
  std::vector<TYPE> m_data;
};

}  // namespace hb::mfc

class AFX_CLASS_EXPORT CStringArray : public CObject, public hb::mfc::array_of<CString, LPCTSTR> {
  DECLARE_DYNAMIC(CStringArray)
 public:
  CStringArray() = default;
};

class AFX_CLASS_EXPORT CUIntArray : public CObject, public hb::mfc::array_of<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)
 public:
  CUIntArray() = default;
};

class AFX_CLASS_EXPORT CDWordArray : public CObject, public hb::mfc::array_of<DWORD, DWORD> {
  DECLARE_DYNAMIC(CDWordArray)
 public:
  CDWordArray() = default;
};

class AFX_CLASS_EXPORT CPtrArray : public CObject, public hb::mfc::array_of<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
 public:
  CPtrArray() = default;
};

// Pointer keys to pointer values, walked with GetStartPosition/GetNextAssoc.
class AFX_CLASS_EXPORT CMapPtrToPtr : public CObject {
  DECLARE_DYNAMIC(CMapPtrToPtr)
 public:
  CMapPtrToPtr() = default;

  INT_PTR GetCount() const;
  BOOL IsEmpty() const;
  BOOL Lookup(void* key, void*& rValue) const;
  void*& operator[](void* key);
  void SetAt(void* key, void* newValue);
  BOOL RemoveKey(void* key);
  void RemoveAll();
  // NULL for an empty map; GetNextAssoc gives the pair at the position and
  // moves it on (to NULL after the last pair).
  POSITION GetStartPosition() const;
  void GetNextAssoc(POSITION& rNextPosition, void*& rKey, void*& rValue) const;

 private:
  std::unordered_map<void*, void*> m_map;
};
