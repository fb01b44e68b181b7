/*
 * Typed text and instrument search each go through a replaceable function, falling back separately
 * to the wizard's own source while that function is empty.
 */
#include "quotation/views/WizardLookup.h"

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/views/BaseView.h"

namespace wizardlookup {
namespace {
std::function<CString()> g_text;
std::function<StockUserInfo*(const CString&)> g_find;
}  // namespace

CString TypedText() { return g_text ? g_text() : CString(baseview::GetTypedInput().text); }

StockUserInfo* FindTyped(const CString& text) {
  if (g_find) return g_find(text);
  // This call is not given the text, so an instrument it returns wins over what was typed.
  StockUserInfo* found = FindStockInfo(nullptr, false);
  if (!found) found = FindStock(text, 0, FindFlag::Pyjc, 0);
  if (!found) found = FindStock(text, 0, FindFlag::Name, 0);
  if (!found) found = FindStock(text, 0, FindFlag::Code, 0);
  // Null when every search missed.
  return found;
}

void Set(std::function<CString()> text, std::function<StockUserInfo*(const CString&)> find) {
  // Both are overwritten on each call, so an empty argument drops an earlier replacement.
  g_text = std::move(text);
  g_find = std::move(find);
}

}  // namespace wizardlookup
