/*
 * Lists instruments in a combo box and keeps the key of the chosen one in m_current. That key does
 * double duty: its market kind decides what ReloadItems and CollectCandidates query, and a
 * selection writes a new market kind back into it. SetOptions and SetFilterFlags only store
 * values, so a reload has to follow before the list shows them. A reload that finds instruments
 * ends in OnSelectionChanged, which reads the selected entry back into m_current and posts the
 * change to the owners. The window handle joins the settings notification group when it is
 * subclassed and leaves it after destruction.
 */
#include "client/controls/InstCodeCombo.h"

#include <algorithm>

#include "client/business/InstMgr.h"
#include "client/controls/Selectors.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/MsgNotifyMgr.h"

namespace {

// The height the dropped list adds below a subclassed combo.
constexpr int kDroppedListHeight = 100;
// The shared font of the code combos.
constexpr const char* kCodeFontKey = "PriceTable";

// Posts rather than sends, so the owner handles the message only after the current handler has
// returned to the message loop. A null pointer or a window that is already gone is skipped.
void PostIfWindow(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && ::IsWindow(window->GetSafeHwnd()))
    ::PostMessage(window->GetSafeHwnd(), message, wParam, lParam);
}

}  // namespace

BEGIN_MESSAGE_MAP(CCmbProcode, CAutoComplete)
ON_CONTROL_REFLECT_EX(CBN_SELCHANGE, OnSelChangeReflect)
ON_CONTROL_REFLECT_EX(CBN_EDITCHANGE, OnEditChangeReflect)
ON_MESSAGE(kMsgInstMarketChanged, OnMarketChanged)
ON_MESSAGE(kMsgInstSelectionSettings, OnSelectionSettings)
ON_WM_SIZE()
END_MESSAGE_MAP()

void CCmbProcode::SetOptions(int marketKind, int kindFilter, bool addEmpty, int sourceMode, CWnd* secondNotify,
                             CWnd* notify, bool selectFirst, const std::string& filter) {
  // The market kind goes straight into the current key, while the key's id keeps its old value
  // until a selection replaces it.
  m_current.marketKind = marketKind;
  m_kindFilter = kindFilter;
  m_addEmpty = addEmpty;
  m_sourceMode = sourceMode;
  m_secondNotify = secondNotify;
  m_notify = notify;
  m_selectFirst = selectFirst;
  m_filter = filter;
}

void CCmbProcode::SetFilterFlags(bool selectFirst, CWnd* notify, int kindFilter) {
  m_selectFirst = selectFirst;
  m_notify = notify;
  m_kindFilter = kindFilter;
}

void CCmbProcode::SetFilterValues(int marketKind, int kindFilter) {
  m_current.marketKind = marketKind;
  m_kindFilter = kindFilter;
  // Passing false means the old key is not looked up again: the first entry is selected if
  // m_selectFirst is set, otherwise none.
  ReloadItems(false);
}

// A source mode other than the two known ones adds nothing. The id filter text is not applied
// here; ReloadItems does that afterwards on the collected keys.
void CCmbProcode::QueryMarket(std::vector<InstKey>& out, int marketKind) const {
  if (m_sourceMode != kSourceList && m_sourceMode != kSourceListAndTable) return;
  CInstListMgr::Instance().GetInstList(out, marketKind, m_kindFilter);
  if (m_sourceMode == kSourceListAndTable) CInstMgr::Instance().FillInstList(out, marketKind, m_kindFilter);
}

// Rebuilds the list from the current market kind and filters. With reselect the former key is
// searched for by id and market kind, and m_selectFirst is the fallback when it is not found.
void CCmbProcode::ReloadItems(bool reselect) {
  const InstKey saved = m_current;
  ResetContent();
  int position = 0;
  // The empty entry carries market kind 0, so choosing it also sets the current market kind to 0.
  // With m_marketKinds filled, the next reload then queries all those kinds again.
  if (m_addEmpty) InsertItemData(position++, "", 0);

  std::vector<InstKey> instruments;
  if (!m_marketKinds.empty()) {
    // A current market kind other than 0 narrows the list to that one market; 0 walks through the
    // whole set. With kinds 1 and 2 set, a current kind of 2 queries only 2.
    if (m_current.marketKind != 0) QueryMarket(instruments, m_current.marketKind);
    else
      for (int market : m_marketKinds) QueryMarket(instruments, market);
    RemoveDuplicates(instruments);
  } else if (m_sourceMode == kSourceList) {
    CInstListMgr::Instance().GetInstList(instruments, m_current.marketKind, m_kindFilter);
  } else if (m_sourceMode == kSourceListAndTable) {
    CInstListMgr::Instance().GetInstList(instruments, m_current.marketKind, m_kindFilter);
    CInstMgr::Instance().GetInstIds(instruments, m_current.marketKind, m_kindFilter, m_filter);
    // The customer's list and the instrument table can both hold the same instrument, which must
    // appear once.
    RemoveDuplicates(instruments);
  }
  // The filter text holds for the customer's list as for the table: a
  // window of one metal offers none of the other's.
  if (!m_filter.empty())
    instruments.erase(std::remove_if(instruments.begin(), instruments.end(),
                                     [&](const InstKey& key) { return !ContainsNoCase(key.instId, m_filter); }),
                      instruments.end());
  // Without instruments the function ends before the selection step: m_current keeps its key and
  // the owners get no message, even if the empty entry was inserted.
  if (instruments.empty()) return;

  bool found = false;
  for (const InstKey& key : instruments) {
    const int index = InsertItemData(position++, key.instId.c_str(), key.marketKind);
    if (reselect && key == saved) {
      SetCurSel(index);
      found = true;
    }
  }
  // With m_addEmpty set, index 0 is the empty entry, so this fallback selects no instrument rather
  // than the first one.
  if (m_selectFirst && !found && GetCount() > 0) SetCurSel(0);
  // SetCurSel raises no CBN_SELCHANGE, so the key and the owners have to be updated by a direct
  // call. It does nothing when no entry was selected.
  OnSelectionChanged();
}

void CCmbProcode::CollectCandidates(std::vector<ComboCandidate>& candidates, const std::string& typed) {
  std::vector<InstKey> found;
  if (!m_marketKinds.empty()) {
    if (m_current.marketKind != 0) QueryMarket(found, m_current.marketKind);
    else
      for (int market : m_marketKinds) CAppContext::Instance().FindInstCandidates(found, market, m_kindFilter, typed);
    RemoveDuplicates(found);
  } else {
    CAppContext::Instance().FindInstCandidates(found, m_current.marketKind, m_kindFilter, typed);
  }
  // The market kind travels with the id, because an id alone does not tell which market's
  // instrument is meant.
  for (const InstKey& key : found) candidates.emplace_back(key.instId, key.marketKind);
}

void CCmbProcode::SelectInst(const InstKey& key) {
  if (key.instId.empty()) return;
  // The key is stored before the search, so it stays current even when the list has no entry for
  // it. An empty id returns earlier and changes nothing. This function posts no message 3025
  // itself.
  m_current = key;
  for (int i = 0; i < GetCount(); ++i) {
    CString text;
    GetLBText(i, text);
    if (key.instId == text.GetString() && int(GetItemData(i)) == key.marketKind) {
      SetCurSel(i);
      return;
    }
  }
  SetWindowText(key.instId.c_str());
}

void CCmbProcode::OnSelectionChanged() {
  const int selected = GetCurSel();
  if (selected < 0) return;
  CString text;
  GetLBText(selected, text);
  m_current = InstKey(text.GetString(), int(GetItemData(selected)));
  // An instrument missing from the table is reported as kind 7, the same value that
  // OnEditChangeReflect posts for typed text.
  const int kind = CInstMgr::Instance().FindInst(m_current) ? CInstMgr::Instance().GetInstKind(m_current) : 7;
  PostIfWindow(m_notify, kMsgInstrumentKindChanged, WPARAM(m_current.marketKind), LPARAM(kind));
  // The combo's own address is posted and read later, so the combo must still exist when the owner
  // handles the message.
  PostIfWindow(m_secondNotify, kMsgInstrumentKindChanged, reinterpret_cast<WPARAM>(this), 0);
}

BOOL CCmbProcode::OnSelChangeReflect() {
  OnSelectionChanged();
  // FALSE lets the reflected notification go on to the parent, whose own CBN_SELCHANGE handler
  // still runs.
  return FALSE;
}

BOOL CCmbProcode::OnEditChangeReflect() {
  // Typing leaves no instrument: an owner's trade types go back to all.
  PostIfWindow(m_notify, kMsgInstrumentKindChanged, 0, 7);
  return FALSE;
}

LRESULT CCmbProcode::OnMarketChanged(WPARAM wParam, LPARAM) {
  m_current.marketKind = int(wParam);
  ReloadItems(false);
  return 1;
}

LRESULT CCmbProcode::OnSelectionSettings(WPARAM, LPARAM) {
  // The copy is needed because the reload may select the first entry and overwrite m_current.
  // SelectInst then puts the former key back; if its id was empty, the selection made by the
  // reload stands.
  const InstKey saved = m_current;
  ReloadItems(false);
  SelectInst(saved);
  return 0;
}

BOOL CCmbProcode::PreTranslateMessage(MSG* msg) {
  // The wheel over a closed list scrolls the parent, not the instrument.
  if (msg->message == WM_MOUSEWHEEL && !GetDroppedState()) {
    SendMessage(WM_KILLFOCUS, msg->wParam, msg->lParam);
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_MOUSEWHEEL, msg->wParam, msg->lParam);
    // TRUE ends the handling here. If the message were dispatched, the closed combo would step to
    // another entry and change the instrument.
    return TRUE;
  }
  return CAutoComplete::PreTranslateMessage(msg);
}

void CCmbProcode::OnSize(UINT type, int cx, int cy) {
  CAutoComplete::OnSize(type, cx, cy);
  // A combo box selects its edit text when it is resized; a start position of -1 removes that
  // selection.
  SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
}

void CCmbProcode::PreSubclassWindow() {
  CRect bounds;
  GetWindowRect(&bounds);
  // GetWindowRect gives screen coordinates, while SetWindowPos takes a child's position in the
  // parent's client coordinates.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&bounds);
  SetWindowPos(nullptr, bounds.left, bounds.top, bounds.Width(), bounds.Height() + kDroppedListHeight, 0);
  CMsgNotifyMgr::Instance().Register(kGroupInstSelection, m_hWnd);
  m_registered = m_hWnd;
  CAutoComplete::PreSubclassWindow();
}

void CCmbProcode::PostNcDestroy() {
  if (m_registered) CMsgNotifyMgr::Instance().Unregister(kGroupInstSelection, m_registered);
  m_registered = nullptr;
  CAutoComplete::PostNcDestroy();
}

void CFontCmbProcode::PreSubclassWindow() {
  // The font is set before the base class measures the window, since a combo box adapts its height
  // to its font. Without a font under the key the combo keeps the one it has.
  if (CFontObj* font = CFontMgr::Instance().GetFont(kCodeFontKey))
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
  CCmbProcode::PreSubclassWindow();
}
