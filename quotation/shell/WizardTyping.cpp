#include "quotation/shell/WizardTyping.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform/winstr.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/foundation/helpers/ThreadTimer.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/ChartPage.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/MenuSweep.h"
#include "quotation/trend/StockTrendPane.h"

namespace qshell {
namespace {

// The formula library's wizard window and its list.
constexpr char WizardClass[] = "CWndKeyboard";
constexpr int WizardListId = 101;
constexpr int WizardEditId = 102;
constexpr UINT StepMs = 50;
// About ten seconds for the wizard's rows.
constexpr int MostSteps = 200;

struct Typing {
  CMDIFrameWnd* main = nullptr;
  CString code;
  // the code the wizard's first row is to show before Enter (the typed
  // code, unless letters or a name are typed for it)
  CString pick;
  // no code was given for the pick: an instrument row whose code or
  // abbreviation begins with the typed letters is picked ("HJ" picks
  // 黄金9999, listed as HJ9999)
  bool pickByTyping = false;
  std::function<void()> done;
  // told once every key shows and the list shows rows
  std::function<void(const CString& firstRow)> keysShown;
  TypingOn on = TypingOn::Page;
  int typed = 0;
  int steps = 0;
  // a key is pressed once the wizard shows the one before it in its edit;
  // Enter is taken once the wizard has hidden
  bool entered = false;
  // the typed code is an instrument's: the page shows it once its answer
  // came; any other choice (a shortcut, an indicator) is taken during Enter
  bool instrument = false;
  CString firstRow;
  // the window the first key went to
  CString firstKeyTo;
  // Enter taken with Ctrl held: the choice is overlaid on the chart
  bool ctrl = false;
};
Typing g_typing;
ThreadTimer g_step;  // the typing's steps, every StepMs
// FocusPageInFront: whether it ran, and whether the page's table listed
// rows then
bool g_pageFocused = false, g_focusedBeforeTable = false;

void PressKey(BYTE key) {
  keybd_event(key, 0, 0, 0);
  keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

HWND VisibleWizard() {
  HWND wizard = ::FindWindow(WizardClass, nullptr);
  return wizard && ::IsWindowVisible(wizard) ? wizard : nullptr;
}

// What the wizard's edit shows; empty while it is hidden.
CString EditText(HWND wizard) {
  HWND edit = wizard ? ::GetDlgItem(wizard, WizardEditId) : nullptr;
  char text[64] = {};
  if (edit) ::GetWindowText(edit, text, sizeof text);
  return CString(text);
}

CString FirstRow(HWND wizard) {
  HWND list = wizard ? ::GetDlgItem(wizard, WizardListId) : nullptr;
  if (!list || ::SendMessage(list, LB_GETCOUNT, 0, 0) <= 0) return CString();
  char text[256] = {};
  if (::SendMessage(list, LB_GETTEXTLEN, 0, 0) >= LRESULT(sizeof text)) return CString();
  ::SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  CString row(text);
  row.Trim();
  return row;
}

// The instrument the page in front shows: a page frame's view's, or the
// chart page's trend pane's once its answer is drawn.
CString PageInstrument() {
  CMDIChildWnd* front = GetActiveChildFrame(g_typing.main);
  StockUserInfo* shown = nullptr;
  if (auto* page = dynamic_cast<CQVChildFrame*>(front)) shown = page->PageViewStock();
  if (CChartPage* chart = CChartPage::Of(front)) {
    auto* trend = dynamic_cast<CCutStockTrend*>(chart->TrendPane());
    if (trend && trend->m_nCount > 0) shown = trend->m_pStock;
  }
  return shown ? FixedText(shown->codeInfo.code, sizeof shown->codeInfo.code) : CString();
}

// The quote table of a page that lists rows; null without one.
CQVGridTable* ListingTable(CWnd* page) {
  for (CWnd* child = page ? page->GetWindow(GW_CHILD) : nullptr; child; child = child->GetWindow(GW_HWNDNEXT)) {
    auto* table = dynamic_cast<CQVGridTable*>(child);
    if (table && table->IsWindowVisible() && table->GetRowCount() > table->GetFixedRowCount()) return table;
    if (CQVGridTable* inner = ListingTable(child)) return inner;
  }
  return nullptr;
}

// The display request of the page view in front: "kind/flags/code type".
CString PageDisplay() {
  CQVView* view = FindFramePageView(GetActiveChildFrame(g_typing.main));
  const DisplayRequest* request = view ? view->GetDisplayRequest() : nullptr;
  CString text;
  if (request) text.Format("%d/%d/0x%04X", request->kind, int(request->flags), unsigned(uint16_t(request->code.type)));
  return text;
}

// The chart page's K-line pane in front; null without one.
CCutTechAnalysis* ChartKLine() {
  CChartPage* chart = CChartPage::Of(GetActiveChildFrame(g_typing.main));
  return chart ? dynamic_cast<CCutTechAnalysis*>(chart->KLinePane()) : nullptr;
}

// The instruments overlaid on that K-line with the bars each holds
// ("AGTD of 120 bars"), or "none".
CString KLineOverlays() {
  CCutTechAnalysis* kline = ChartKLine();
  CString text;
  if (kline)
    for (size_t k = 1; k < kline->Road().Items().size(); ++k) {
      const KLineItem& item = kline->Road().Items()[k];
      CString one;
      one.Format("%s%s of %d bars", text.IsEmpty() ? "" : ", ",
                 FixedText(item.code.code, sizeof item.code.code).GetString(),
                 static_cast<int>(kline->WorkingOf(k).size()));
      text += one;
    }
  return text.IsEmpty() ? CString("none") : text;
}

// Whether the K-line holds the picked instrument as an overlay with bars.
bool PickOverlaid() {
  CCutTechAnalysis* kline = ChartKLine();
  if (!kline) return false;
  for (size_t k = 1; k < kline->Road().Items().size(); ++k)
    if (FixedText(kline->Road().Items()[k].code.code, 6).CompareNoCase(g_typing.pick) == 0)
      return !kline->WorkingOf(k).empty();
  return false;
}

const char* TypedOn() {
  switch (g_typing.on) {
    case TypingOn::Table:
      return "page's quote table";
    case TypingOn::FocusedPage:
      return !g_pageFocused         ? "page never focused"
             : g_focusedBeforeTable ? "page focused before its table came"
                                    : "page focused after its table came";
    default:
      return "page";
  }
}

// The class of the window that has the focus; "nothing" without one.
CString FocusClass() {
  CWnd* focus = CWnd::GetFocus();
  if (!focus) return "nothing";
  CRuntimeClass* runtime = focus->GetRuntimeClass();
  return runtime ? runtime->m_lpszClassName : "a window";
}

void Finish(const char* how) {
  const CString shown = PageInstrument();
  printf(
      "Quotation: typed %s on the %s, the keyboard wizard %s \"%s\", the page shows %s, display %s, the first key "
      "went to %s\n",
      g_typing.code.GetString(), TypedOn(), how, platform::GbkToUtf8(g_typing.firstRow.GetString()).c_str(),
      shown.IsEmpty() ? "nothing" : shown.GetString(), PageDisplay().GetString(),
      g_typing.firstKeyTo.IsEmpty() ? "nothing" : g_typing.firstKeyTo.GetString());
  if (g_typing.ctrl) {
    printf("Quotation: the choice taken with Ctrl, the chart page's K-line overlays %s\n", KLineOverlays().GetString());
    CloseModalsWithCancel(nullptr);
  }
  fflush(stdout);
  std::function<void()> done = std::move(g_typing.done);
  g_typing = Typing();
  if (done) done();
}

// Whether the first row is an instrument's whose code or abbreviation (the
// row's last field, after the name) begins with the typed letters.
bool RowBeginsWithTyped(const CString& row, const CString& code) {
  if (!FindStock(code, 0, FindFlag::Code, 0)) return false;
  const CString typed = g_typing.code;
  const CString abbreviation = row.Mid(row.ReverseFind(' ') + 1);
  return code.Left(typed.GetLength()).CompareNoCase(typed) == 0 ||
         (row.Find(' ') != row.ReverseFind(' ') && abbreviation.Left(typed.GetLength()).CompareNoCase(typed) == 0);
}

void Step() {
  if (++g_typing.steps > MostSteps) {
    g_step.Stop();
    if (!g_typing.entered) g_typing.firstRow = FirstRow(VisibleWizard());
    Finish(g_typing.entered  ? "picked with Enter"
           : VisibleWizard() ? "did not list the instrument first, its first row"
                             : "did not open, no row");
    return;
  }
  if (g_typing.entered) {
    // until the wizard has taken Enter, and then until the page shows the
    // instrument (its answer drawn)
    if (VisibleWizard()) return;
    if (g_typing.ctrl ? !PickOverlaid() : g_typing.instrument && PageInstrument().CompareNoCase(g_typing.pick) != 0)
      return;
    g_step.Stop();
    Finish("picked with Enter");
    return;
  }
  // until the key typed last shows in the wizard's edit
  if (g_typing.typed > 0 && EditText(VisibleWizard()).CompareNoCase(g_typing.code.Left(g_typing.typed)) != 0) return;
  if (g_typing.typed < g_typing.code.GetLength()) {
    // the first key goes to the page, the others to whatever has the focus
    // then (the wizard's edit)
    if (g_typing.typed == 0) {
      CMDIChildWnd* frame = GetActiveChildFrame(g_typing.main);
      CWnd* view = FindFramePageView(frame);
      CWnd* focus = view ? view : frame;
      if (g_typing.on == TypingOn::FocusedPage) {
        // the keys wait for the table's rows and go wherever the focus is
        if (!ListingTable(view)) return;
        focus = nullptr;
      }
      // the page's quote table takes the focus, as a click on it gives it,
      // once it lists rows
      if (g_typing.on == TypingOn::Table) {
        CQVGridTable* table = ListingTable(view);
        if (!table) return;
        focus = table;
      }
      if (focus) focus->SetFocus();
      g_typing.firstKeyTo = FocusClass();
    }
    const char c = g_typing.code[g_typing.typed++];
    PressKey(static_cast<BYTE>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    return;
  }
  const CString row = FirstRow(VisibleWizard());
  if (g_typing.keysShown && !row.IsEmpty()) {
    std::function<void(const CString&)> told = std::move(g_typing.keysShown);
    g_typing.keysShown = nullptr;
    told(row);
  }
  CString code = row.SpanExcluding(" ");
  if (g_typing.pickByTyping && code.CompareNoCase(g_typing.pick) != 0 && RowBeginsWithTyped(row, code))
    g_typing.pick = code;
  if (code.CompareNoCase(g_typing.pick) != 0) return;
  g_typing.firstRow = row;
  g_typing.instrument = FindStock(g_typing.pick, 0, FindFlag::Code, 0) != nullptr;
  if (g_typing.ctrl) {
    // the question of the percentage axis the overlay asks is answered No
    CloseModalsWithCancel(g_typing.main->GetSafeHwnd());
    keybd_event(VK_CONTROL, 0, 0, 0);
    PressKey(VK_RETURN);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
  } else {
    PressKey(VK_RETURN);
  }
  g_typing.entered = true;
}

}  // namespace

void FocusPageInFront(CMDIFrameWnd* main) {
  CMDIChildWnd* frame = GetActiveChildFrame(main);
  CWnd* view = FindFramePageView(frame);
  if (!view) return;
  g_pageFocused = true;
  g_focusedBeforeTable = !ListingTable(view);
  view->SetFocus();
}

void StartWizardTyping(CMDIFrameWnd* main, const CString& code, std::function<void()> done, TypingOn on,
                       std::function<void(const CString& firstRow)> typed) {
  g_typing = Typing();
  g_typing.main = main;
  g_typing.on = on;
  const int to = code.Find('>');
  g_typing.code = to < 0 ? code : code.Left(to);
  g_typing.pick = to < 0 ? code : code.Mid(to + 1);
  g_typing.pickByTyping = to < 0;
  g_typing.done = std::move(done);
  g_typing.keysShown = std::move(typed);
  g_typing.ctrl = getenv("QUOTATION_WIZARD_CTRL") != nullptr;
  g_step.Start(StepMs, &Step);
}

}  // namespace qshell
