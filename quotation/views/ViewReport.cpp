/*
 * Runs a page whose content is a table window, turning menu commands, typed shortcuts and
 * forwarded choices into requests the table loads. A request takes two steps: ShowRequest stores
 * it in displayRequest, loads the table and keeps copies of both requests, then ApplyRequest
 * compares those copies to decide whether another load is needed. OnMarketCommand builds its
 * request on a copy and passes it on at the end. Keys reach OnReportKeyDown first, from WindowProc
 * or OnForwardedKey, and what it leaves goes to the base page. Almost everything that touches the
 * table depends on IsReportPage or GetTableGrid finding a live window.
 */
#include "quotation/views/ViewReport.h"

#include <stdlib.h>
#include <string.h>

#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/BaseView.h"
#include "quotation/views/BlockMenu.h"

IMPLEMENT_DYNCREATE(CViewReport, CViewCutPage)

namespace {

// A function-local static is built on first use and handed out by reference, so setter and reader
// share one object. An empty function means that no source is set.
std::function<CString()>& WizardSource() {
  static std::function<CString()> source;
  return source;
}

std::function<bool(const CQVView*, const StockUserInfo*)>& SameMarketTest() {
  static std::function<bool(const CQVView*, const StockUserInfo*)> test;
  return test;
}

}  // namespace

void CViewReport::SetWizardTextSource(std::function<CString()> source) { WizardSource() = std::move(source); }

CString CViewReport::WizardText() {
  return WizardSource() ? WizardSource()() : CString(baseview::GetTypedInput().text);
}

void CViewReport::SetSameMarketTest(std::function<bool(const CQVView*, const StockUserInfo*)> test) {
  SameMarketTest() = std::move(test);
}

// A test that was set decides alone and is given the record even when it is null; otherwise a null
// record is never of the same market.
bool CViewReport::IsSameMarket(const StockUserInfo* record) const {
  if (SameMarketTest()) return SameMarketTest()(this, record);
  // the market of the page's instrument (its request's where it has none)
  StockUserInfo* mine = const_cast<CViewReport*>(this)->GetCurrentStock();
  const short type = mine ? mine->codeInfo.type : displayRequest.code.type;
  return record && ::IsSameMarket(type, record->codeInfo.type);
}

bool CViewReport::IsReportPage() const {
  // The handle is checked as well as the pointers, because the window object can outlive its
  // window. Callers rely on this before they dereference m_pTableWnd.
  return m_pTableWnd && m_pTableWnd->TableWindow() && ::IsWindow(m_pTableWnd->TableWindow()->GetSafeHwnd());
}

CWnd* CViewReport::GetTableGrid() {
  if (!IsReportPage()) return nullptr;
  CWnd* grid = m_pTableWnd->GetTableGrid();
  return grid && ::IsWindow(grid->GetSafeHwnd()) ? grid : nullptr;
}

StockUserInfo* CViewReport::GetCurrentStock() {
  // The cast of a null grid gives null, so a page without a table, without a current row or with
  // an unquoted row falls through to the base page's instrument.
  if (auto* grid = dynamic_cast<CQVGridTable*>(GetTableGrid()))
    if (StockUserInfo* stock = grid->GetCurrentStock(); stock && IsQuotedCode(&stock->codeInfo)) return stock;
  return CViewCutPage::GetCurrentStock();
}

std::vector<StockUserInfo*> CViewReport::ListedInstruments() {
  std::vector<StockUserInfo*> rows;
  if (auto* grid = dynamic_cast<CQVGridTable*>(GetTableGrid()))
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
      if (StockUserInfo* stock = grid->GetRowStock(row); stock && IsQuotedCode(&stock->codeInfo)) rows.push_back(stock);
  return rows.empty() ? CViewCutPage::ListedInstruments() : rows;
}

void CViewReport::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  UpdateMainTitle();
}

void CViewReport::SetDefaultFocus() {
  if (CWnd* grid = GetTableGrid()) grid->SetFocus();
}

LRESULT CViewReport::SendToTableGrid(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* grid = GetTableGrid();
  return grid ? grid->SendMessage(message, wParam, lParam) : 0;
}

int CViewReport::ReloadTable(int reload) {
  // The name is cleared in the page's own request, so the copy taken next goes without it too.
  if (displayRequest.name[0]) memset(displayRequest.name, 0, sizeof displayRequest.name);
  DisplayRequest request = displayRequest;
  request.kind = viewreport::ReportKind;
  if (reload == 1) {
    // Forgets an earlier show step, so that a later ApplyRequest loads in full instead of taking
    // the table as just opened.
    m_opened = false;
    if (IsReportPage()) m_pTableWnd->LoadRequest(request, true);
  } else {
    // The order matters: ShowRequest leaves the copies that let ApplyRequest skip a second load.
    // If the show fails, ApplyRequest does the loading, provided there is a table window.
    ShowRequest(&request, true, true, 0, false);
    ApplyRequest();
  }
  return 0;
}

CString CViewReport::GetPageTitle() { return IsReportPage() ? m_pTableWnd->GetTableTitle() : CString(" "); }

int CViewReport::OnForwardedKey(int code, const StockUserInfo* record) {
  if ((code != viewreport::WizardChoice && code != viewreport::ReportChoice) || !record) return 0;
  // Only code 4096 is held to the market; 4097 goes on for a record of any market.
  if (code == viewreport::WizardChoice && !IsSameMarket(record)) return viewreport::WizardChoice;
  // The typed shortcut comes first, so text such as "03" acts on the grid and the Enter below is
  // not sent.
  if (OnReportKeyDown(VK_RETURN, viewreport::WizardKey)) return 1;
  return HandleKeyDown(VK_RETURN, LOWORD(viewreport::WizardKey), HIWORD(viewreport::WizardKey));
}

int CViewReport::OnReportKeyDown(UINT key, LPARAM data) {
  if (data == viewreport::WizardKey && !qshell::GetActiveChildFrame()) return 1;  // ignored
  if (data == viewreport::WizardKey && key == VK_RETURN) {
    const CString text = WizardText();
    // Only text of exactly two characters counts: "03" gives 3, while "3" or a six-digit code
    // gives 0 and stays an ordinary Enter. Text that is no number also gives 0.
    const int number = text.GetLength() == 2 ? atoi(text) : 0;
    if (number >= 1 && number <= 8) {
      if (number >= 7) return 1;  // swallowed
      if (CWnd* grid = GetTableGrid()) {
        // 3 becomes VK_F1 + 2, which is VK_F3. Without a grid the key is not taken and the caller
        // handles it as Enter.
        grid->SendMessage(WM_KEYDOWN, VK_F1 + number - 1, viewreport::WizardKey);
        return 1;
      }
    }
  }
  return 0;
}

int CViewReport::ShowRequest(DisplayRequest* request, bool, bool, int, bool) {
  if (!request) return 0;
  // Stored before the table is embedded, so the page keeps the new request even when the embedding
  // or the load fails.
  displayRequest = *request;
  // the report page hosts its own report tables
  m_opened = false;
  if (!EmbedTableInHost(this, pagetable::ReportSlot, nullptr) || !m_pTableWnd) return 0;
  const int shown = m_pTableWnd->LoadRequest(displayRequest, false);
  // The table's own request is kept beside the page's, since either may change before ApplyRequest
  // runs.
  if (const DisplayRequest* table = shown ? m_pTableWnd->GetCurrentRequest() : nullptr) {
    m_opened = true;
    m_openedPage = displayRequest;
    m_openedTable = *table;
  }
  return shown;
}

bool CViewReport::ShowsOpenedRequest() {
  if (!m_opened) return false;
  // The flag serves one call: a second ApplyRequest for the same request loads the table again.
  m_opened = false;
  const DisplayRequest* table = m_pTableWnd->GetCurrentRequest();
  // Both requests are compared byte for byte, so a change in either one since the show step leads
  // to a full load.
  return table && memcmp(&m_openedPage, &displayRequest, sizeof displayRequest) == 0 &&
         memcmp(&m_openedTable, table, sizeof *table) == 0;
}

namespace {

constexpr int32_t ReportKind = 130, SpecialKind = 114, KeepsKind = 153, DetailKind = 104;
constexpr uint32_t MarketFlags = 0x8100, SystemBlockFlags = 0x8200, UserBlockFlags = 0x8300;
constexpr uint16_t CompositeMarkets[] = {0x5009, 0x5210};
constexpr short BlockMarket = 0x1400;

// The alternate ids of the block and market menus, as the ids they stand for.
UINT PlainMarketCommand(UINT id) {
  // Each range is shifted by its own constant and keeps its order: 27476 becomes 26237, 27797
  // becomes 26576 and 27818 becomes 26637.
  if (id >= 27475 && id <= 27495) return id - 1239;
  if (id >= 27496 && id <= 27796) return id - 1232;
  if (id >= 27797 && id <= 27817) return id - 1221;
  if (id >= 27818 && id <= 27868) return id - 1181;
  return id;
}

bool IsComposite(uint16_t type) {
  for (uint16_t composite : CompositeMarkets)
    if (type == composite) return true;
  return false;
}

// The twelve market types of a composite market, in steps of 16; cleared
// for any other code type.
void LayOutComposite(DisplayRequest& request) {
  // For 0x5009 the values run 0x5009, 0x5019, 0x5029 and so on. The type is read from the request,
  // so it must be set before this call.
  const uint16_t type = static_cast<uint16_t>(request.code.type);
  for (int i = 0; i < DisplayValueCount; ++i)
    request.values[i] = IsComposite(type) ? static_cast<int16_t>(type + 16 * i) : 0;
}

}  // namespace

// Commands that act on the table or the detail page return early. The others fill in the copied
// request and meet at the end, where it is shown. 0 leaves the command to the caller with the page
// unchanged.
int CViewReport::OnMarketCommand(UINT id) {
  DisplayRequest request = displayRequest;
  // the twelve market types stay only for the two composite markets
  if (!IsComposite(static_cast<uint16_t>(request.code.type))) memset(request.values, 0, sizeof request.values);
  // Indexed by command id, and not in numeric order: 26205 gives 0x1104, 26206 gives 0x1105 and
  // 26207 gives 0x1103.
  static const uint16_t kStocks[] = {0x1100, 0x1101, 0x1102, 0x1104, 0x1105, 0x1103};
  static const uint16_t kSecond[] = {0x1200, 0x1201, 0x1202, 0x1204, 0x1205, 0x1203};
  auto report = [&request](int32_t kind, uint32_t flags, uint16_t type) {
    // a request of kind 153 keeps its kind where a market report is asked
    request.kind = kind == ReportKind && request.kind == KeepsKind ? KeepsKind : kind;
    request.flags = flags;
    request.code.type = static_cast<short>(type);
  };
  // Unlike report, this leaves the code type as it stands in the request.
  auto block = [&request](uint32_t flags) {
    request.kind = request.kind == KeepsKind ? KeepsKind : ReportKind;
    request.flags = flags;
  };
  if (id == 27332) {
    // large text in the table
    auto* grid = dynamic_cast<CQVGridCtrl*>(GetTableGrid());
    if (grid && ::IsWindow(grid->GetSafeHwnd())) grid->ToggleLargeText();
    return 1;
  }
  if (id >= 27281 && id <= 27291) return 1;  // nothing
  if (id == 26217 || id == 26234 || id == 26235 || (id >= 27221 && id <= 27280)) {
    // the date and tab commands of the table
    if (IsReportPage()) m_pTableWnd->PassTableCommand(id);
    return 1;
  }
  if (id >= 27321 && id <= 27331) {
    // 27321 gives 64 and 27331 gives 74.
    const int code = 64 + static_cast<int>(id - 27321);
    SortReport(&code);
    return 1;
  }
  if (id == 26233) {
    // the detail of the table's current row
    request.kind = DetailKind;
    if (auto* grid = dynamic_cast<CQVGridTable*>(GetTableGrid()))
      if (StockUserInfo* stock = grid->GetCurrentStock()) request.code = stock->codeInfo;
    ShowRequestInPage(&request, pagetable::DetailPage, TRUE);
    Redraw(0, 0);
    return 1;
  }
  // Must come before the range tests below, which know only the plain ids.
  id = PlainMarketCommand(id);
  if (id >= blockmenu::UserBlocks && id < blockmenu::UserBlocks + blockmenu::MostUserBlocks) {
    ResolveBlockCommand(id, blockmenu::UserKind, &request);
    block(UserBlockFlags);
  } else if (id >= 26637 && id <= 27137 && !(id >= 27108 && id <= 27188)) {
    // The excluded part covers the upper end of the range, so the ids that get here are 26637 to
    // 27107.
    const int type = FindKindTypeOfCommand(static_cast<int>(id));
    if (type == -1) return 1;  // no market kind has the command
    if (displayRequest.kind == SpecialKind) {
      // Only the type changes here; the flags stay those of the page's request.
      request.code.type = static_cast<short>(type);
    } else {
      report(ReportKind, MarketFlags, static_cast<uint16_t>(type));
      LayOutComposite(request);
    }
  } else if (id >= 26576 && id <= 26636) {
    const int type = FindKindTypeOfCommand(static_cast<int>(id));
    if (type == -1) return 1;
    report(ReportKind, MarketFlags, static_cast<uint16_t>(type));
    if (!IsComposite(static_cast<uint16_t>(type))) memset(request.values, 0, sizeof request.values);
  } else if (id >= 27209 && id <= 27219) {
    CQVBourseInfo* blocks = GetBourseInfo(BlockMarket);
    const int index = static_cast<int>(id - 27209);
    // The range has eleven ids but the market may have fewer kinds; an id past the last one is
    // taken without effect.
    if (!blocks || index >= blocks->kindCount) return 1;
    report(ReportKind, MarketFlags, static_cast<uint16_t>(blocks->kinds[index].type));
  } else if (id >= blockmenu::SystemBlocks && id <= 26564) {
    ResolveBlockCommand(id, blockmenu::SystemKind, &request);
    block(SystemBlockFlags);
  } else if (id >= 26202 && id <= 26207) {
    report(ReportKind, MarketFlags, kStocks[id - 26202]);
  } else if (id >= 26211 && id <= 26216) {
    report(ReportKind, MarketFlags, kSecond[id - 26211]);
  } else if (id >= 26221 && id <= 26226) {
    // Stored in the short code type, 0xFFFF becomes -1.
    report(ReportKind, MarketFlags, 0xFFFF);
  } else if (id >= 26229 && id <= 26232) {
    // 26229 gives flags 0x8A00 and 26232 gives 0x8D00. Kind 131 also replaces kind 153, which
    // report keeps only when 130 is asked for.
    report(131, 0x8A00 + 0x100 * (id - 26229), 0x1101);
  } else if (id >= 27293 && id <= 27295) {
    report(272, 0x140, static_cast<uint16_t>(0x1101 + (id - 27293)));
  } else if (id >= 27302 && id <= 27304) {
    report(272, 0x140, static_cast<uint16_t>(0x1201 + (id - 27302)));
  } else if (id == 27292 || id == 27296 || id == 27297) {
    // the request unchanged
  } else {
    return 0;  // the table windows' own commands, the rankings and the block manager are not built here
  }
  if (displayRequest.kind == SpecialKind) {
    // a star field page shows the market in place
    request.kind = SpecialKind;
    displayRequest = request;
    SwitchDisplay(nullptr, cutpage::StarFieldCommand);
    return 1;
  }
  ShowRequestInPage(&request, 0, TRUE);
  return 1;
}

void CViewReport::ApplyRequest() {
  if (!IsReportPage()) return;
  if (!ShowsOpenedRequest()) {
    m_pTableWnd->LoadRequest(displayRequest, true);
    return;
  }
  // the rows of the table the show step opened
  if (auto* grid = dynamic_cast<CQVGridTable*>(GetTableGrid())) grid->RequestRealTimeData();
  // Climbs to the nearest MDI child frame and stops there, so that the main frame's caption is
  // refreshed once for the newly opened table.
  for (CWnd* window = GetParent(); window; window = window->GetParent())
    if (auto* frame = dynamic_cast<CMDIChildWnd*>(window)) {
      if (CMDIFrameWnd* main = frame->GetMDIFrame()) main->OnUpdateFrameTitle(TRUE);
      break;
    }
}

LRESULT CViewReport::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
      // the page's own report table fills it
      if (result != -1) EmbedTableInHost(this, pagetable::ReportSlot, nullptr);
      return result;
    }
    case WM_KEYDOWN:
      if (OnReportKeyDown(static_cast<UINT>(wParam), lParam)) return 0;
      break;
    case WM_SIZE:
      if (IsReportPage()) {
        // The base page handles the new size before the table is laid out again.
        const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
        m_pTableWnd->RelayoutTable();
        return result;
      }
      break;
    case WM_SETFOCUS:
      // The grid takes the focus in the page's place and the base page does not see the message;
      // without a grid it handles the focus itself.
      if (GetTableGrid()) {
        SetDefaultFocus();
        return 0;
      }
      break;
    default:
      break;
  }
  return CViewCutPage::WindowProc(message, wParam, lParam);
}
