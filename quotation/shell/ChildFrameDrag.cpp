// "Compile Drag Data" in the page frames: the first stage decides whether
// a drag belongs to the current page or opens another one, the second hands
// it to the frame's active page view.
#include <afxext.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "formulary/engine/LineRecords.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/config/Favorites.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableHost.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FramePanes.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/ObjectDialogs.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/ShellGlobals.h"
#include "quotation/shell/TradeArea.h"
#include "quotation/shell/WizardChoices.h"
#include "quotation/shell/WizardInput.h"

namespace qshell {
namespace {

bool DragKeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// A wizard choice the page handed back (of another market): the
// instrument's own chart page opens and its page view takes it. 1 when a
// page took it.
LRESULT OpenChoiceElsewhere(StockUserInfo* stock) {
  CWnd* frame = CQVGridTable::OpenContractChart(stock, nullptr, nullptr, 0);
  if (!frame) return 0;
  TableHost& host = GetTableHost();
  if (CWnd* view = host.GetActivePageView(frame)) {
    const CArray<StockUserInfo*, StockUserInfo*> none;
    host.ShowStock(view, stock, none, 1);
  }
  return 1;
}

bool IsClassNamed(const CRuntimeClass* c, const char* name) {
  for (; c; c = c->m_pBaseClass)
    if (c->m_lpszClassName && strcmp(c->m_lpszClassName, name) == 0) return true;
  return false;
}

// A name that is a positive number ("15", not "", "0" or "AU").
bool IsPositiveNumber(const char* text) {
  if (!text || !*text) return false;
  char* end = nullptr;
  const long value = strtol(text, &end, 10);
  return end && *end == 0 && value > 0;
}

StockUserInfo* ViewStock(CWnd* window) {
  auto* view = dynamic_cast<CQVView*>(window);
  return view ? view->GetCurrentStock() : nullptr;
}

// A shortcut number of the keyboard wizard ("61", "71"): its fixed display
// on the report or information page it belongs to; false when the number
// has none of those (the frame's own handling goes on).
bool ShowShortcutDisplay(CQVChildFrame* frame, const char* text, short currentCodeType) {
  const int page = DragCodeToPage(text, DragAction::ShowCode, currentCodeType);
  constexpr int InformationPage = 28691;
  DisplayRequest request;
  if ((page != ReportPage && page != InformationPage) || !ShortcutToDisplayRequest(request, atoi(text))) return false;
  const DocumentServices& documents = InstalledDocumentServices();
  CQVChildFrame* shown = documents.openSystemPage ? documents.openSystemPage(page, true, 0) : nullptr;
  CQVView* view = FindFramePageView(shown ? shown : frame);
  if (!view) return false;
  view->ShowRequest(&request, true, false, 1, false);
  return true;
}

}  // namespace

DropView DescribeDropView(CWnd* window) {
  DropView view;
  if (!window || !window->GetSafeHwnd()) return view;
  const CRuntimeClass* c = window->GetRuntimeClass();
  if (IsClassNamed(c, "CViewMenuPage")) view.kind = DropView::MenuPage;
  else if (!IsClassNamed(c, "CViewCutPage")) view.kind = DropView::Other;
  else if (IsClassNamed(c, "CQVTabManagerView")) view.kind = DropView::TabManager;
  else if (IsClassNamed(c, "CQVGraphicFinanceView")) view.kind = DropView::FinanceGraphic;
  else if (IsClassNamed(c, "CViewDetail")) view.kind = DropView::Detail;
  else if (IsClassNamed(c, "CViewReport")) view.kind = DropView::Report;
  else view.kind = DropView::CutPage;
  if (StockUserInfo* stock = ViewStock(window)) {
    view.hasCode = true;
    view.code = stock->codeInfo;
  }
  const PageViewServices& services = InstalledPageViews();
  view.inSplit = services.inSplitPage && services.inSplitPage(window);
  return view;
}

LRESULT SendShowCode(CWnd* frame, const CodeInfo& code) {
  if (!frame || !::IsWindow(frame->GetSafeHwnd())) return 0;
  CompileDragData record;
  SetDragRecordCode(record, code);
  return frame->SendMessage(RegisteredMessage(MessageId::CompileDragData), DragAction::ShowCode,
                            reinterpret_cast<LPARAM>(&record));
}

}  // namespace qshell

using namespace qshell;

StockUserInfo* CQVChildFrame::PageViewStock() { return ViewStock(FindFramePageView(this)); }

LRESULT CQVChildFrame::OnCompileDragData(WPARAM wAction, LPARAM lParam) {
  const int action = int(wAction);
  auto* record = reinterpret_cast<CompileDragData*>(lParam);
  const bool ctrl = DragKeyHeld(VK_CONTROL);
  // an instrument for another page opens it there (Ctrl keeps it here);
  // only this action's lParam is read as a drag record here, the formula
  // actions carry a formula
  if (!ctrl && record && action == DragAction::ShowCode) {
    const CodeInfo code = DragRecordCode(*record);
    if (DropStockOnOtherPage(action, &code, record->m_szName[0] != 0) > 0) return 0;
  }
  // the frame's active page view
  CQVView* active = FindFramePageView(this);
  StockUserInfo* current = PageViewStock();
  const int check = CheckDragCommand(action, record, DescribeDropView(active), current ? current->codeInfo.type : 0);
  if (check == LineStudyBar) {
    SendMessage(WM_COMMAND, LineStudyBar);
    return 0;
  }
  if (check == 0) return OnDragDataToView(wAction, lParam);
  switch (action) {
    case DragAction::ShowCode: {
      if (!record) return 0;
      const CodeInfo code = DragRecordCode(*record);
      const WizardChoiceKept kept(*record);
      if (IsPositiveNumber(record->m_szName) && !ctrl &&
          ShowShortcutDisplay(this, record->m_szName, current ? current->codeInfo.type : 0))
        return 1;
      if (IsPositiveNumber(record->m_szName) || ctrl) break;
      StockUserInfo* stock = FindStockInfo(&code, false);
      auto* opened =
          stock ? dynamic_cast<CQVChildFrame*>(CQVGridTable::OpenContractChart(stock, nullptr, nullptr, 0)) : nullptr;
      if (opened && opened != this) return opened->OnDragDataToView(wAction, lParam);
      if (!opened && GetMarketBourse(code.type) == Bourse::Blocks) return 0;
      break;
    }
    case DragAction::Formula:
    case DragAction::FormulaOther:
      // a page of the chart kinds 3 to 5 (its display's kind: the K-line
      // display gives 4) takes a formula itself; its view mode says nothing
      // of that
      if (active && (active->IsPageType(3) || active->IsPageType(4) || active->IsPageType(5))) {
        active->SendMessage(RegisteredMessage(MessageId::CompileDragData), wAction, lParam);
        return 0;
      }
      break;
    case DragAction::OpenFile:
      // a link's target by its kind: pages and texts through the safe
      // opener, the trading window by starting the client
      if (!record) return 0;
      if (record->m_nType >= 1 && record->m_nType <= 3) OpenLink(record->m_szName);
      else if (record->m_nType == 4) StartTradingClientFor(this);
      return 0;
    case DragAction::OpenPage:
      if (record && record->m_szName[0]) OpenPageByName(record->m_szName, true);
      return 0;
    case DragAction::DisplayItem: {
      // a display item to the page view's display: a report or a
      // multi-contract display request
      const int command = record ? DragItemToCommand(&record->m_item) : -1;
      if (command == -1 || !active) return 0;
      if (command == MultiChartPage) {
        WriteRunLog("the multi-contract display is not part of this program");
        return 0;
      }
      DisplayRequest request;
      static_assert(sizeof request == sizeof record->m_item, "a drag item holds a display request");
      memcpy(&request, record->m_item.m_bytes, sizeof request);
      active->ShowRequest(&request, true, false, 1, false);
      return 0;
    }
    case DragAction::Period: {
      if (!record) return 0;
      SendMessage(WM_COMMAND, 30023);
      const PeriodCommand period = PeriodTextToCommand(record->m_szName);
      if (!period.command) return 0;
      if (period.command == MultiPeriodCommand) {
        CWinApp* app = AfxGetApp();
        if (app) {
          app->WriteProfileInt("多日线天数", "多周期类型", period.multiType);
          app->WriteProfileInt("多日线天数", MultiPeriodLengthKey(period.multiType), period.length);
        }
      }
      {
        MultiPeriodPromptOff written;  // the length is the wizard's, not asked again
        SendMessage(WM_COMMAND, period.command);
      }
      return 0;
    }
    default:
      break;
  }
  if (action == DragAction::Block) {
    const DocumentServices& documents = InstalledDocumentServices();
    CQVChildFrame* frame = documents.openSystemPage ? documents.openSystemPage(ReportPage, true, 0) : nullptr;
    if (frame) return frame->OnDragDataToView(wAction, lParam);
  }
  return OnDragDataToView(wAction, lParam);
}

LRESULT CQVChildFrame::OnAllMsgData(WPARAM, LPARAM) {
  CWinThread* thread = AfxGetThread();
  if (!thread) return 0;
  MSG msg = {};
  while (::GetMessage(&msg, nullptr, 0, 0) > 0)
    if (!thread->PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  ::PostQuitMessage(int(msg.wParam));
  return LRESULT(msg.wParam);
}

LRESULT CQVChildFrame::OnDragDataToView(WPARAM wAction, LPARAM lParam) {
  const int action = int(wAction);
  auto* record = reinterpret_cast<CompileDragData*>(lParam);
  CQVView* view = FindFramePageView(this);
  const DropView described = DescribeDropView(view);
  if (described.kind == DropView::None || described.kind == DropView::TabManager) return 0;
  const bool pageView = described.kind != DropView::Other && described.kind != DropView::MenuPage;
  switch (action) {
    case DragAction::ShowCode: {
      if (!record) return 0;
      const CodeInfo code = DragRecordCode(*record);
      const WizardChoiceKept kept(*record);
      // the number 15: the information of the current stock-market
      // instrument, by its exchange's key of InfoTree.ini
      StockUserInfo* current = ViewStock(view);
      if (strcmp(record->m_szName, "15") == 0 && current &&
          GetMarketClass(current->codeInfo.type) == MarketClass::Stocks) {
        const char* key =
            GetMarketBourse(current->codeInfo.type) == Bourse::Shanghai ? ShanghaiInfoKey : ShenzhenInfoKey;
        CString section;
        const CString path = GetSettingFilePath("InfoTree.ini");
        if (!LookupInfoTree(path, 0, nullptr, &section, key).IsEmpty())
          SendInfoRequestOf(this, &current->codeInfo, section, key, "InfoTree.ini");
        return 1;
      }
      if (ShowRankingShortcut(this, record->m_szName)) return 1;
      // the view's own request with the dropped instrument, shown by the
      // view as its Enter shows a choice
      const DisplayRequest request = ChoiceRequest(*view->GetDisplayRequest(), code);
      *view->GetDisplayRequest() = request;
      if (DragKeyHeld(VK_CONTROL)) {
        // Ctrl: the view is told of the instrument without showing it
        ViewStockRecord told;
        told.view = view;
        told.stock = FindStockInfo(&request.code, false);
        view->SendMessage(ViewStockMessage, ViewStockFlag, reinterpret_cast<LPARAM>(&told));
        return 0;
      }
      // the page answers the choice itself: an instrument of another market
      // is shown by its own page (a choice without an instrument is the
      // page's Enter alone)
      if (const auto& forward = InstalledFramePanes().forwardChoice; forward && code.code[0])
        if (StockUserInfo* chosen = FindStockInfo(&request.code, false)) {
          const int answer = forward(view, chosen);
          if (getenv("QUOTATION_TRACE"))
            printf("Quotation: the choice %s handed to the page %s, its answer %d\n", chosen->GetCode().GetString(),
                   view->GetRuntimeClass()->m_lpszClassName, answer);
          if (answer == DragAction::ShowCode) return OpenChoiceElsewhere(chosen);
          if (answer >= 0) return answer ? 1 : 0;
        }
      view->SendMessage(WM_KEYDOWN, VK_RETURN, DragAction::ShowCode);
      return 1;
    }
    case DragAction::ToPanes:
      if (!pageView || !lParam) return 0;
      return view->SendMessage(RegisteredMessage(MessageId::CompileDragData), wAction, lParam) ? 1 : 0;
    case DragAction::Block: {
      if (!record || !pageView) return 0;
      DisplayRequest request;
      request.kind = 130;
      strncpy(request.name, record->m_szName, sizeof request.name);
      request.flags = IsUserBlockName(record->m_szName) ? 0x8300 : 0x8200;
      view->ShowRequest(&request, true, false, 1, false);
      return 1;
    }
    case DragAction::Favourites: {
      // the favourite of the record's name, as formula groups the page
      // hands to its active pane
      if (!record || !pageView) return 0;
      const CString name(record->m_szName, int(strnlen(record->m_szName, sizeof record->m_szName)));
      FormulaGroupList groups;
      if (ReadFavoriteList(name, groups) < 0) return 0;
      view->SendMessage(RegisteredMessage(MessageId::CompileDragData), FormulaGroupsDragCode,
                        reinterpret_cast<LPARAM>(&groups));
      return 1;
    }
    case DragAction::DataTip:
      if (record && record->m_szName[0]) ShowDragDataTip(record->m_szName);
      return 0;
    case DragAction::Broker: {
      // the one broker list of the program takes the record's broker
      BrokerListDialog* brokers = record ? GetBrokerListDialog(this) : nullptr;
      if (!brokers || !brokers->Load(*record)) return -1;
      brokers->CenterAndShow();
      return 1;
    }
    case DragAction::IndexCode: {
      if (!record) return -1;
      const CodeInfo code = DragRecordCode(*record);
      if (!code.code[0] || !FindStockInfo(&code, false)) return -1;
      if (!IsIndexCode(code.type)) {
        OnCompileDragData(DragAction::ShowCode, lParam);
        return -1;
      }
      CopyDragData(&code);
      const int page = DragCodeToPage(record->m_szName, DragAction::ShowCode, code.type);
      const DocumentServices& documents = InstalledDocumentServices();
      CQVChildFrame* frame = page > 0 && documents.openSystemPage ? documents.openSystemPage(page, true, 0) : nullptr;
      return frame ? frame->OnDragDataToView(DragAction::ShowCode, lParam) : 0;
    }
    default:
      return 0;
  }
}
