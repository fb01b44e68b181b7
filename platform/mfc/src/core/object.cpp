/*
 * Keeps a linked list of class records and uses it to test inheritance, find a class by name and
 * create objects at run time. Static AFX_CLASSINIT objects add their records through AfxClassInit,
 * and FromName searches the list, both under one lock. Store and Load write and read a class
 * identity in an archive, and Load ends in the same name lookup.
 */
#include <cstring>
#include <mutex>

#include "mfc/core/archive.h"
#include "mfc/core/except.h"
#include "mfc/core/object.h"

namespace {

// Records are added while static objects are being built, in an order that isn't fixed between
// source files. A local static exists from its first use, so the lock is ready for the earliest of
// them.
std::mutex& ClassListLock() {
  static std::mutex m;
  return m;
}
CRuntimeClass* g_pFirstClass = nullptr;

}  // namespace

// Schema 0xFFFF marks a class that can't be serialized, which is what IsSerializable tests.
CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};
static AFX_CLASSINIT _init_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

void AFXAPI AfxClassInit(CRuntimeClass* pNewClass) {
  std::lock_guard<std::mutex> lock(ClassListLock());
  // Adding a record twice would link it to itself or into a loop, and searches would not end.
  for (CRuntimeClass* p = g_pFirstClass; p; p = p->m_pNextClass)
    if (p == pNewClass) return;
  // New records go to the front, so of two classes with the same name the one added last is found.
  pNewClass->m_pNextClass = g_pFirstClass;
  g_pFirstClass = pNewClass;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) { AfxClassInit(pNewClass); }

CObject* CRuntimeClass::CreateObject() const {
  if (!m_pfnCreateObject) return nullptr;
  return m_pfnCreateObject();
}

// A program and the libraries it loads each carry their own copy of shared
// classes (hidden visibility), and objects cross between them (a host's
// formula map handed to a library): a class record of another copy with the
// same name and object size is the same class.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  if (!pBaseClass) return FALSE;
  for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass) {
    if (p == pBaseClass) return TRUE;
    if (p->m_nObjectSize == pBaseClass->m_nObjectSize && p->m_lpszClassName && pBaseClass->m_lpszClassName &&
        strcmp(p->m_lpszClassName, pBaseClass->m_lpszClassName) == 0)
      return TRUE;
  }
  return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (!lpszClassName) return nullptr;
  std::lock_guard<std::mutex> lock(ClassListLock());
  for (CRuntimeClass* p = g_pFirstClass; p; p = p->m_pNextClass)
    if (strcmp(p->m_lpszClassName, lpszClassName) == 0) return p;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
  CRuntimeClass* p = FromName(lpszClassName);
  return p ? p->CreateObject() : nullptr;
}

void CRuntimeClass::Store(CArchive& ar) const {
  // The archive holds the schema, the length and the name without a terminator; Load must read
  // them in this order.
  WORD nLen = (WORD)strlen(m_lpszClassName);
  ar << (WORD)m_wSchema << nLen;
  ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
  WORD wSchema, nLen;
  ar >> wSchema >> nLen;
  if (pwSchemaNum) *pwSchemaNum = wSchema;
  char szClassName[64];
  // Names of up to 63 characters fit with the terminator. For a longer one the name bytes stay
  // unread in the archive.
  if (nLen >= sizeof(szClassName)) return nullptr;
  ar.EnsureRead(szClassName, nLen);
  szClassName[nLen] = 0;
  return FromName(szClassName);
}

CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
  if (pObject && pObject->IsKindOf(pClass)) return pObject;
  return nullptr;
}
