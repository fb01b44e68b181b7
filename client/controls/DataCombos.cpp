/*
 * Fills drop-down lists whose entries carry either a text code or an integer in their item data,
 * and reads the selection back through that data. Text codes go through InsertItem, which keeps
 * the string in m_codes and stores its address in the entry, so the list and m_codes have to
 * change together. The FillItems overrides turn cached tables or language texts into entries.
 * Integer entries hold the number itself and leave nothing to free.
 */
#include "client/controls/DataCombos.h"

#include <algorithm>

#include "client/business/CodeTableMgr.h"
#include "client/business/VarietyTables.h"
#include "client/controls/Selectors.h"
#include "client/foundation/LanguageMgr.h"

namespace {
// GetCurData returns a reference even when no entry supplies one, so the empty string has to
// outlive the call.
const std::string& EmptyCode() {
  static const std::string empty;
  return empty;
}

const char* ComboTextOr(const std::string& text, const char* fallback) {
  return text.empty() ? fallback : text.c_str();
}
}  // namespace

// Kinds 0 and 2 take a pair of codes each, and kind 1 takes what those pairs leave over. "4011" is
// listed for kinds 0 and 7 only, and "4061" for no kind.
bool IsTradeCodeListed(int instrumentKind, const std::string& code) {
  switch (instrumentKind) {
    case 7:
      return code != "4061";
    case 0:
      return code == "4011" || code == "4012";
    case 1:
      return code != "4011" && code != "4012" && code != "4021" && code != "4022" && code != "4061";
    case 2:
      return code == "4021" || code == "4022";
    default:
      return false;
  }
}

BEGIN_MESSAGE_MAP(CDataComb, CBaseComboBox)
ON_WM_DESTROY()
END_MESSAGE_MAP()

int CDataComb::InsertItem(int index, const char* text, const char* code) {
  const int result = InsertString(index, text);
  // A negative result means the list took no entry; returning here keeps m_codes free of strings
  // that nothing points at.
  if (result < 0) return result;
  // Growing the vector moves the unique_ptrs but not the strings, so addresses already stored in
  // other entries stay valid.
  m_codes.push_back(std::make_unique<std::string>(code ? code : ""));
  SetItemDataPtr(result, m_codes.back().get());
  return result;
}

const std::string* CDataComb::CodeAt(int index) const {
  // A bad index makes GetItemData return CB_ERR, which must not be taken for an address. Callers
  // need one null test for both this and cleared data.
  const DWORD_PTR data = GetItemData(index);
  return data == DWORD_PTR(CB_ERR) ? nullptr : reinterpret_cast<const std::string*>(data);
}

void CDataComb::FreeItemData() {
  // The pointers are cleared before their strings are freed, so an entry still in the list reads
  // as having no code.
  for (int i = 0; i < GetCount(); ++i) SetItemDataPtr(i, nullptr);
  m_codes.clear();
}

void CDataComb::ClearItems() {
  FreeItemData();
  ResetContent();
}

// The reference points into m_codes and ends with its entry; copy the code before clearing or
// refilling the list.
const std::string& CDataComb::GetCurData() const {
  const int selected = GetCurSel();
  const std::string* code = selected < 0 ? nullptr : CodeAt(selected);
  return code ? *code : EmptyCode();
}

// The first match wins among duplicate codes. SetCurSel sends no CBN_SELCHANGE, so the parent is
// not notified.
bool CDataComb::SelectByData(const std::string& code) {
  for (int i = 0; i < GetCount(); ++i) {
    const std::string* data = CodeAt(i);
    if (data && *data == code) {
      SetCurSel(i);
      return true;
    }
  }
  return false;
}

void CDataComb::DeleteByData(const std::string& code) {
  for (int i = 0; i < GetCount(); ++i) {
    const std::string* data = CodeAt(i);
    if (data && *data == code) {
      DeleteString(UINT(i));
      // The string is found by address, not value, because several entries may hold equal codes.
      const auto owned = std::find_if(m_codes.begin(), m_codes.end(),
                                      [data](const std::unique_ptr<std::string>& each) { return each.get() == data; });
      if (owned != m_codes.end()) m_codes.erase(owned);
      return;
    }
  }
}

void CDataComb::OnDestroy() {
  // The window still exists during WM_DESTROY, so the entries can still be reached here.
  FreeItemData();
  CBaseComboBox::OnDestroy();
}

// Expects an empty list: nothing is cleared here, and entries are inserted from index 0.
void CCmbVariety::FillItems() {
  const std::vector<VarietyInfo> varieties = CVarietyMgr::GetInstance().GetVarieties();
  int position = 0;
  if (m_addEmpty) InsertItem(position++, "", "");
  for (const VarietyInfo& variety : varieties) InsertItem(position++, variety.name.c_str(), variety.variety_id.c_str());
}

BEGIN_MESSAGE_MAP(CCmbTradeType, CDataComb)
ON_MESSAGE(kMsgInstrumentKindChanged, OnInstrumentKindChanged)
END_MESSAGE_MAP()

void CCmbTradeType::FillItems() {
  ClearItems();
  if (m_instKind != 7 && (m_instKind < 0 || m_instKind > 2))
    return;  // a kind that offers no trade codes: not even the empty entry
  int position = 0;
  for (const CodeItem& item : CCodeTableMgr::GetCodeList("exch_code"))
    if (IsTradeCodeListed(m_instKind, item.codeId)) InsertItem(position++, item.codeDesc.c_str(), item.codeId.c_str());
  // Inserted last at index 0, so it pushes the codes down and position needs no offset.
  if (m_addEmpty) InsertItem(0, "", "");
}

LRESULT CCmbTradeType::OnInstrumentKindChanged(WPARAM wParam, LPARAM lParam) {
  // A zero wParam means kind 7 whatever lParam holds; wParam 1 with lParam 2 lists only "4021" and
  // "4022".
  m_instKind = wParam != 0 ? int(lParam) : 7;
  FillItems();
  return 1;
}

// Only stores the settings; the entries change when FillItems next runs.
void CCmbCodeTable::SetCodeType(const std::string& type, bool addEmpty) {
  m_codeType = type;
  m_addEmpty = addEmpty;
}

void CCmbCodeTable::FillItems() {
  int position = 0;
  for (const CodeItem& item : CCodeTableMgr::GetCodeList(m_codeType))
    InsertItem(position++, item.codeDesc.c_str(), item.codeId.c_str());
  if (m_addEmpty) InsertItem(0, "", "");
}

void CCmbCodeTable::SelectCode(const std::string& code) { SelectByData(code); }

BEGIN_MESSAGE_MAP(CCmbCtl, CBaseComboBox)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CCmbQtPriceType, CCmbCtl)
ON_CONTROL_REFLECT_EX(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

void CCmbQtPriceType::SetMode(int set) {
  m_set = set;
  // The item data are plain integers, so emptying the list is enough.
  ResetContent();
  FillItems();
}

void CCmbQtPriceType::FillItems() {
  const SystemTexts& texts = CLanguageMgr::Instance().System;
  // Each entry goes to the top: the last inserted is listed first.
  if (m_set == kSetQuote) {
    InsertItemData(0, ComboTextOr(texts.Bid1Price, "买一价"), 2);
    InsertItemData(0, ComboTextOr(texts.Ask1Price, "卖一价"), 3);
    // From the top the list reads 1, 3, 2, so the selection of index 0 below starts on price type
    // 1.
    InsertItemData(0, ComboTextOr(texts.LastPrice, "最新价"), 1);
  } else if (m_set == kSetLatest) {
    InsertItemData(0, ComboTextOr(texts.BidPrice, "最新买价"), 25);
    InsertItemData(0, ComboTextOr(texts.AskPrice, "最新卖价"), 24);
  } else {
    // The blank entry carries the value that GetCurPriceType also returns for no selection, so
    // callers treat both alike.
    InsertItemData(0, "", kPriceTypeNone);
  }
  SetCurSel(0);
}

int CCmbQtPriceType::GetCurPriceType() const {
  const int selected = GetCurSel();
  return selected < 0 ? kPriceTypeNone : int(GetItemData(selected));
}

BOOL CCmbQtPriceType::OnSelChange() {
  HWND parent = ::GetParent(m_hWnd);
  // Posted rather than sent, so the parent reacts after this notification has been handled; it can
  // read the new value with GetCurPriceType.
  if (::IsWindow(parent)) ::PostMessage(parent, kMsgPriceTypeChanged, reinterpret_cast<WPARAM>(this), 0);
  // FALSE lets the reflected notification go on to the parent's own handler.
  return FALSE;
}
