#pragma once
// What the keyboard wizard's Enter hands a page: the typed text and the
// instrument it names (the wizard's choice, else the code by its letters,
// by its name or by its code). Tests put their own text and search in place
// of the wizard's. Main thread only.
#include <afxwin.h>

#include <functional>

struct StockUserInfo;

namespace wizardlookup {

CString TypedText();
StockUserInfo* FindTyped(const CString& text);
// Empty functions put the wizard's own back.
void Set(std::function<CString()> text, std::function<StockUserInfo*(const CString&)> find);

}  // namespace wizardlookup
