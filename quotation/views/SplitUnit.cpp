// The analysis unit of a split page: its number, its prompt and title,
// its menu and the unit commands (locks, link settings, content).
#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/views/InsertContent.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageLists.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/TabManagerView.h"

const char* const splitunit::Prompt = "请用鼠标右键选择分析单元！";
const char* const splitunit::TitleFormat = "分析单元：%i";

namespace {

bool LiveWindow(const CWnd* window) { return window && ::IsWindow(window->GetSafeHwnd()); }

// The colour of a colour-scheme item, or `fallback` without the item.
COLORREF SchemeColour(int item, COLORREF fallback) {
  ColorProperty* property = GetPublicData() ? GetPublicData()->GetColorItem(item) : nullptr;
  return property ? property->GetColor() : fallback;
}

// While one lives, the requests of the trend and K-line panes leave at
// once instead of waiting in the frame's batch.
class SendingAtOnce {
 public:
  SendingAtOnce() : trend_(GetTrendHost().postRequests), kline_(GetKLineHost().postRequests) {
    GetTrendHost().postRequests = AtOnce(trend_);
    GetKLineHost().postRequests = AtOnce(kline_);
  }
  ~SendingAtOnce() {
    GetTrendHost().postRequests = trend_;
    GetKLineHost().postRequests = kline_;
  }

 private:
  using Sender = std::function<void(int, RequestList&, LengthList&, const StockList&, uint32_t)>;
  static Sender AtOnce(const Sender& sender) {
    return [sender](int serial, RequestList& requests, LengthList& lengths, const StockList& stocks, uint32_t flags) {
      if (sender) sender(serial, requests, lengths, stocks, flags | BatchFlag::SendNow);
      else PostRequestPackets(serial, requests, lengths, stocks, flags | BatchFlag::SendNow);
    };
  }
  Sender trend_, kline_;
};

}  // namespace

int CQVSplitViewBase::NextUnitNumber() {
  int number = unitNumber_;
  if (CPageFrameState* frame = GetFrameState())
    for (CViewCutPage* page : frame->pages) {
      if (page == this || !LiveWindow(page)) continue;
      if (page->GetPageId() >= number) number = page->GetPageId();
    }
  return number + 1;
}

CString CQVSplitViewBase::UnitTitle() {
  CViewCutPage* hosted = GetActivePage();
  if (!hosted || hosted == this) return CString();
  if (m_dwViewStyle & splitunit::NumberTitle) {
    CString title;
    title.Format(splitunit::TitleFormat, unitNumber_);
    return title;
  }
  return hosted->PageTitleText();
}

void CQVSplitViewBase::OnDrawContent(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CViewCutPage* hosted = GetActivePage();
  if (!hosted || hosted == this) {
    dc->SetTextColor(SchemeColour(pagelists::TitleTextItem, RGB(192, 192, 192)));
    dc->SetBkMode(TRANSPARENT);
    CString prompt = splitunit::Prompt;
    dc->DrawText(prompt, prompt.GetLength(), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  if (!(m_dwViewStyle & splitunit::NumberTitle)) return;
  // the numbered title strip: tooltip colours on the unit being linked
  const bool linking = (m_dwViewStyle & splitunit::LinkingUnit) != 0;
  CRect strip(client.left, client.top, client.right, splitunit::TitleStripBottom);
  dc->FillSolidRect(
      &strip, linking ? ::GetSysColor(COLOR_INFOBK) : SchemeColour(pagelists::TitleBackgroundItem, RGB(0, 0, 128)));
  dc->SetTextColor(linking ? ::GetSysColor(COLOR_INFOTEXT)
                           : SchemeColour(pagelists::TitleTextItem, RGB(255, 255, 255)));
  dc->SetBkMode(TRANSPARENT);
  const CString title = UnitTitle();
  dc->DrawText(title, title.GetLength(), &strip, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void CQVSplitViewBase::ShowUnitMenu() {
  BuildInsertContentMenu();
  CMenu* menu = GetUnitMenu();
  if (menu) TrackViewMenu(menu, this);
}

bool CQVSplitViewBase::OnUnitCommand(UINT id) {
  using namespace splitunit;
  if (IsSplit() || !HasNoPane()) return false;
  CViewCutPage* hosted = GetActivePage();
  const bool hosting = hosted && hosted != this;
  switch (id) {
    case ClosePageCommand:
      m_dwViewStyle &= ~(WidthLocked | HeightLocked);
      TellSplitterLock(true);
      TellSplitterLock(false);
      CloseActiveTab();
      Invalidate(FALSE);
      return true;
    case LinkSettingsCommand: {
      // every unit shows its number while the links are chosen
      std::vector<CViewCutPage*> pages;
      if (CPageFrameState* frame = GetFrameState()) pages = frame->pages;
      if (std::find(pages.begin(), pages.end(), this) == pages.end()) pages.push_back(this);
      for (CViewCutPage* page : pages)
        if (LiveWindow(page)) {
          page->m_dwViewStyle |= NumberTitle | LinkSettings;
          page->Invalidate(FALSE);
        }
      m_dwViewStyle |= LinkingUnit;
      if (qshell::GetMarketPageServices().runToolDialog)
        qshell::GetMarketPageServices().runToolDialog("CDlgTableSetting", this, LinkDialogTemplate);
      m_dwViewStyle &= ~LinkingUnit;
      for (CViewCutPage* page : pages)
        if (LiveWindow(page)) {
          page->m_dwViewStyle &= ~(NumberTitle | LinkSettings);
          page->Invalidate(FALSE);
        }
      return true;
    }
    case LockUnitCommand:
      m_dwViewStyle ^= UnitLocked;
      Invalidate(FALSE);
      return true;
    case LockWidthCommand:
      m_dwViewStyle ^= WidthLocked;
      TellSplitterLock(true);
      return true;
    case LockHeightCommand:
      m_dwViewStyle ^= HeightLocked;
      TellSplitterLock(false);
      return true;
    default:
      break;
  }
  if (static_cast<int32_t>(id) < insertcontent::FirstItemId || static_cast<int32_t>(id) > insertcontent::LastItemId)
    return false;
  BuildInsertContentMenu();
  const InsertContentItem* item = FindInsertContent(static_cast<int32_t>(id));
  if (!item || item->viewClass.IsEmpty()) return true;
  CRuntimeClass* viewClass = GetViewClass(item->viewClass);
  if (!viewClass) return true;
  // a new content replaces the shown one; with Ctrl it becomes another tab
  if (hosting && !(::GetKeyState(VK_CONTROL) & 0x8000)) CloseActiveTab();
  CViewCutPage* page = CreateTabPage(viewClass, item->text, true, -1);
  if (!page) return true;
  // the page and the unit keep the item it was made of (the page file
  // names it so); the page's page id is the unit's number, which stays
  page->m_nPageId = m_nPageId = item->id;
  page->m_dwViewStyle |= 2;
  DisplayRequest request = item->request;
  // a table of a market keeps its own instrument; other contents show the
  // unit's current one, in a unit that showed none yet the program's (the
  // one last chosen, else the one of the page the user saw last), as the
  // template's code is only a placeholder
  if (request.kind != 130 && request.kind != 17)
    if (StockUserInfo* stock = ProgramInstrument()) request.code = stock->codeInfo;
  page->displayRequest = request;
  // the new page serves the unit's frame, which makes its panes and sends
  // their requests
  if (!page->frame) page->frame = frame ? frame : dynamic_cast<CQVBaseMainFrame*>(page->GetParentFrame());
  page->ShowRequest(&request, true, true, 0, false);
  // its panes ask the server at once rather than wait for pushes: their
  // requests leave now, not after the batch delay, so that the pushes
  // that come first do not draw the chart alone
  if (page->activePane) {
    SendingAtOnce now;
    page->AskPaneData();
  }
  UpdateTabBar(tabs::StripVisible);
  if (CPageFrameState* frame = GetFrameState()) RebuildPaneArray(this, &frame->pages);
  return true;
}

bool CQVSplitViewBase::TellSplitterLock(bool width) {
  auto* holder = dynamic_cast<ST_SplitterWnd*>(GetParent());
  if (!holder) return false;
  int size = 0;
  return holder->SetPaneFixedSize(this, size, m_dwViewStyle & (splitunit::WidthLocked | splitunit::HeightLocked),
                                  width ? TRUE : FALSE) != FALSE;
}

void CQVSplitViewBase::TellSplitterLocks() {
  const bool width = IsWidthLocked(), height = IsHeightLocked();
  if (!width && !height) return;
  auto* holder = dynamic_cast<ST_SplitterWnd*>(GetParent());
  if (!holder || !::IsWindow(holder->GetSafeHwnd())) return;
  // the splitter lays its panes out by the stored sizes first, which keep
  // a locked pane's minimum: the lock takes that size, not one the page's
  // present size would give it by proportion
  holder->RelayoutPanes();
  if (width) TellSplitterLock(true);
  if (height) TellSplitterLock(false);
}

BOOL CQVSplitViewBase::SetPaneFixedSize(CWnd*, int& size, DWORD flags, BOOL width) {
  auto* holder = dynamic_cast<ST_SplitterWnd*>(GetParent());
  return holder ? holder->SetPaneFixedSize(this, size, flags, width) : FALSE;
}

void CQVSplitViewBase::ResetSize() {
  if (auto* own = dynamic_cast<ST_SplitterWnd*>(m_pSplitter.get()); own && ::IsWindow(own->GetSafeHwnd()))
    own->ResetPaneSizes();
}

StockUserInfo* CQVSplitViewBase::ProgramInstrument() {
  if (StockUserInfo* stock = GetCurrentStock()) return stock;
  if (StockUserInfo* stock = FindStockInfo(nullptr, false)) return stock;
  // the page frames from the one in front down
  CWnd* own = FindPageFrameWindow(this);
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  HWND child = main && main->m_hWndMDIClient ? ::GetWindow(main->m_hWndMDIClient, GW_CHILD) : nullptr;
  for (; child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    CWnd* frame = CWnd::FromHandlePermanent(child);
    if (!frame || frame == own) continue;
    CQVView* page = qshell::FindFramePageView(frame);
    if (StockUserInfo* stock = page && ::IsWindow(page->GetSafeHwnd()) ? page->GetCurrentStock() : nullptr)
      return stock;
  }
  // no page shows one yet: the first instrument the server listed (the
  // blocks and the former names are no instruments to show)
  constexpr uint16_t BlockMarket = 0x1400, FormerNamesMarket = 0xF000;
  for (CQVBourseInfo* market : AllBourseInfo()) {
    const uint16_t key = market ? static_cast<uint16_t>(market->marketType) : BlockMarket;
    if (key == BlockMarket || key == FormerNamesMarket || market->GetStockCount() <= 0) continue;
    if (StockUserInfo* stock = market->GetStock(0)) return stock;
  }
  return nullptr;
}

LRESULT CQVSplitViewBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CQVTabManagerView::WindowProc(message, wParam, lParam);
      if (result == -1) return -1;
      unitNumber_ = NextUnitNumber();
      return result;
    }
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: {
      CViewCutPage* hosted = GetActivePage();
      if (hosted && hosted != this) break;
      ShowUnitMenu();
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && !lParam) {
        if (OnUnitCommand(LOWORD(wParam))) return 0;
        // the splitter's commands (insert, delete, zoom a cell) and the
        // others of the menu are the frame's
        if (CWnd* frame = FindPageFrameWindow(this)) {
          if (frame != this) return frame->SendMessage(WM_COMMAND, wParam, lParam);
        }
      }
      break;
    default:
      break;
  }
  return CQVTabManagerView::WindowProc(message, wParam, lParam);
}
