// A page's key table: the keys that change what a page shows (F5 between
// trend and K-line, F7 and F8 through the periods), the keys the page frame
// carries out (Insert, F12), and the request a key made shown by the page
// the key acts on (its frame's current page).
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "quotation/chart/ChartItems.h"
#include "quotation/controls/dialogs/QVSplitterWnd.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/TableHost.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/ViewCutPage.h"

using namespace cutpage;

namespace cutpagekeys {
constexpr int32_t KeyIndexKLineKind = 36, KeyKLineKind = 105, KeyRankingKind = 272;
constexpr uint32_t OpensTrendPageStyle = 0x100;
constexpr UINT OrderEntryCommand = 28912;
// The index displays F3 and F4 stand for: 上证领先指标 and 深证领先指标.
constexpr UINT ShanghaiLeadDisplay = 28467, ShenzhenLeadDisplay = 28476;
constexpr int32_t NoIndexKind = 1;
// The answer of a key that was carried out and wants nothing more.
constexpr int KeyDone = 1024;

bool Between(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The low byte of a half word replaced.
uint32_t WithLowByte(uint32_t half, uint32_t low) { return (half & 0xFF00u) | (low & 0xFFu); }

// The function key a shortcut number typed in the keyboard wizard stands
// for on the page: two or four digits of the value 1 to 8 are F1 to F8
// ("08" steps the K-line to its next period); 0 for any other text.
UINT ShortcutNumberKey(const char* text) {
  const size_t length = text ? strlen(text) : 0;
  if (length != 2 && length != 4) return 0;
  for (size_t k = 0; k < length; ++k)
    if (text[k] < '0' || text[k] > '9') return 0;
  const int number = atoi(text);
  return number >= 1 && number <= 8 ? static_cast<UINT>(VK_F1 + number - 1) : 0;
}

}  // namespace cutpagekeys

using namespace cutpagekeys;

namespace cutpage {
UINT TypedShortcutKey() { return ShortcutNumberKey(baseview::GetTypedInput().text); }

int NextKLinePeriod(int period) {
  if (Between(period, 1, 3) || Between(period, 6, 8)) return period + 1;
  if (period == 4) return 5;
  if (period == 9) return 1;
  return 6;
}

int PreviousKLinePeriod(int period) {
  if (period == 1) return 9;
  if (Between(period, 2, 6) || period == 8 || period == 9) return period - 1;
  return 6;
}
}  // namespace cutpage

CViewCutPage* CViewCutPage::KeyTargetPage() {
  CViewCutPage* target = CurrentPageOf(FindPageFrameWindow(this));
  return target ? target : this;
}

void CViewCutPage::CopyCurrentCode() {
  if (StockUserInfo* stock = GetCurrentStock()) displayRequest.code = stock->codeInfo;
}

int CViewCutPage::OnKeyToggleChart() {
  DisplayRequest& request = displayRequest;
  const uint32_t low = request.flags & 0xFFFF, high = request.flags >> 16;
  const int32_t kind = request.kind;
  if (kind == KeyRankingKind) {
    if (!(m_dwViewStyle & OpensTrendPageStyle)) return 0;
    OnOpenTrendPage();
    return -1;
  }
  if ((Between(kind, 16, 23) || Between(kind, 25, 32) || kind == 40)) {
    request.kind = KeyIndexKLineKind;
    request.flags = (high & 0xFF00u) << 16 | WithLowByte(low, 6);
    CopyCurrentCode();
    return 1;
  }
  if (kind == KeyIndexKLineKind) {
    CopyCurrentCode();
    request.kind = GetIndexId(&request.code);
    request.flags = (high & 0xFF00u) << 16 | (low & 0xFF00u);
    return 1;
  }
  if (kind == 80 || kind == KeyKLineKind || kind == cutpage::StarFieldKind || kind == cutpage::GannKind) {
    request.kind = cutpage::StockTrendKind;
    request.flags = ((high & 0xFF00u) << 16 | (low & 0xFF00u)) | TrendFlags;
    CopyCurrentCode();
    return 1;
  }
  if (kind == cutpage::StockTrendKind) {
    request.kind = KeyKLineKind;
    const uint32_t newHigh = (m_dwViewStyle & MultiChartStyles) ? 2 : (high & 0xFF00u);
    request.flags = newHigh << 16 | WithLowByte(low, 6);
    CopyCurrentCode();
    return 1;
  }
  return 0;  // 24, 33, 34, 35 and the other kinds stay
}

int CViewCutPage::OnKeyIndexLead(UINT key) {
  if (IsMultiChartPage()) {
    // a part of a page hands the key to the technical-analysis page, which
    // shows the index display itself
    CViewCutPage* analysis = CurrentPageOf(OpenSystemPageById(pages::TechnicalAnalysisPageId));
    if (!analysis) return 0;
    if (analysis != this) {
      analysis->SendMessage(WM_KEYDOWN, key, 0);
      return KeyDone;
    }
  }
  if (displayRequest.kind == NoIndexKind) return 0;
  OnIndexDisplay(key == VK_F3 ? ShanghaiLeadDisplay : ShenzhenLeadDisplay);
  return KeyDone;
}

bool CViewCutPage::PassShortcutToGrid(UINT key) {
  // a cell of a grid of charts: its splitter hands the key to the page of
  // the grid, which gives it to every cell
  auto* bars = dynamic_cast<CQVSplitterWnd*>(GetParent());
  if (!bars || !(IsMultiChartPage() || IsPartView() ||
                 TestMultiMode(cutpage::ModeBySetting | cutpage::ModeTwoByFour | cutpage::ModeWithPanel)))
    return false;
  ParentKeyRecord record = KeyDownRecord(key);
  return bars->SendMessage(RegisteredMessage(MessageId::ParentMsg), reinterpret_cast<WPARAM>(GetSafeHwnd()),
                           reinterpret_cast<LPARAM>(&record)) != 0;
}

int CViewCutPage::OnKeyStepPeriod(bool next, UINT first, UINT second) {
  DisplayRequest& request = displayRequest;
  const uint32_t low = request.flags & 0xFFFF, high = request.flags >> 16;
  int period = 0;
  // a period handed over whole: F7's two arguments equal, F8's first the
  // number of the parent message (the frame's period commands, which a
  // trend takes as a K-line of that period too)
  if (!next && second != 0 && first == second) period = static_cast<int>(second);
  else if (next && second != 0 && first == (RegisteredMessage(MessageId::ParentMsg) & 0xFFFF))
    period = static_cast<int>(second);
  if (period > 10) period = 0;
  if (next && period == 0 && request.kind == cutpage::StockTrendKind) return OnKeyToggleChart();
  if (period < 1) {
    // F7 on a trend: the first period, the high byte of the request's low
    // half kept
    if (request.kind == cutpage::StockTrendKind) period = static_cast<int>((low & 0xFF00u) | 1u);
    else
      period = next ? NextKLinePeriod(static_cast<int>(low & 0xFF)) : PreviousKLinePeriod(static_cast<int>(low & 0xFF));
  }
  StockUserInfo* stock = GetCurrentStock();
  if (next && !stock) return 0;
  const uint32_t periodStyle = (m_dwViewStyle & MultiChartStyles) ? 1 : WithLowByte(high, 3);
  request.kind = KeyKLineKind;
  request.flags = periodStyle << 16 | static_cast<uint32_t>(period);
  if (stock) request.code = stock->codeInfo;
  return 1;
}

int CViewCutPage::RunKeyTable(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    case VK_INSERT:
    case VK_F12:
      if (CWnd* frame = FindPageFrameWindow(this))
        frame->SendMessage(WM_COMMAND, key == VK_INSERT ? pagemenu::SelfBlockCommand : OrderEntryCommand);
      return KeyDone;
    case VK_F3:
    case VK_F4:
      return OnKeyIndexLead(key);
    case VK_F5:
      return OnKeyToggleChart();
    case VK_ADD:
    case VK_SUBTRACT:
    case VK_OEM_PLUS:
    case VK_OEM_MINUS: {
      // '+' and '-' turn the tabs of the frame's right panel, where it shows
      CPageFrameState* state = GetFrameState();
      CViewCutPage* right = state ? state->RightPanelPage() : nullptr;
      if (!right || right == this || !right->IsWindowVisible()) return 0;
      right->SendMessage(WM_KEYDOWN, key, 0);
      return KeyDone;
    }
    case VK_F6:
      // the user's own block, listed on the page
      GetTableHost().ShowUserBlock(this);
      return KeyDone;
    case VK_F7:
      return OnKeyStepPeriod(false, repeat, flags);
    case VK_F8:
      return OnKeyStepPeriod(true, repeat, flags);
    default:
      return 0;
  }
}

void CViewCutPage::ShowKeyRequest(CViewCutPage* target) {
  if (!target || !::IsWindow(target->GetSafeHwnd()) || target->IsRightHandView()) return;
  const std::vector<StockUserInfo*> paging = target->pagingList;
  DisplayRequest request = displayRequest;
  target->displayRequest = request;
  target->ShowRequest(&request, true, true, 0, false);
  target->LayoutPanes(CRect());
  // the pane shown asks the server for its instrument in the new display
  if (!(m_dwViewStyle & MultiChartStyles)) target->AskPaneData();
  target->Invalidate(FALSE);
  if (!paging.empty()) SetPagingList(&displayRequest, &paging, -1);
}

namespace {
// The page of `window` is still the object it was: its window lives and
// belongs to it (a key that closed the page leaves neither, and the object
// must then not be read at all).
bool StillThisPageOf(HWND window, const CWnd* page) {
  return window && ::IsWindow(window) && CWnd::FromHandlePermanent(window) == page;
}
}  // namespace

BOOL CViewCutPage::HandleKeyDown(UINT key, UINT repeat, UINT flags) {
  auto StillThisPage = [this](HWND window) { return StillThisPageOf(window, this); };
  // a panning pane keeps every key (its Escape ends the pan)
  const bool panning = activePane && (activePane->GetStyle() & PanPaneStyle);
  // Enter over a shortcut number of the keyboard wizard is that number's
  // function key (the typed text goes with it); F5 and F8 of a cell of a
  // grid of charts are the grid's. Ctrl+Enter is left to the pane (the
  // typed text stays).
  if (key == VK_RETURN && !panning && !IsRightHandView() && !IsReportPage() && ::GetKeyState(VK_CONTROL) >= 0)
    if (const UINT shortcut = ShortcutNumberKey(baseview::GetTypedInput().text)) {
      baseview::GetTypedInput().Clear();
      if ((shortcut == VK_F5 || shortcut == VK_F8) && PassShortcutToGrid(shortcut)) return TRUE;
      return HandleKeyDown(shortcut, 0, 0);
    }
  // a report page's table sees its keys first (its window procedure)
  if (!panning && !IsRightHandView() && !IsReportPage()) {
    CViewCutPage* target = KeyTargetPage();
    const DisplayRequest own = displayRequest;
    const HWND window = GetSafeHwnd();
    const int answer = RunKeyTable(key, repeat, flags);
    if (answer == KeyDone || answer == -1) return TRUE;
    if (answer != 0) {
      ShowKeyRequest(target);
      // a page that only passed the key on keeps showing what it showed
      // (unless the key closed it: then nothing of it is read again)
      if (target != this && StillThisPage(window)) displayRequest = own;
      return TRUE;
    }
  }
  // F1 and F2: what a pane does not take of them shows the trade detail
  // and the price table of the page's instrument on the detail page
  if ((key == VK_F1 || key == VK_F2) && !panning && !IsRightHandView() && !IsReportPage()) {
    if (DispatchKeyToObjects(key, repeat, flags)) return FALSE;
    GetTableHost().PassPageKey(KeyTargetPage(), key, nullptr);
    return TRUE;
  }
  if ((key == VK_PRIOR || key == VK_NEXT) && !panning) {
    // a pane that pages to another instrument: the caption (and the page's
    // window tab) names the instrument the page shows now
    const StockUserInfo* before = GetCurrentStock();
    const CodeInfo was = before ? before->codeInfo : CodeInfo{};
    const HWND window = GetSafeHwnd();
    const BOOL handled = CQVBaseView::HandleKeyDown(key, repeat, flags);
    // the key may have closed the page: read nothing of it then
    const StockUserInfo* after = StillThisPage(window) ? GetCurrentStock() : nullptr;
    if (after && memcmp(&after->codeInfo, &was, sizeof was) != 0) UpdateMainTitle();
    return handled;
  }
  if (key != VK_ESCAPE || panning) return CQVBaseView::HandleKeyDown(key, repeat, flags);
  if (DispatchKeyToObjects(key, repeat, flags)) return FALSE;
  if (OnKeyFallback(1)) return TRUE;
  // nothing of the page took it: the next page frame comes to the front
  if (!IsRightHandView() && !IsReportPage() && TurnToNextPageFrame()) return TRUE;
  return PassKeyToPage(key);
}

bool CViewCutPage::TurnToNextPageFrame() {
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!main || !::IsWindow(main->m_hWndMDIClient)) return false;
  CMDIChildWnd* before = main->MDIGetActive();
  if (!before || FindPageFrameWindow(this) != before) return false;
  main->MDINext();
  CMDIChildWnd* after = main->MDIGetActive();
  if (!after || after == before) return false;
  // the page in front now lays its panes out again
  if (auto* page = dynamic_cast<CViewCutPage*>(after->GetActiveView())) page->LayoutPanes(CRect());
  return true;
}
