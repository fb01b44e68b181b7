#pragma once
// The default store of formula sources ("Setting\FomulaDefault.cfg", section
// "公式管理", keyed by the formula key): the text a formula had when the
// editor loaded it, which "恢复缺省" brings back.
//
// A value is one profile line: "\r\n" is written as "?????" as the file has
// always held it, and a literal "?", "\\", or a lone CR or LF is escaped
// with a backslash, so a source that holds "?????" itself comes back as it
// was. Values are read whole, however long.
#include <afx.h>

extern const char* const kFormulaDefaultSection;  // "公式管理"

CString EscapeDefaultText(const CString& text);
CString UnescapeDefaultText(const CString& value);

class FormulaDefaultStore {
 public:
  // path: the store file; created empty when missing.
  explicit FormulaDefaultStore(const CString& path);
  // Stores the loaded text of a formula; a protected formula's source never
  // goes to the store. False when nothing was written.
  bool Write(const CString& key, const CString& text, bool isProtected);
  // The stored text of key, trimmed; fallback when there is none.
  CString Read(const CString& key, const CString& fallback) const;

 private:
  CString m_path;
};
