#pragma once
// The containers behind the instrument index.
//
// CQVStockPosMap maps a text key (a lowered code, name or pinyin text) to a
// shared position cell, a heap integer holding an instrument's place in its
// market's list; an owning map deletes its cells, a not-owning one only
// refers to cells owned elsewhere. CQVStockPosArray is a fixed-size open
// table of positions addressed by a hash of the key, taken modulo the table
// size; a slot taken by one key refuses every later key of the same slot.
// CMapStringToPtrEx is a string map that owns heap values of one type.
#include <afx.h>
#include <afxcoll.h>

#include "quotation/foundation/stocks/CodeInfo.h"

class CQVStockPosMap {
 public:
  CQVStockPosMap() = default;
  virtual ~CQVStockPosMap();
  CQVStockPosMap(const CQVStockPosMap&) = delete;
  CQVStockPosMap& operator=(const CQVStockPosMap&) = delete;

  // Empties the map and makes a new one with `hashSize` buckets; returns 1.
  virtual int Create(int hashSize);
  // 0 without a map or when the key is present; else stores the cell, 1.
  virtual int AddText(const CString& key, int* cell);
  virtual int AddText(const char* key, int* cell);
  virtual int AddRecord(const StockUserInfo* record, int* cell);
  virtual int AddCode(const CodeInfo* key, int* cell);
  // 0 without a map or when absent; else deletes the cell (when owning),
  // removes the key and returns 1.
  virtual int Remove(const CString& key);
  // Deletes every cell (when owning) and the map itself.
  virtual void RemoveAll();
  virtual int* LookupText(const char* key) const;
  virtual int* LookupText(const CString& key) const;
  virtual int* LookupCode(const CodeInfo* key) const;
  virtual int* LookupRecord(const StockUserInfo* record) const;

  int IsNotOwning() const { return notOwning; }
  void SetNotOwning(int flag) { notOwning = flag; }
  int GetCount() const { return textMap ? (int)textMap->GetCount() : 0; }

 protected:
  CMapStringToPtr* textMap = nullptr;
  int hashSize = 0;
  int notOwning = 0;
};

class CQVStockPosArray {
 public:
  CQVStockPosArray() = default;
  virtual ~CQVStockPosArray();
  CQVStockPosArray(const CQVStockPosArray&) = delete;
  CQVStockPosArray& operator=(const CQVStockPosArray&) = delete;

  // Releases any slots; 0 for a size below 1, else `size` empty slots, 1.
  virtual int Create(int size);
  // 1 when the slot exists and is empty and the position was stored.
  virtual int SetAt(int slot, const int* position);
  virtual int SetAt(const CString& key, int position);
  virtual int SetAt(const char* key, int position);
  virtual int SetAt(const StockUserInfo* record, int position);
  virtual int SetAt(const CodeInfo* key, int position);
  virtual void Free();
  // The stored position, or null for a missing table, slot or position.
  virtual int* GetAt(int slot) const;
  virtual int* GetAt(const char* key) const;
  virtual int* GetAt(const CString& key) const;
  virtual int* GetAt(const CodeInfo* key) const;
  virtual int* GetAt(const StockUserInfo* record) const;

  int GetSlotCount() const { return slotCount; }
  // The slot of a text key and of a code key.
  int TextSlot(const char* key) const;
  int CodeSlot(const CodeInfo* key) const;

 protected:
  int* cells = nullptr;
  int slotCount = 0;
};

// A string map whose values are owned heap objects of VALUE.
template <class VALUE>
class CMapStringToPtrEx : public CMapStringToPtr {
 public:
  CMapStringToPtrEx() : CMapStringToPtr(10) {}
  // Empties the map without deleting values: owners call DeleteAll first.
  ~CMapStringToPtrEx() override { RemoveAll(); }

  BOOL Lookup(const char* key, VALUE*& value) const {
    void* stored = nullptr;
    if (!CMapStringToPtr::Lookup(key, stored)) return FALSE;
    value = static_cast<VALUE*>(stored);
    return TRUE;
  }
  void DeleteAll() {
    CString key;
    void* value = nullptr;
    for (POSITION at = GetStartPosition(); at;) {
      GetNextAssoc(at, key, value);
      delete static_cast<VALUE*>(value);
    }
    RemoveAll();
  }
  // Stores the value when the key is new; otherwise deletes the value.
  void SetIfAbsent(const char* key, VALUE* value) {
    if (!AddIfAbsent(key, value)) delete value;
  }
  // 1 when stored; 0 when the key existed (the caller still owns the value).
  int AddIfAbsent(const char* key, VALUE* value) {
    void* stored = nullptr;
    if (CMapStringToPtr::Lookup(key, stored)) return 0;
    SetAt(key, value);
    return 1;
  }
};
