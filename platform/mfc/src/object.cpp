// CObject with its run-time class, and the exceptions thrown as pointers.
#include <new>

#include "mfc_internal.h"

// Gives objects a run-time class record linked to that of the base class, which IsKindOf follows,
// and defines exceptions that are thrown as heap pointers and released through Delete.
const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};

CRuntimeClass* PASCAL CObject::GetThisClass() { return _RUNTIME_CLASS(CObject); }

CRuntimeClass* CObject::GetRuntimeClass() const { return _RUNTIME_CLASS(CObject); }

CObject::~CObject() = default;

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
  return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject() {
  // Null stands both for a class without a creation function and for lack of memory; other
  // exceptions reach the caller.
  if (!m_pfnCreateObject) return nullptr;
  try {
    return m_pfnCreateObject();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  // Records are compared by address, from CUserException to CException to CObject, whose missing
  // base function ends the walk.
  for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
    if (c == pBaseClass) return TRUE;
  return FALSE;
}

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CUserException, CException)

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}

CException::~CException() = default;

void CException::Delete() {
  // An exception built with bAutoDelete FALSE stays with its owner; otherwise the pointer is dead
  // after this call.
  if (m_bAutoDelete) delete this;
}

void AFXAPI AfxThrowUserException() { throw new CUserException; }
