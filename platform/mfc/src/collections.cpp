// The collection classes' run-time classes and the pointer map.
#include "mfc_internal.h"

IMPLEMENT_DYNAMIC(CStringArray, CObject)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CDWordArray, CObject)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)

INT_PTR CMapPtrToPtr::GetCount() const { return static_cast<INT_PTR>(m_map.size()); }

BOOL CMapPtrToPtr::IsEmpty() const { return m_map.empty(); }

BOOL CMapPtrToPtr::Lookup(void* key, void*& rValue) const {
  auto it = m_map.find(key);
  if (it == m_map.end()) return FALSE;
  rValue = it->second;
  return TRUE;
}

void*& CMapPtrToPtr::operator[](void* key) { return m_map[key]; }

void CMapPtrToPtr::SetAt(void* key, void* newValue) { m_map[key] = newValue; }

BOOL CMapPtrToPtr::RemoveKey(void* key) { return m_map.erase(key) > 0; }

void CMapPtrToPtr::RemoveAll() { m_map.clear(); }

// A position is the address of a stored pair; the next one is found again
// through its key, so positions stay valid while the walk only reads.
POSITION CMapPtrToPtr::GetStartPosition() const {
  if (m_map.empty()) return nullptr;
  return reinterpret_cast<POSITION>(const_cast<std::pair<void* const, void*>*>(&*m_map.begin()));
}

void CMapPtrToPtr::GetNextAssoc(POSITION& rNextPosition, void*& rKey, void*& rValue) const {
  auto* pair = reinterpret_cast<const std::pair<void* const, void*>*>(rNextPosition);
  rKey = pair->first;
  rValue = pair->second;
  auto it = m_map.find(pair->first);
  ++it;
  rNextPosition = it == m_map.end()
                      ? nullptr
                      : reinterpret_cast<POSITION>(const_cast<std::pair<void* const, void*>*>(&*it));
}
