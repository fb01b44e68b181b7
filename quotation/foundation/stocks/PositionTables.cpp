// Position maps and tables of the instrument index.
#include "quotation/foundation/stocks/PositionTables.h"

namespace {

// Finds the integer position of an instrument by code or text, in two ways. CQVStockPosMap is an
// exact map from text to a caller-supplied int cell, which it deletes unless notOwning is set.
// CQVStockPosArray hashes the key straight to a slot holding the position but not the key, so a
// hit there does not prove that the key matches. Both need Create before anything can be stored,
// and creating again discards the old contents.
constexpr int EmptySlot = -1;
constexpr int MapBlockSize = 10;

// Characters are taken as signed bytes and the hash wraps, as the
// framework's string maps hash.
uint32_t HashBytes(const char* bytes, int count) {
  uint32_t hash = 0;
  // Bytes from 0x80 up are sign-extended: 0xC1 adds 0xFFFFFFC1, not 0xC1. "ab" gives 97 * 33 + 98
  // = 3299.
  for (int i = 0; i < count; ++i) hash = hash * 33 + (uint32_t)(int)(signed char)bytes[i];
  return hash;
}

// Stops at the terminator, while HashBytes also takes in the padding of a short code. The two may
// then give different slots, so look a key up in the form it was stored in.
uint32_t HashText(const char* text) {
  uint32_t hash = 0;
  for (; *text; ++text) hash = hash * 33 + (uint32_t)(int)(signed char)*text;
  return hash;
}

}  // namespace

CQVStockPosMap::~CQVStockPosMap() { CQVStockPosMap::RemoveAll(); }

int CQVStockPosMap::Create(int size) {
  RemoveAll();
  if (!textMap) textMap = new CMapStringToPtr(MapBlockSize);
  hashSize = size;
  // Done while the map is still empty, as MFC requires; a size of 0 or less keeps the framework's
  // default.
  if (size > 0) textMap->InitHashTable((UINT)size);
  return 1;
}

int CQVStockPosMap::AddText(const char* key, int* cell) {
  if (!textMap || !key) return 0;
  void* stored = nullptr;
  // The first cell of a key stays. On 0 the new cell was not taken over and still belongs to the
  // caller.
  if (textMap->Lookup(key, stored)) return 0;
  textMap->SetAt(key, cell);
  return 1;
}

int CQVStockPosMap::AddText(const CString& key, int* cell) { return AddText(key.GetString(), cell); }

int CQVStockPosMap::AddRecord(const StockUserInfo* record, int* cell) {
  return record ? AddCode(&record->codeInfo, cell) : 0;
}

int CQVStockPosMap::AddCode(const CodeInfo* key, int* cell) {
  if (!textMap || !key) return 0;
  return AddText(key->GetCode(), cell);
}

int CQVStockPosMap::Remove(const CString& key) {
  if (!textMap) return 0;
  void* stored = nullptr;
  if (!textMap->Lookup(key, stored)) return 0;
  // An owned cell must come from a plain new int, and pointers returned by earlier lookups to it
  // end here.
  if (!notOwning) delete static_cast<int*>(stored);
  textMap->RemoveKey(key);
  return 1;
}

void CQVStockPosMap::RemoveAll() {
  if (!textMap) return;
  if (!notOwning) {
    CString key;
    void* stored = nullptr;
    for (POSITION at = textMap->GetStartPosition(); at;) {
      textMap->GetNextAssoc(at, key, stored);
      delete static_cast<int*>(stored);
    }
  }
  textMap->RemoveAll();
  // The map object goes as well, so additions return 0 and lookups null until Create is called
  // again.
  delete textMap;
  textMap = nullptr;
}

int* CQVStockPosMap::LookupText(const char* key) const {
  if (!textMap || !key) return nullptr;
  void* stored = nullptr;
  return textMap->Lookup(key, stored) ? static_cast<int*>(stored) : nullptr;
}

int* CQVStockPosMap::LookupText(const CString& key) const { return LookupText(key.GetString()); }

int* CQVStockPosMap::LookupCode(const CodeInfo* key) const { return key ? LookupText(key->GetCode()) : nullptr; }

int* CQVStockPosMap::LookupRecord(const StockUserInfo* record) const {
  return record ? LookupCode(&record->codeInfo) : nullptr;
}

CQVStockPosArray::~CQVStockPosArray() { CQVStockPosArray::Free(); }

int CQVStockPosArray::Create(int size) {
  Free();
  if (size < 1) return 0;
  cells = new int[size];
  // -1 marks a free slot and therefore cannot serve as a stored position.
  for (int i = 0; i < size; ++i) cells[i] = EmptySlot;
  slotCount = size;
  return 1;
}

void CQVStockPosArray::Free() {
  delete[] cells;
  cells = nullptr;
  slotCount = 0;
}

int CQVStockPosArray::TextSlot(const char* key) const {
  // The remainder is taken unsigned, so a wrapped hash still gives a slot from 0 to slotCount - 1.
  // The -1 for a null key or an empty table is turned away by SetAt and GetAt.
  return slotCount > 0 && key ? (int)(HashText(key) % (uint32_t)slotCount) : -1;
}

int CQVStockPosArray::CodeSlot(const CodeInfo* key) const {
  return slotCount > 0 && key ? (int)(HashBytes(key->code, (int)sizeof key->code) % (uint32_t)slotCount) : -1;
}

int CQVStockPosArray::SetAt(int slot, const int* position) {
  // An occupied slot is never overwritten: 0 may mean the same key again or another key with the
  // same slot.
  if (!cells || !position || slot < 0 || slot >= slotCount || cells[slot] != EmptySlot) return 0;
  cells[slot] = *position;
  return 1;
}

int CQVStockPosArray::SetAt(const CString& key, int position) { return SetAt(key.GetString(), position); }
int CQVStockPosArray::SetAt(const char* key, int position) { return SetAt(TextSlot(key), &position); }
int CQVStockPosArray::SetAt(const StockUserInfo* record, int position) {
  return record ? SetAt(&record->codeInfo, position) : 0;
}
int CQVStockPosArray::SetAt(const CodeInfo* key, int position) { return key ? SetAt(CodeSlot(key), &position) : 0; }

int* CQVStockPosArray::GetAt(int slot) const {
  if (!cells || slot < 0 || slot >= slotCount || cells[slot] == EmptySlot) return nullptr;
  // Points into the table itself, so writing through it changes the entry; it is valid until
  // Create or Free.
  return &cells[slot];
}

int* CQVStockPosArray::GetAt(const char* key) const { return GetAt(TextSlot(key)); }
int* CQVStockPosArray::GetAt(const CString& key) const { return GetAt(key.GetString()); }
int* CQVStockPosArray::GetAt(const CodeInfo* key) const { return key ? GetAt(CodeSlot(key)) : nullptr; }
int* CQVStockPosArray::GetAt(const StockUserInfo* record) const { return record ? GetAt(&record->codeInfo) : nullptr; }
