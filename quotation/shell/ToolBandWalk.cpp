/*
 * Plays a comma-separated list of steps on the live tool band with simulated mouse input and
 * prints what came of each one. RunToolBandWalk first brings a chart page to the front, then takes
 * the steps from left to right. The steps share the pointer's place and the band's state, so a
 * press, menu or lock step needs the band to be visible already, for instance after "hover".
 * Positions are screen coordinates, and messages are pumped after input because the band reacts
 * while they are handled. A step whose button is absent or hidden is reported and passed over.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/controls/bars/HoverTrack.h"
#include "quotation/shell/ChartPage.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/MenuSweep.h"
#include "quotation/shell/ToolBand.h"

namespace qshell {

namespace {
// About three seconds for the band's pointer watch (every 500 ms).
constexpr int MostWaits = 60;
// 60 waits of 50 ms make 3000 ms, room for about six turns of the 500 ms watch.
constexpr unsigned WaitStepMs = 50;

// The text comes in as GBK, as the captions do, and leaves as UTF-8. The flush puts each line out
// before the next step runs.
void Say(const std::string& gbk) {
  printf("Quotation: %s\n", platform::GbkToUtf8(gbk.c_str()).c_str());
  fflush(stdout);
}

// Pumps until the band's visibility is `shown`; whether it came.
bool WaitForBand(CToolBand* band, bool shown) {
  // Returns at the first look that finds the wanted state. Pumping instead of sleeping lets the
  // pointer watch run between the looks.
  for (int i = 0; i < MostWaits; ++i) {
    if (band->Visible() == shown) return true;
    platform::test::PumpFor(WaitStepMs);
  }
  // The last pump may have brought the change after the loop's last look.
  return band->Visible() == shown;
}

CString PageDisplay(CMainFrame* main) {
  CQVView* view = FindFramePageView(GetActiveChildFrame(main));
  const DisplayRequest* request = view ? view->GetDisplayRequest() : nullptr;
  CString text("nothing");
  if (request) text.Format("%d", request->kind);
  // For these two kinds the low byte of the flags is the period: kind 105 with flags 0x0205 gives
  // "105 of period 5".
  if (request && (request->kind == 105 || request->kind == 36))
    text.AppendFormat(" of period %u", request->flags & 0xFF);
  return text;
}

POINT Centre(HWND hwnd) {
  const RECT r = platform::test::ScreenRect(hwnd);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The band's lock button when the band shows it, else null (and says why).
CLockBtn* ShownLockButton(CToolBand* band, CWnd* host) {
  // FromHandlePermanent gives just an object already attached to the handle, not a temporary
  // wrapper, so a missing control and one of another class both end as null here.
  auto* lock =
      host ? dynamic_cast<CLockBtn*>(CWnd::FromHandlePermanent(::GetDlgItem(host->m_hWnd, LockButtonId))) : nullptr;
  if (lock && band->Visible() && lock->IsWindowVisible()) return lock;
  Say(lock ? "the lock button is not shown" : "the band has no lock button");
  return nullptr;
}

// The frame of the lock picture (0 to 3) the button shows where it last
// drew it, -1 for none of them; -2 without the picture.
int ShownLockFrame(CLockBtn* lock) {
  // Compares the pixels on the screen with each quarter of the picture. The result is -1 too when
  // the picture's rows cannot be read or the button has no image rectangle yet.
  CBitmap picture;
  if (!picture.LoadBitmap(LockButtonBitmapId)) return -2;
  BITMAP info{};
  picture.GetBitmap(&info);
  BITMAPINFO format{};
  // The negative height asks for rows from the top down, so row y of the bits matches row y on the
  // button.
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), info.bmWidth, -info.bmHeight, 1, 32, BI_RGB};
  std::vector<uint32_t> bits(size_t(info.bmWidth) * size_t(info.bmHeight));
  HDC screen = ::GetDC(nullptr);
  const int rows = ::GetDIBits(screen, static_cast<HBITMAP>(picture.GetSafeHandle()), 0, info.bmHeight, bits.data(),
                               &format, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // The four frames stand side by side: a picture 64 wide has frames of 16.
  const int width = info.bmWidth / 4;
  if (rows != info.bmHeight || width < 1 || lock->m_rcImage.IsRectEmpty()) return -1;
  // A pending repaint has to be done before the pixels are read, or the former frame would be
  // found.
  platform::test::Pump();
  // One differing pixel rules a frame out; of frames that look the same the lowest number is
  // returned.
  for (int frame = 0; frame < 4; ++frame) {
    bool same = true;
    for (int y = 0; same && y < info.bmHeight; ++y)
      for (int x = 0; same && x < width; ++x) {
        // With a picture 64 wide, pixel x 3, y 1 of frame 2 is at 1 * 64 + 2 * 16 + 3 = 99.
        const uint32_t bit = bits[size_t(y) * size_t(info.bmWidth) + size_t(frame * width + x)];
        const COLORREF shown =
            platform::test::WindowPixel(lock->m_hWnd, lock->m_rcImage.left + x, lock->m_rcImage.top + y);
        // A 32-bit DIB pixel holds red in bits 16 to 23, while a COLORREF holds it in the low
        // byte, so the channels are taken apart: 0x00FF8000 becomes RGB(255, 128, 0).
        same = shown == RGB((bit >> 16) & 0xFF, (bit >> 8) & 0xFF, bit & 0xFF);
      }
    if (same) return frame;
  }
  return -1;
}

std::string LockFrameText(int frame) {
  return frame == -2 ? "no picture" : frame < 0 ? "none of its picture's frames" : "frame " + std::to_string(frame);
}

// The move comes first so that the pointer is over the target before the button goes down. The
// closing pump handles whatever the click posted.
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
  // Activates the first chart page found among the MDI children; without one the page in front
  // stays.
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
    // Moved on before the step runs, so that a `continue` below goes to the next step. A null ends
    // the loop after the last one.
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
        // On a last line without a newline `nl` is npos, and substr cuts the too large count to
        // the rest of the text.
        Say(described.substr(from, nl - from));
        from = nl == std::string::npos ? described.size() : nl + 1;
      }
      // Both pictures of one hover share a number, counted from 1: band-1.png goes with
      // frame-1.png.
      if (pictures && came) {
        ++shots;
        const std::string folder(pictures);
        platform::test::SaveWindowPNG(band->Host()->GetSafeHwnd(),
                                      (folder + "/band-" + std::to_string(shots) + ".png").c_str());
        platform::test::SaveWindowPNG(main->GetSafeHwnd(),
                                      (folder + "/frame-" + std::to_string(shots) + ".png").c_str());
      }
    } else if (step == "away") {
      // A locked band does not go, so this step then waits the full time and says that it stays.
      POINT at = Centre(main->m_hWndMDIClient);
      platform::test::MouseMove(at.x, at.y);
      Say(WaitForBand(band, false) ? "the tool band goes with the pointer on the pages"
                                   : "the tool band stays with the pointer on the pages");
    } else if (step == "toggle") {
      main->SendMessage(WM_COMMAND, ToolBandCommand);
      platform::test::Pump();
      // Switch and visibility are told apart because a band that is switched on but shows on
      // demand is hidden while the pointer is elsewhere.
      Say(std::string("the main tool bar is switched ") + (main->IsMainToolBarShown() ? "on" : "off") + ", the band " +
          (band->Visible() ? "shown" : "hidden"));
    } else if (step == "lock") {
      CWnd* host = band->Host();
      CLockBtn* lock = ShownLockButton(band, host);
      if (!lock) continue;
      platform::test::Pump();
      // one click after the other on the same spot would be a double click
      static int clicks = 0;
      POINT at = Centre(lock->m_hWnd);
      // With the centre at 500 the clicks fall on 496, 504, 496 and so on. The counter is static,
      // so the change of sides goes on across lock steps and calls.
      at.x += clicks++ % 2 ? 4 : -4;
      platform::test::MouseMove(at.x, at.y);
      platform::test::Pump();
      // Read before the click, while the pointer still rests on the button.
      const int over = ShownLockFrame(lock);
      ClickAt(at);
      // off the button, onto the band below it
      const RECT room = platform::test::ScreenRect(host->m_hWnd);
      platform::test::MouseMove(at.x - 40, (room.top + room.bottom) / 2);
      platform::test::Pump();
      Say(std::string("the lock button shows ") + LockFrameText(over) + " over it, is clicked " +
          (lock->m_bLocked ? "locked" : "unlocked") + " and shows " + LockFrameText(ShownLockFrame(lock)) + " off it");
    } else if (step == "lock-twice") {
      // two clicks on the same spot, the second within the double-click time
      CWnd* host = band->Host();
      CLockBtn* lock = ShownLockButton(band, host);
      if (!lock) continue;
      const POINT at = Centre(lock->m_hWnd);
      ClickAt(at);
      // Kept now, since the second click may change the state again.
      const bool first = lock->m_bLocked != 0;
      ClickAt(at);
      Say(std::string("the lock button clicked twice quickly is ") + (first ? "locked" : "unlocked") + ", then " +
          (lock->m_bLocked ? "locked" : "unlocked"));
    } else if (step.compare(0, 6, "press=") == 0) {
      const UINT id = static_cast<UINT>(strtoul(step.c_str() + 6, nullptr, 10));
      CNewToolBar* bar = band->MainToolBar();
      // -1 stands for no tool bar, a destroyed one, or one without this command.
      const int index = bar && ::IsWindow(bar->GetSafeHwnd()) ? bar->CommandToIndex(id) : -1;
      if (index < 0 || !band->Visible()) {
        Say("the tool bar's button " + std::to_string(id) + (index < 0 ? " is not there" : " is not shown"));
        continue;
      }
      CRect item;
      // The item's rectangle is in the bar's client coordinates, but ClickAt takes screen ones.
      bar->GetItemRect(index, &item);
      bar->ClientToScreen(&item);
      ClickAt(item.CenterPoint());
      Say("the tool bar's button " + std::to_string(id) + " pressed, the page shows " +
          static_cast<const char*>(PageDisplay(main)));
    } else {
      // ID:N
      const UINT id = static_cast<UINT>(strtoul(step.c_str(), nullptr, 10));
      const size_t colon = step.find(':');
      // "28775:3" gives id 28775 and 3 items down; "28775" alone gives 0, which closes the menu.
      const int downs = colon == std::string::npos ? 0 : atoi(step.c_str() + colon + 1);
      CButtonXP* button = band->FindButton(id);
      if (!button || !band->Visible() || !button->IsWindowVisible()) {
        Say("the band's button " + std::to_string(id) + (button ? " is not shown" : " is not there"));
        continue;
      }
      int menus = 0;
      // Arranged before the click, because the menu runs its own message loop and ClickAt does not
      // return until it has closed.
      AnswerTrackedMenus(&menus, [downs](HWND menu) { PostMenuKeys(menu, downs, downs > 0); });
      ClickAt(Centre(button->GetSafeHwnd()));
      // Cleared so that a later step's menu or dialog is not answered with this step's keys.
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
