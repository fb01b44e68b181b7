/*
 * Stores values under string keys and records their order in a second array, which is created at
 * the first insertion. AddValue and InsertValue write both and delete a value they replace, while
 * ClearMap deletes the values and the array. The expression functions build on this with keys made
 * of a kind character and a name. Separate from that, three published map pointers are shared
 * through one static record, and a few helpers trim, split and test text.
 */
#include "formulary/engine/FormulaMaps.h"

#include <cstdio>

void CQVTypedPtrMap::AddValue(LPCSTR key, CValue* value) {
  CValue* old = nullptr;
  // A different old value leaves the order array before it is deleted, or GetOrderAt would return
  // a dead pointer. Adding the same object again deletes nothing and moves it to the end.
  if (Lookup(key, old) && old != value) {
    RemoveFromOrder(old);
    delete old;
  } else if (old == value) {
    RemoveFromOrder(old);
  }
  SetAt(key, value);
  if (!m_pOrder) m_pOrder = new CArray<CValue*, CValue*>;
  m_pOrder->Add(value);
}

void CQVTypedPtrMap::RemoveFromOrder(CValue* value) {
  if (!m_pOrder) return;
  for (INT_PTR i = 0; i < m_pOrder->GetSize(); i++)
    if (m_pOrder->GetAt(i) == value) m_pOrder->RemoveAt(i);
}

short CQVTypedPtrMap::CountFlagged(int& flagged) const {
  flagged = 0;
  int others = 0;
  for (int i = 0; i < GetOrderCount(); i++) {
    CValue* value = m_pOrder->GetAt(i);
    if (value && value->IsStyle(VALUE_DRAWN_LINE)) flagged++;
    else others++;
  }
  return (short)others;
}

// Searches by pointer in the map's own order, not the insertion order. An empty result means not
// found, but it is also what a value stored under the empty key gives.
CString CQVTypedPtrMap::GetKeyByValue(const CValue* value) const {
  POSITION position = GetStartPosition();
  while (position) {
    CString key;
    CValue* found = nullptr;
    GetNextAssoc(position, key, found);
    if (found == value) return key;
  }
  return CString();
}

CValue* CQVTypedPtrMap::GetOrderAt(int index) const {
  int count = GetOrderCount();
  // On an empty map -1 stays -1 and the range test turns it into null.
  if (index == -1) index = count - 1;
  if (index < 0 || index >= count) return nullptr;
  return m_pOrder->GetAt(index);
}

void CMapVariabile::InsertValue(LPCSTR key, CValue* value, int position) {
  CValue* old = nullptr;
  if (Lookup(key, old)) {
    RemoveFromOrder(old);
    if (old != value) delete old;
  }
  SetAt(key, value);
  if (!m_pOrder) m_pOrder = new CArray<CValue*, CValue*>;
  // The position counts in the array after the old value has been taken out: with A, B, C, putting
  // A again at 2 gives B, C, A. Positions outside the array are moved to its nearest end.
  if (position < 0) position = 0;
  if (position > m_pOrder->GetSize()) position = (int)m_pOrder->GetSize();
  m_pOrder->InsertAt(position, value);
}

// Values are deleted by walking the keys, so an object must not be stored under two keys, or it
// would be deleted twice.
CMapVariabile* ClearMap(CMapVariabile* map, BOOL deleteMap) {
  if (!map) return nullptr;
  POSITION position = map->GetStartPosition();
  while (position) {
    CString key;
    CValue* value = nullptr;
    map->GetNextAssoc(position, key, value);
    delete value;
  }
  map->RemoveAll();
  delete map->m_pOrder;
  // The null lets a later AddValue create a new array and keeps the destructor from deleting the
  // old one again.
  map->m_pOrder = nullptr;
  if (deleteMap) {
    delete map;
    return nullptr;
  }
  return map;
}

// Only the low byte counts. Kinds not listed pass through as the character itself, so a kind that
// already is a key character, such as '3', stays as it is.
char KindKeyChar(int kind) {
  switch (kind & 0xFF) {
    case 1:
      return '1';
    case 2:
      return '3';
    case 4:
      return '2';
    case 8:
      return '4';
    case 16:
      return '6';
    case 17:
      return '5';
    default:
      return (char)(kind & 0xFF);
  }
}

// Kind 2 with the name MA gives "3MA"; kind 0 adds no character and the key is the bare name.
CString MakeFormulaKey(int kind, LPCSTR name) {
  CString key;
  char keyChar = KindKeyChar(kind);
  if (keyChar) key.AppendChar(keyChar);
  key += name ? name : "";
  return key;
}

BOOL LookupExpression(CMapVariabile* map, LPCSTR name, int kind, CValue*& value) {
  if (!map) return FALSE;
  return map->Lookup(MakeFormulaKey(kind, name), value);
}

BOOL RemoveExpression(CMapVariabile* map, LPCSTR name, int kind) {
  if (!map) return FALSE;
  return map->RemoveKey(MakeFormulaKey(kind, name));
}

// The key comes from the value itself, and name only decides whether it is used. When the key is
// taken, nothing is stored or deleted and the value stays with the caller.
CValue* AddExpression(CMapVariabile* map, LPCSTR name, CValue* value) {
  if (!map) return nullptr;
  CString key = name ? name : "";
  if (!key.IsEmpty() && value) key = value->GetMapKey();
  CValue* existing = nullptr;
  if (map->Lookup(key, existing)) return nullptr;
  map->AddValue(key, value);
  return value;
}

// Tests candidates with the kind character in front but returns the name without it. For key "1MA"
// and name "MA", a taken "1MA" leads to "1MA(1)" and the result "MA(1)", then "MA(2)". Nothing is
// added to the map.
CString MakeUniqueName(LPCSTR key, LPCSTR name, CMapVariabile* map) {
  CString result = name ? name : "";
  if (!map) return result;
  CString keyText = key ? key : "";
  CString candidate = keyText.IsEmpty() ? result : keyText;
  CString baseName = result;
  CValue* found = nullptr;
  for (int n = 1; map->Lookup(candidate, found); n++) {
    if (!keyText.IsEmpty()) candidate.Format("%c%s(%i)", keyText[0], baseName.GetString(), n);
    else candidate.Format("%s(%i)", baseName.GetString(), n);
    result.Format("%s(%i)", baseName.GetString(), n);
  }
  return result;
}

namespace {
SharedFormulaMaps sharedMaps;
}

void PublishSharedMaps(CMapVariabile* formulas, CMapVariabile* globals, CMapVariabile* functions) {
  sharedMaps.formulas = formulas;
  sharedMaps.globals = globals;
  sharedMaps.functions = functions;
}

// The pointers are null until PublishSharedMaps is called. The reference stays good across a later
// call and then shows the new maps.
const SharedFormulaMaps& GetSharedMaps() { return sharedMaps; }

BOOL IsPeriodKeyword(LPCSTR word) {
  static const char* const keywords[] = {"MIN1", "MIN5", "MIN15", "MIN30", "MIN60", "DAY", "WEEK", "MONTH"};
  if (!word) return FALSE;
  CString text(word);
  for (const char* keyword : keywords)
    if (text.CompareNoCase(keyword) == 0) return TRUE;
  return FALSE;
}

CString FormatTrimZeros(const CString& text) {
  CString result = text;
  int i = result.GetLength() - 1;
  // Only text with a decimal point is trimmed, so "100" keeps its zeros, while "12.500" becomes
  // "12.5" and "3.00" becomes "3".
  if (result.Find('.') >= 0) {
    while (i > 0) {
      if (result[i] == '0') {
        result.Delete(i);
        i--;
        continue;
      }
      if (result[i] == '.') result.Delete(i);
      break;
    }
  }
  if (i == 1 && result.GetLength() > 0 && result[0] == '0') result.Delete(0);
  return result;
}

int SplitText(const CString& text, LPCSTR delimiters, CStringArray& list) {
  list.RemoveAll();
  int start = 0;
  for (;;) {
    CString token = text.Tokenize(delimiters, start);
    // Tokenize sets start to -1 when no token is left. It skips runs of delimiters, so "a,,b"
    // split at commas gives two entries.
    if (start < 0) break;
    list.Add(token);
  }
  return (int)list.GetSize();
}

CString AppendChar(const CString& text, char ch) {
  CString result = text;
  result.AppendChar(ch);
  return result;
}
