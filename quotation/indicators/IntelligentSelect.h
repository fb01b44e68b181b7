#pragma once
// "IntelligentSelect.ini" in the Setting folder: one section per condition
// of the last intelligent selection, named by the condition, and one key
// per instrument on which it held (its six-character code, empty value).
#include <afx.h>

namespace indicators {

constexpr char IntelligentSelectFile[] = "IntelligentSelect.ini";

// Writes an empty key into the section; an empty key deletes the section.
// A missing file is created empty and nothing is written (0); else 1.
int WriteIntelligentSelect(const CString& section, const CString& key);

}  // namespace indicators
