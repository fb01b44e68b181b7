#pragma once
// Formula maps: a string-keyed map of value objects that also keeps the order
// in which values were added, the formula-map key rule, the three maps shared
// by every formula of the library, and the engine's small text utilities.
//
// Keys compare byte for byte. A map owns its values only through AddValue
// (a value replaced under the same key is deleted) and ClearMap (which deletes
// them all); destroying a map frees its own storage, never the values.
#include <afx.h>

#include "formulary/engine/ValueNodes.h"

class CQVTypedPtrMap : public CTypedPtrMap<CMapStringToOb, CString, CValue*> {
 public:
  explicit CQVTypedPtrMap(INT_PTR blockSize = 10) : CTypedPtrMap<CMapStringToOb, CString, CValue*>(blockSize) {}
  ~CQVTypedPtrMap() override { delete m_pOrder; }

  CValue*& GetAt(LPCSTR key) { return (*this)[key]; }
  // An old value under key leaves the order array and is deleted; value is
  // appended to the order array.
  void AddValue(LPCSTR key, CValue* value);
  // Takes value out of the order array.
  void RemoveFromOrder(CValue* value);
  // The number of values that are not drawn lines; flagged gets the others.
  short CountFlagged(int& flagged) const;
  CString GetKeyByValue(const CValue* value) const;

  int GetOrderCount() const { return m_pOrder ? (int)m_pOrder->GetSize() : 0; }
  // The value at index in insertion order; -1 is the last one; null outside.
  CValue* GetOrderAt(int index) const;

  CArray<CValue*, CValue*>* m_pOrder = nullptr;
};

class CMapVariabile : public CQVTypedPtrMap {
 public:
  CMapVariabile() : CQVTypedPtrMap(10) {}
  // As AddValue, with value put at position of the order array.
  void InsertValue(LPCSTR key, CValue* value, int position);
};

// Deletes every value, the keys and the order array; deletes the map too when
// deleteMap is set (and returns null), else returns it.
CMapVariabile* ClearMap(CMapVariabile* map, BOOL deleteMap);

// The key character of a formula kind; 0 when the kind has none.
char KindKeyChar(int kind);
CString MakeFormulaKey(int kind, LPCSTR name);
BOOL LookupExpression(CMapVariabile* map, LPCSTR name, int kind, CValue*& value);
BOOL RemoveExpression(CMapVariabile* map, LPCSTR name, int kind);
// value when added under its own key (or under name when name is empty),
// null when the key is taken.
CValue* AddExpression(CMapVariabile* map, LPCSTR name, CValue* value);
CString MakeUniqueName(LPCSTR key, LPCSTR name, CMapVariabile* map);

// The maps shared by every formula of the library: formulas by key, the
// host's named values, and the built-in functions.
struct SharedFormulaMaps {
  CMapVariabile* formulas = nullptr;
  CMapVariabile* globals = nullptr;
  CMapVariabile* functions = nullptr;
};
void PublishSharedMaps(CMapVariabile* formulas, CMapVariabile* globals, CMapVariabile* functions);
const SharedFormulaMaps& GetSharedMaps();

BOOL IsPeriodKeyword(LPCSTR word);
CString FormatTrimZeros(const CString& text);
int SplitText(const CString& text, LPCSTR delimiters, CStringArray& list);
CString AppendChar(const CString& text, char ch);
