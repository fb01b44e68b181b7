#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/shell/ChartPage.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/MenuSweep.h"
#include "quotation/shell/ToolBand.h"

namespace qshell {

namespace {
// About three seconds for the band's pointer watch (every 500 ms).
constexpr int MostWaits = 60;
constexpr unsigned WaitStepMs = 50;

void Say(const std::string& gbk) {
  printf("Quotation: %s\n", platform::GbkToUtf8(gbk.c_str()).c_str());
  fflush(stdout);
}

// Pumps until the band's visibility is `shown`; whether it came.
bool WaitForBand(CToolBand* band, bool shown) {
  for (int i = 0; i < MostWaits; ++i) {
    if (band->Visible() == shown) return true;
    platform::test::PumpFor(WaitStepMs);
  }
  return band->Visible() == shown;
}

CString PageDisplay(CMainFrame* main) {
  CQVView* view = FindFramePageView(GetActiveChildFrame(main));
  const DisplayRequest* request = view ? view->GetDisplayRequest() : nullptr;
  CString text("nothing");
  if (request) text.Format("%d", request->kind);
  if (request && (request->kind == 105 || request->kind == 36))
    text.AppendFormat(" of period %u", request->flags & 0xFF);
  return text;
}

POINT Centre(HWND hwnd) {
  const RECT r = platform::test::ScreenRect(hwnd);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ClickAt(POINT at) {
  platform::test::MouseMove(at.x, at.y);
  platform::test::MouseDown(at.x, at.y);
  platform::test::MouseUp(at.x, at.y);
  platform::test::Pump();
}
}  // namespace

void RunToolBandWalk(CMainFrame* main, const char* steps) {
  CToolBand* band = main->GetToolBand();
  if (!band->Exists()) {
    Say("the tool band does not exist");
    return;
  }
  for (CWnd* child = CWnd::FromHandle(::GetWindow(main->m_hWndMDIClient, GW_CHILD)); child;
       child = child->GetNextWindow())
    if (CChartPage::Of(child)) {
      main->MDIActivate(child);
      break;
    }
  platform::test::Pump();
  const char* pictures = getenv("QUOTATION_TOOL_BAND_PICTURES");
  int shots = 0;
  for (const char* p = steps; p && *p;) {
    const char* end = strchr(p, ',');
    const std::string step(p, end ? size_t(end - p) : strlen(p));
    p = end ? end + 1 : nullptr;
    if (step == "hover") {
      // onto the title bar, between the menu bar and the title buttons
      const RECT title = platform::test::ScreenRect(main->GetTitleBar()->GetSafeHwnd());
      platform::test::MouseMove((title.left + title.right) / 2, (title.top + title.bottom) / 2);
      const bool came = WaitForBand(band, true);
      Say(came ? "the tool band shows with the pointer on the title bar" : "the tool band stays hidden");
      // the buttons' states, as the program's idle time gives them
      band->UpdateButtons();
      const std::string described = band->Describe();
      for (size_t from = 0; from < described.size();) {
        const size_t nl = described.find('\n', from);
        Say(described.substr(from, nl - from));
        from = nl == std::string::npos ? described.size() : nl + 1;
      }
      if (pictures && came) {
        ++shots;
        const std::string folder(pictures);
        platform::test::SaveWindowPNG(band->Host()->GetSafeHwnd(),
                                      (folder + "/band-" + std::to_string(shots) + ".png").c_str());
        platform::test::SaveWindowPNG(main->GetSafeHwnd(),
                                      (folder + "/frame-" + std::to_string(shots) + ".png").c_str());
      }
    } else if (step == "away") {
      POINT at = Centre(main->m_hWndMDIClient);
      platform::test::MouseMove(at.x, at.y);
      Say(WaitForBand(band, false) ? "the tool band goes with the pointer on the pages"
                                   : "the tool band stays with the pointer on the pages");
    } else if (step == "toggle") {
      main->SendMessage(WM_COMMAND, ToolBandCommand);
      platform::test::Pump();
      Say(std::string("the main tool bar is switched ") + (main->IsMainToolBarShown() ? "on" : "off") + ", the band " +
          (band->Visible() ? "shown" : "hidden"));
    } else if (step.compare(0, 6, "press=") == 0) {
      const UINT id = static_cast<UINT>(strtoul(step.c_str() + 6, nullptr, 10));
      CNewToolBar* bar = band->MainToolBar();
      const int index = bar && ::IsWindow(bar->GetSafeHwnd()) ? bar->CommandToIndex(id) : -1;
      if (index < 0 || !band->Visible()) {
        Say("the tool bar's button " + std::to_string(id) + (index < 0 ? " is not there" : " is not shown"));
        continue;
      }
      CRect item;
      bar->GetItemRect(index, &item);
      bar->ClientToScreen(&item);
      ClickAt(item.CenterPoint());
      Say("the tool bar's button " + std::to_string(id) + " pressed, the page shows " +
          static_cast<const char*>(PageDisplay(main)));
    } else {
      // ID:N
      const UINT id = static_cast<UINT>(strtoul(step.c_str(), nullptr, 10));
      const size_t colon = step.find(':');
      const int downs = colon == std::string::npos ? 0 : atoi(step.c_str() + colon + 1);
      CButtonXP* button = band->FindButton(id);
      if (!button || !band->Visible() || !button->IsWindowVisible()) {
        Say("the band's button " + std::to_string(id) + (button ? " is not shown" : " is not there"));
        continue;
      }
      int menus = 0;
      AnswerTrackedMenus(&menus, [downs](HWND menu) { PostMenuKeys(menu, downs, downs > 0); });
      ClickAt(Centre(button->GetSafeHwnd()));
      platform::test::SetModalHandler({});
      platform::test::Pump();
      CString caption;
      button->GetWindowText(caption);
      Say("the band's button " + std::to_string(id) + " " + static_cast<const char*>(caption) + " tracked " +
          std::to_string(menus) + " menu, " + (downs > 0 ? "item " + std::to_string(downs) + " taken" : "closed") +
          ", the page shows " + static_cast<const char*>(PageDisplay(main)));
    }
  }
}

}  // namespace qshell
