/*
 * Keeps elements in one growing block, in doubly linked nodes or in chains hung from hash buckets,
 * and copies them to and from a CArchive. The containers share the free helper templates: HashKey
 * and CompareElements settle which entries match, and SerializeElements picks a stored form from
 * the element type at compile time. List and map walks use a POSITION that is really a node
 * address, so it holds only while that node stays in its container. The named classes fix the
 * element types, and the typed-pointer wrappers only cast on the way in and out, leaving storage
 * and checks to their base. Containers of pointers release their own nodes or slots, never the
 * objects pointed to.
 */
#pragma once
// Collections: CArray, CList, CMap, their typed-pointer wrappers and the
// named classes (CStringArray, CPtrArray, CMapStringToOb ...).
//
// CMap keeps the framework's hash table: HashKey picks the bucket (the
// table has 17 buckets unless InitHashTable says otherwise), a new entry goes
// to the front of its bucket's chain, and GetNextAssoc walks the buckets in
// order, so iteration order is what callers written for it saw.
//
// An index out of range raises CInvalidArgException rather than touching
// memory outside the array.
#include <new>
#include <type_traits>
#include <utility>

#include "mfc/core/archive.h"

// ---------------------------------------------------------------- element helpers

// Strings hash as the framework hashes them: h = h * 33 + c over the bytes,
// the bytes taken as signed chars.
inline UINT AFXAPI HashKey(LPCSTR key) {
  if (!key) AfxThrowInvalidArgException();
  // Arithmetic wraps modulo 2^32. For "AB" the hash is 65, then 65 * 33 + 66 = 2211, which falls
  // in bucket 2211 % 17 = 1. A byte of 0x80 or above lowers the sum, because it is taken as
  // negative. An empty string hashes to 0.
  UINT nHash = 0;
  while (*key) nHash = (nHash << 5) + nHash + (UINT)(int)(signed char)*key++;
  return nHash;
}
inline UINT AFXAPI HashKey(const CString& key) { return HashKey(key.GetString()); }
// Integers and pointers: the value shifted right by 4.
template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key) {
  // The test must be made at compile time, since the pointer cast would not compile for a narrower
  // integer. The low four bits are dropped, so the integers 0 to 15 all hash to 0 and share a
  // bucket; CompareElements then tells them apart.
  if constexpr (std::is_pointer<ARG_KEY>::value) return (UINT)(reinterpret_cast<DWORD_PTR>(key) >> 4);
  else return (UINT)(((DWORD_PTR)key) >> 4);
}

// The two types may differ: a map with CString keys compares a stored CString with an LPCSTR
// argument through CString's own ==, by text and not by address.
template <class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
  return *pElement1 == *pElement2;
}

// Storing and loading of elements: CString and CObject* through the archive's
// string and object forms, anything else byte for byte.
template <class TYPE>
void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount) {
  if constexpr (std::is_same<TYPE, CString>::value) {
    // One string at a time, because each has its own length prefix. When loading, the elements
    // must already be constructed, as they are assigned to.
    for (INT_PTR i = 0; i < nCount; ++i) {
      if (ar.IsStoring()) ar << pElements[i];
      else ar >> pElements[i];
    }
  } else if constexpr (std::is_pointer<TYPE>::value &&
                       std::is_base_of<CObject, typename std::remove_pointer<TYPE>::type>::value) {
    // This branch has to come before the byte-for-byte one: a CObject pointer is itself trivially
    // copyable, and would otherwise be stored as a bare address instead of as an object.
    for (INT_PTR i = 0; i < nCount; ++i) {
      if (ar.IsStoring()) ar.WriteObject(pElements[i]);
      else pElements[i] = (TYPE)ar.ReadObject(nullptr);
    }
  } else if constexpr (std::is_trivially_copyable<TYPE>::value) {
    ULONGLONG nBytes = (ULONGLONG)nCount * sizeof(TYPE);
    // The archive takes a UINT count, so the block is limited to 0x7FFFFFFF bytes. With 4-byte
    // elements, 536870911 of them (2147483644 bytes) pass and one more raises the memory
    // exception.
    if (nBytes > 0x7FFFFFFF) AfxThrowMemoryException();
    if (ar.IsStoring()) ar.Write(pElements, (UINT)nBytes);
    else ar.EnsureRead(pElements, (UINT)nBytes);
  } else {
    // Elements without a stored form of their own.
    if (nCount > 0) AfxThrowNotSupportedException();
  }
}

// ---------------------------------------------------------------- CArray

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}
  ~CArray() override { Free(); }

  INT_PTR GetSize() const { return m_nSize; }
  INT_PTR GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  // Gives -1 for an empty array, so a loop from 0 up to and including this bound does not run.
  INT_PTR GetUpperBound() const { return m_nSize - 1; }

  // New elements are value-initialised (numbers and pointers are 0).
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
    // Grows or shrinks to exactly nNewSize elements; the default nGrowBy of -1 leaves the growth
    // step as it was. Shrinking to a size above 0 keeps the block for later growth, whereas size 0
    // gives the memory back.
    if (nNewSize < 0) AfxThrowInvalidArgException();
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
    if (nNewSize == 0) {
      Free();
      return;
    }
    if (nNewSize > m_nMaxSize) {
      INT_PTR grow = m_nGrowBy;
      if (grow == 0) {
        // With no step set, the block grows by an eighth of the size, held between 4 and 1024. A
        // full array of 100 gets room for 112, one of 8 for 12, and one of 10000 for 11024.
        grow = m_nSize / 8;
        grow = grow < 4 ? 4 : (grow > 1024 ? 1024 : grow);
      }
      // The first allocation is exact, so setting the size once up front wastes nothing. Later
      // ones add the step, or go straight to the requested size when the step is too small.
      INT_PTR nNewMax = m_pData == nullptr ? nNewSize : m_nMaxSize + grow;
      if (nNewMax < nNewSize) nNewMax = nNewSize;
      Reallocate(nNewMax);
    }
    // Slots past m_nSize are raw memory, so elements are constructed in place here rather than
    // assigned. Of these two loops only one runs: the first when growing, the second when
    // shrinking.
    for (INT_PTR i = m_nSize; i < nNewSize; ++i) ::new (static_cast<void*>(m_pData + i)) TYPE();
    for (INT_PTR i = nNewSize; i < m_nSize; ++i) m_pData[i].~TYPE();
    m_nSize = nNewSize;
  }
  // Trims the block to the elements in use. This moves the elements, so pointers and references
  // into the array are no longer valid afterwards.
  void FreeExtra() {
    if (m_nSize != m_nMaxSize) {
      if (m_nSize == 0) Free();
      else Reallocate(m_nSize);
    }
  }
  void RemoveAll() { SetSize(0, -1); }

  const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[Checked(nIndex)]; }
  TYPE& GetAt(INT_PTR nIndex) { return m_pData[Checked(nIndex)]; }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[Checked(nIndex)] = newElement; }
  const TYPE& ElementAt(INT_PTR nIndex) const { return m_pData[Checked(nIndex)]; }
  TYPE& ElementAt(INT_PTR nIndex) { return m_pData[Checked(nIndex)]; }
  const TYPE* GetData() const { return m_pData; }
  // The pointer is null for an array without storage, and holds only until the next call that
  // reallocates or frees the block. Access through it bypasses the index check.
  TYPE* GetData() { return m_pData; }
  const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  // Subscripting never grows the array: an index equal to the size raises the exception. Use
  // SetAtGrow or Add to extend it.
  TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
    if (nIndex < 0) AfxThrowInvalidArgException();
    if (nIndex >= m_nSize) {
      // Taking the copy first matters because SetSize may free the block that newElement refers
      // to, as in a.Add(a[0]). Any slots between the old end and nIndex are left
      // value-initialised.
      TYPE copy(newElement);  // the element may live in this array
      SetSize(nIndex + 1, -1);
      m_pData[nIndex] = std::move(copy);
    } else {
      m_pData[nIndex] = newElement;
    }
  }
  INT_PTR Add(ARG_TYPE newElement) {
    INT_PTR nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
  }
  INT_PTR Append(const CArray& src) {
    // Self-append is refused because src.m_nSize would grow along with this array and the loop
    // below would run past the new end. The result is the index of the first appended element.
    if (this == &src) AfxThrowInvalidArgException();
    INT_PTR nOldSize = m_nSize;
    SetSize(m_nSize + src.m_nSize);
    for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[nOldSize + i] = src.m_pData[i];
    return nOldSize;
  }
  void Copy(const CArray& src) {
    if (this == &src) return;
    SetSize(src.m_nSize);
    for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
  }

  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
    if (nIndex < 0 || nCount <= 0) AfxThrowInvalidArgException();
    // Copied before anything moves, since newElement may refer to an element that is about to be
    // shifted or reallocated.
    TYPE copy(newElement);
    if (nIndex >= m_nSize) {
      // Inserting past the end leaves a gap of value-initialised elements: with size 3, index 5
      // and count 2 the size becomes 7, and elements 3 and 4 are the gap.
      SetSize(nIndex + nCount, -1);
    } else {
      INT_PTR nOldSize = m_nSize;
      SetSize(m_nSize + nCount, -1);
      // Runs from the back so that no element is overwritten before it has moved. With size 4,
      // index 1 and count 2, element 3 goes to 5, 2 to 4 and 1 to 3, which frees slots 1 and 2.
      for (INT_PTR i = nOldSize - 1; i >= nIndex; --i) m_pData[i + nCount] = std::move(m_pData[i]);
    }
    for (INT_PTR i = 0; i < nCount; ++i) m_pData[nIndex + i] = copy;
  }
  void InsertAt(INT_PTR nStartIndex, CArray* pNewArray) {
    if (!pNewArray || nStartIndex < 0 || pNewArray == this) AfxThrowInvalidArgException();
    if (pNewArray->GetSize() > 0) {
      // Opens the whole gap in one step by inserting the first element as many times as needed;
      // the loop then overwrites those copies with the real elements. An empty source array
      // changes nothing.
      InsertAt(nStartIndex, pNewArray->GetAt(0), pNewArray->GetSize());
      for (INT_PTR i = 0; i < pNewArray->GetSize(); ++i) SetAt(nStartIndex + i, pNewArray->GetAt(i));
    }
  }
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
    if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize) AfxThrowInvalidArgException();
    // Closes the gap from the front, then destroys the leftover tail. With size 5, index 1 and
    // count 2, elements 3 and 4 move to 1 and 2, slots 3 and 4 are destroyed and the size becomes
    // 3. The capacity stays.
    for (INT_PTR i = nIndex; i + nCount < m_nSize; ++i) m_pData[i] = std::move(m_pData[i + nCount]);
    for (INT_PTR i = m_nSize - nCount; i < m_nSize; ++i) m_pData[i].~TYPE();
    m_nSize -= nCount;
  }

  void Serialize(CArchive& ar) override {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
      ar.WriteCount(m_nSize);
    } else {
      DWORD_PTR nOldSize = ar.ReadCount();
      // The count comes from the data, so it is checked before SetSize allocates for it. The check
      // assumes at least one byte per element.
      ar.CheckItemCount(nOldSize);
      SetSize((INT_PTR)nOldSize, -1);
    }
    // By now m_nSize is the number of elements to write or to fill, so the same call serves both
    // directions. Loading replaces the previous contents.
    SerializeElements<TYPE>(ar, m_pData, m_nSize);
  }

 protected:
  // The one bounds check behind the indexed accessors; an empty array rejects every index.
  INT_PTR Checked(INT_PTR nIndex) const {
    if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
    return nIndex;
  }
  void Free() {
    // Storage comes from raw operator new, so the destructors have to be run by hand before the
    // block is released.
    for (INT_PTR i = 0; i < m_nSize; ++i) m_pData[i].~TYPE();
    ::operator delete(static_cast<void*>(m_pData));
    m_pData = nullptr;
    m_nSize = m_nMaxSize = 0;
  }
  void Reallocate(INT_PTR nNewMax) {
    // Expects nNewMax to be at least m_nSize. The division keeps the byte count below from
    // overflowing. Allocation happens before any element is touched, so running out of memory
    // raises the framework's exception with the array unchanged.
    if ((ULONGLONG)nNewMax > (ULONGLONG)(SIZE_T)-1 / sizeof(TYPE)) AfxThrowMemoryException();
    TYPE* pNew;
    try {
      pNew = static_cast<TYPE*>(::operator new((size_t)nNewMax * sizeof(TYPE)));
    } catch (const std::bad_alloc&) {
      AfxThrowMemoryException();
    }
    // Each element is moved into its new slot and the old one destroyed at once, so the old block
    // holds no live objects when it is released.
    for (INT_PTR i = 0; i < m_nSize; ++i) {
      ::new (static_cast<void*>(pNew + i)) TYPE(std::move(m_pData[i]));
      m_pData[i].~TYPE();
    }
    ::operator delete(static_cast<void*>(m_pData));
    m_pData = pNew;
    m_nMaxSize = nNewMax;
  }

  // Only the first m_nSize slots hold constructed objects; the rest, up to m_nMaxSize, are raw
  // memory. The pointer is null exactly when the capacity is 0.
  TYPE* m_pData;
  INT_PTR m_nSize;
  INT_PTR m_nMaxSize;
  // Elements to add when the block is full; 0 means the step is worked out from the size.
  INT_PTR m_nGrowBy;
};

// ---------------------------------------------------------------- CList

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 protected:
  // The address of a node is what callers receive as a POSITION. Nodes never move, so a position
  // survives insertions and removals elsewhere in the list.
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  explicit CList(INT_PTR nBlockSize = 10) : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0) {}
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead() { return Node(m_pNodeHead)->data; }
  const TYPE& GetHead() const { return Node(m_pNodeHead)->data; }
  TYPE& GetTail() { return Node(m_pNodeTail)->data; }
  const TYPE& GetTail() const { return Node(m_pNodeTail)->data; }

  TYPE RemoveHead() {
    CNode* p = Node(m_pNodeHead);
    // The value has to be moved out first, because Unlink deletes the node. An empty list raises
    // the exception in Node.
    TYPE ret = std::move(p->data);
    Unlink(p);
    return ret;
  }
  TYPE RemoveTail() {
    CNode* p = Node(m_pNodeTail);
    TYPE ret = std::move(p->data);
    Unlink(p);
    return ret;
  }
  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(GetHeadPosition(), newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(GetTailPosition(), newElement); }
  void AddHead(CList* pNewList) {
    if (!pNewList) AfxThrowInvalidArgException();
    // Walks the other list backwards so that its order is kept: putting 1, 2 in front of 3 adds 2,
    // then 1, giving 1, 2, 3. The other list keeps its elements.
    for (POSITION pos = pNewList->GetTailPosition(); pos;) AddHead(pNewList->GetPrev(pos));
  }
  void AddTail(CList* pNewList) {
    if (!pNewList) AfxThrowInvalidArgException();
    for (POSITION pos = pNewList->GetHeadPosition(); pos;) AddTail(pNewList->GetNext(pos));
  }
  void RemoveAll() {
    for (CNode* p = m_pNodeHead; p;) {
      // The link must be read before the node that holds it is deleted.
      CNode* next = p->pNext;
      delete p;
      p = next;
    }
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
  }

  POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
  POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pNodeTail); }
  TYPE& GetNext(POSITION& rPosition) {
    CNode* p = Node(rPosition);
    // The position moves on before the element is returned, and becomes null after the last one,
    // which ends the usual loop. A caller that saved the old position may therefore remove that
    // node and carry on.
    rPosition = reinterpret_cast<POSITION>(p->pNext);
    return p->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const {
    CNode* p = Node(rPosition);
    rPosition = reinterpret_cast<POSITION>(p->pNext);
    return p->data;
  }
  TYPE& GetPrev(POSITION& rPosition) {
    CNode* p = Node(rPosition);
    rPosition = reinterpret_cast<POSITION>(p->pPrev);
    return p->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const {
    CNode* p = Node(rPosition);
    rPosition = reinterpret_cast<POSITION>(p->pPrev);
    return p->data;
  }
  TYPE& GetAt(POSITION position) { return Node(position)->data; }
  const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
  void RemoveAt(POSITION position) { Unlink(Node(position)); }

  // position NULL inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    CNode* old = reinterpret_cast<CNode*>(position);
    // The node is built before any link changes, so a failing allocation or copy leaves the list
    // intact. The cast above bypasses Node because a null position is allowed here.
    CNode* p = new CNode{nullptr, nullptr, TYPE(newElement)};
    if (!old) old = m_pNodeHead;
    if (!old) {
      m_pNodeHead = m_pNodeTail = p;
    } else {
      p->pPrev = old->pPrev;
      p->pNext = old;
      // A predecessor must point to the new node; without one, the new node is the head.
      if (old->pPrev) old->pPrev->pNext = p;
      else m_pNodeHead = p;
      old->pPrev = p;
    }
    ++m_nCount;
    return reinterpret_cast<POSITION>(p);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    CNode* old = reinterpret_cast<CNode*>(position);
    CNode* p = new CNode{nullptr, nullptr, TYPE(newElement)};
    if (!old) old = m_pNodeTail;
    if (!old) {
      m_pNodeHead = m_pNodeTail = p;
    } else {
      p->pNext = old->pNext;
      p->pPrev = old;
      if (old->pNext) old->pNext->pPrev = p;
      else m_pNodeTail = p;
      old->pNext = p;
    }
    ++m_nCount;
    return reinterpret_cast<POSITION>(p);
  }

  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    // The search begins after startAfter, so passing the previous result back finds the next
    // match. Null starts at the head.
    CNode* p = startAfter ? reinterpret_cast<CNode*>(startAfter)->pNext : m_pNodeHead;
    for (; p; p = p->pNext)
      if (CompareElements(&p->data, &searchValue)) return reinterpret_cast<POSITION>(p);
    return nullptr;
  }
  POSITION FindIndex(INT_PTR nIndex) const {
    // An index out of range gives null here, not an exception. Otherwise the list is walked from
    // the head, so the cost grows with the index.
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* p = m_pNodeHead;
    while (nIndex--) p = p->pNext;
    return reinterpret_cast<POSITION>(p);
  }

  void Serialize(CArchive& ar) override {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
      ar.WriteCount(m_nCount);
      for (CNode* p = m_pNodeHead; p; p = p->pNext) SerializeElements<TYPE>(ar, &p->data, 1);
    } else {
      // Loaded elements are appended to whatever the list already holds; call RemoveAll first to
      // replace its contents.
      DWORD_PTR n = ar.ReadCount();
      while (n--) {
        TYPE v{};
        SerializeElements<TYPE>(ar, &v, 1);
        AddTail(v);
      }
    }
  }

 protected:
  CNode* Node(POSITION pos) const {
    // Catches only null and the map's start marker. A position from another list or of a removed
    // node is not detected, so callers must not keep one past the removal.
    if (!pos || pos == BEFORE_START_POSITION) AfxThrowInvalidArgException();
    return reinterpret_cast<CNode*>(pos);
  }
  CNode* Node(CNode* p) const {
    if (!p) AfxThrowInvalidArgException();  // the list is empty
    return p;
  }
  void Unlink(CNode* p) {
    // A missing neighbour means the node was at that end, so the head or tail pointer takes over.
    // For a single node both become null.
    if (p->pPrev) p->pPrev->pNext = p->pNext;
    else m_pNodeHead = p->pNext;
    if (p->pNext) p->pNext->pPrev = p->pPrev;
    else m_pNodeTail = p->pPrev;
    delete p;
    --m_nCount;
  }

  CNode* m_pNodeHead;
  CNode* m_pNodeTail;
  INT_PTR m_nCount;
};

// ---------------------------------------------------------------- CMap

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 public:
  typedef KEY BASE_KEY;
  typedef ARG_KEY BASE_ARG_KEY;
  typedef VALUE BASE_VALUE;
  typedef ARG_VALUE BASE_ARG_VALUE;

 protected:
  struct CAssoc {
    CAssoc* pNext;
    // The full hash, not the bucket number. It lets searches skip most key comparisons and lets
    // GetNextAssoc find an entry's bucket without hashing again.
    UINT nHashValue;
    KEY key;
    VALUE value;
  };

 public:
  // No table is allocated until the first entry goes in or InitHashTable is called, so an unused
  // map stays cheap.
  explicit CMap(INT_PTR nBlockSize = 10)
      : m_pHashTable(nullptr), m_nHashTableSize(17), m_nCount(0), m_nBlockSize(nBlockSize) {}
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  UINT GetHashTableSize() const { return m_nHashTableSize; }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    UINT nHash;
    CAssoc* p = GetAssocAt(key, nHash);
    // When the key is absent, rValue is left as it was, so callers must test the result.
    if (!p) return FALSE;
    rValue = p->value;
    return TRUE;
  }
  // The value under key, entered with a value-initialised value when absent.
  VALUE& operator[](ARG_KEY key) {
    // GetAssocAt sets nHash even when it finds nothing, and the insertion below reuses it. The
    // returned reference stays good until the entry is removed, as entries do not move.
    UINT nHash;
    CAssoc* p = GetAssocAt(key, nHash);
    if (!p) {
      if (!m_pHashTable) InitHashTable(m_nHashTableSize);
      // KEY(key) gives the entry its own key, for example a CString built from the caller's
      // LPCSTR. The bucket count does not grow with the entries: 1700 of them in 17 buckets
      // average 100 per chain, so size large maps with InitHashTable first.
      p = new CAssoc{nullptr, nHash, KEY(key), VALUE()};
      UINT nBucket = nHash % m_nHashTableSize;
      p->pNext = m_pHashTable[nBucket];
      m_pHashTable[nBucket] = p;
      ++m_nCount;
    }
    return p->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key) {
    if (!m_pHashTable) return FALSE;
    UINT nHash = HashKey(key);
    // pp points to the link that leads to p, either the bucket slot or the previous entry's pNext,
    // so unlinking needs no special case for the first entry.
    CAssoc** pp = &m_pHashTable[nHash % m_nHashTableSize];
    for (CAssoc* p = *pp; p; pp = &p->pNext, p = *pp) {
      if (p->nHashValue == nHash && CompareElements(&p->key, &key)) {
        *pp = p->pNext;
        delete p;
        --m_nCount;
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    if (m_pHashTable) {
      for (UINT i = 0; i < m_nHashTableSize; ++i) {
        for (CAssoc* p = m_pHashTable[i]; p;) {
          CAssoc* next = p->pNext;
          delete p;
          p = next;
        }
      }
      delete[] m_pHashTable;
      m_pHashTable = nullptr;
    }
    // The bucket count is kept, so the next insertion allocates a table of the same size.
    m_nCount = 0;
  }

  POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    CAssoc* p = reinterpret_cast<CAssoc*>(rNextPosition);
    if (!p || !m_pHashTable) AfxThrowInvalidArgException();
    // The start marker is not a real entry, so it is replaced by the first entry of the first
    // bucket in use before anything is read through it.
    if (rNextPosition == BEFORE_START_POSITION) {
      p = nullptr;
      for (UINT i = 0; i < m_nHashTableSize && !p; ++i) p = m_pHashTable[i];
      if (!p) AfxThrowInvalidArgException();
    }
    CAssoc* next = p->pNext;
    // At the end of a chain the search goes on in the following buckets: an entry with hash 2211
    // among 17 buckets sits in bucket 1, so it resumes at 2. The position already names the next
    // entry on return, so the key just returned may be removed during a walk.
    if (!next) {
      for (UINT i = p->nHashValue % m_nHashTableSize + 1; i < m_nHashTableSize; ++i)
        if ((next = m_pHashTable[i]) != nullptr) break;
    }
    rNextPosition = reinterpret_cast<POSITION>(next);
    rKey = p->key;
    rValue = p->value;
  }

  // Sets the number of buckets; only while the map is empty (later calls
  // are ignored, the table would lose its entries).
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) {
    // A size of 0 is ignored too, since the bucket number is a remainder by this size. With
    // bAllocNow FALSE only the size is recorded, and the first insertion allocates.
    if (m_nCount > 0 || hashSize == 0) return;
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    if (bAllocNow) {
      m_pHashTable = new CAssoc*[hashSize];
      for (UINT i = 0; i < hashSize; ++i) m_pHashTable[i] = nullptr;
    }
    m_nHashTableSize = hashSize;
  }

  void Serialize(CArchive& ar) override {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
      ar.WriteCount(m_nCount);
      // An empty map may have no table at all, so the loop below must not run.
      if (m_nCount == 0) return;
      for (UINT i = 0; i < m_nHashTableSize; ++i) {
        for (CAssoc* p = m_pHashTable[i]; p; p = p->pNext) {
          SerializeElements<KEY>(ar, &p->key, 1);
          SerializeElements<VALUE>(ar, &p->value, 1);
        }
      }
    } else {
      DWORD_PTR n = ar.ReadCount();
      while (n--) {
        KEY k{};
        VALUE v{};
        SerializeElements<KEY>(ar, &k, 1);
        SerializeElements<VALUE>(ar, &v, 1);
        // Entries merge into the map, and a key already present takes the loaded value. As new
        // entries go to the front, keys sharing a bucket come out in reverse order after being
        // stored and loaded into an empty map with the same bucket count.
        SetAt(k, v);
      }
    }
  }

 protected:
  CAssoc* GetAssocAt(ARG_KEY key, UINT& nHash) const {
    // The hash is set before the table is checked, because operator[] needs it even for a map
    // without a table.
    nHash = HashKey(key);
    if (!m_pHashTable) return nullptr;
    for (CAssoc* p = m_pHashTable[nHash % m_nHashTableSize]; p; p = p->pNext)
      if (p->nHashValue == nHash && CompareElements(&p->key, &key)) return p;
    return nullptr;
  }

  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  INT_PTR m_nCount;
  INT_PTR m_nBlockSize;
};

// ---------------------------------------------------------------- named classes

class CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_SERIAL(CByteArray)
};
class CWordArray : public CArray<WORD, WORD> {
  DECLARE_SERIAL(CWordArray)
};
class CUIntArray : public CArray<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)
};
class CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_SERIAL(CDWordArray)
};
class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
};
class CObArray : public CArray<CObject*, CObject*> {
  DECLARE_SERIAL(CObArray)
};
class CStringArray : public CArray<CString, const CString&> {
  DECLARE_SERIAL(CStringArray)
 public:
  using CArray<CString, const CString&>::Add;
  // Declaring this overload would hide the inherited Add, hence the using line. The temporary
  // CString lasts until the call ends, by which time the array holds its own copy.
  INT_PTR Add(LPCSTR newElement) { return CArray<CString, const CString&>::Add(CString(newElement)); }
};

class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  explicit CPtrList(INT_PTR nBlockSize = 10) : CList<void*, void*>(nBlockSize) {}
};
class CObList : public CList<CObject*, CObject*> {
  DECLARE_SERIAL(CObList)
 public:
  explicit CObList(INT_PTR nBlockSize = 10) : CList<CObject*, CObject*>(nBlockSize) {}
};
class CStringList : public CList<CString, const CString&> {
  DECLARE_SERIAL(CStringList)
 public:
  explicit CStringList(INT_PTR nBlockSize = 10) : CList<CString, const CString&>(nBlockSize) {}
  using CList<CString, const CString&>::AddHead;
  using CList<CString, const CString&>::AddTail;
  // Builds the CString that the base takes by reference; the using lines keep the inherited
  // element and whole-list overloads visible.
  POSITION AddHead(LPCSTR s) { return CList<CString, const CString&>::AddHead(CString(s)); }
  POSITION AddTail(LPCSTR s) { return CList<CString, const CString&>::AddTail(CString(s)); }
};

// Constructors are not inherited by themselves, so each generated class passes the block size on.
// DECL selects which run-time class macro is applied.
#define AFX_DECLARE_MAP(name, K, AK, V, AV, DECL)                              \
  class name : public CMap<K, AK, V, AV> {                                     \
    DECL(name)                                                                 \
   public:                                                                     \
    explicit name(INT_PTR nBlockSize = 10) : CMap<K, AK, V, AV>(nBlockSize) {} \
  };
// String keys are passed as LPCSTR but stored as CString, so a lookup needs no temporary string
// and the caller's buffer need not outlive the call.
AFX_DECLARE_MAP(CMapStringToString, CString, LPCSTR, CString, LPCSTR, DECLARE_SERIAL)
AFX_DECLARE_MAP(CMapStringToPtr, CString, LPCSTR, void*, void*, DECLARE_DYNAMIC)
AFX_DECLARE_MAP(CMapStringToOb, CString, LPCSTR, CObject*, CObject*, DECLARE_SERIAL)
AFX_DECLARE_MAP(CMapPtrToPtr, void*, void*, void*, void*, DECLARE_DYNAMIC)
AFX_DECLARE_MAP(CMapPtrToWord, void*, void*, WORD, WORD, DECLARE_DYNAMIC)
AFX_DECLARE_MAP(CMapWordToPtr, WORD, WORD, void*, void*, DECLARE_DYNAMIC)
AFX_DECLARE_MAP(CMapWordToOb, WORD, WORD, CObject*, CObject*, DECLARE_SERIAL)
#undef AFX_DECLARE_MAP

// ---------------------------------------------------------------- typed pointers

template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
 public:
  TYPE GetAt(INT_PTR nIndex) const { return (TYPE)BASE_CLASS::GetAt(nIndex); }
  // Treats the stored slot itself as a TYPE, so assigning through the reference changes the array.
  // This needs TYPE to be a pointer of the same size as the base's element. Nothing checks at run
  // time that the object really is of that type.
  TYPE& ElementAt(INT_PTR nIndex) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(nIndex)); }
  void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
  void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
  INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
  INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
  void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
  void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1) {
    BASE_CLASS::InsertAt(nIndex, newElement, nCount);
  }
  void InsertAt(INT_PTR nStartIndex, CTypedPtrArray* pNewArray) { BASE_CLASS::InsertAt(nStartIndex, pNewArray); }
  TYPE* GetData() { return reinterpret_cast<TYPE*>(BASE_CLASS::GetData()); }
  const TYPE* GetData() const { return reinterpret_cast<const TYPE*>(BASE_CLASS::GetData()); }
  TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
 public:
  explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}
  // The non-const form refers to the pointer inside the node and can replace it; the const form
  // returns a converted copy.
  TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetHead()); }
  TYPE GetHead() const { return (TYPE)BASE_CLASS::GetHead(); }
  TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetTail()); }
  TYPE GetTail() const { return (TYPE)BASE_CLASS::GetTail(); }
  TYPE RemoveHead() { return (TYPE)BASE_CLASS::RemoveHead(); }
  TYPE RemoveTail() { return (TYPE)BASE_CLASS::RemoveTail(); }
  POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
  POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
  void AddHead(CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
  void AddTail(CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }
  TYPE& GetNext(POSITION& rPosition) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetNext(rPosition)); }
  TYPE GetNext(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetNext(rPosition); }
  TYPE& GetPrev(POSITION& rPosition) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetPrev(rPosition)); }
  TYPE GetPrev(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetPrev(rPosition); }
  TYPE& GetAt(POSITION position) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetAt(position)); }
  TYPE GetAt(POSITION position) const { return (TYPE)BASE_CLASS::GetAt(position); }
  void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
  POSITION InsertBefore(POSITION pos, TYPE newElement) { return BASE_CLASS::InsertBefore(pos, newElement); }
  POSITION InsertAfter(POSITION pos, TYPE newElement) { return BASE_CLASS::InsertAfter(pos, newElement); }
  POSITION Find(TYPE searchValue, POSITION startAfter = nullptr) const {
    return BASE_CLASS::Find(searchValue, startAfter);
  }
};

template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
  typedef typename BASE_CLASS::BASE_ARG_KEY BASE_ARG_KEY;
  typedef typename BASE_CLASS::BASE_VALUE BASE_VALUE;

 public:
  explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}
  BOOL Lookup(BASE_ARG_KEY key, VALUE& rValue) const {
    // The base writes straight into the caller's variable through the cast, so VALUE must be a
    // pointer type of the same size as the base's value.
    return BASE_CLASS::Lookup(key, reinterpret_cast<BASE_VALUE&>(rValue));
  }
  VALUE& operator[](BASE_ARG_KEY key) { return reinterpret_cast<VALUE&>(BASE_CLASS::operator[](key)); }
  void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
  BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
  void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const {
    // Key and value are received in the base's own types and then converted, so KEY may differ
    // from the stored key type as long as a cast exists.
    typename BASE_CLASS::BASE_KEY k{};
    BASE_VALUE v{};
    BASE_CLASS::GetNextAssoc(rPosition, k, v);
    rKey = (KEY)k;
    rValue = (VALUE)v;
  }
};
