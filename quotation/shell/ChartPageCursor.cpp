// The chart page's demonstration of the K-line cursor keys and of the keys
// that switch its indicator figure: the keys go to the K-line view as the
// user's do, and what each leaves is traced.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/ChartPage.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/foundation/helpers/MessagePump.h"

namespace chartpage_cursor {

// The Ctrl key reaches the key state through the message queue: its
// messages are taken until the state is `down` (at most a few seconds).
void AwaitCtrl(bool down) {
  const DWORD until = ::GetTickCount() + 5000;
  while ((::GetKeyState(VK_CONTROL) < 0) != down && ::GetTickCount() < until) {
    const messagepump::Taken taken = messagepump::RunOneWaiting();
    // the program's end leaves the wait and stays for the program's loop
    if (taken == messagepump::Taken::Quit) return;
    if (taken == messagepump::Taken::Nothing) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
}

}  // namespace chartpage_cursor

namespace qshell {

using chartpage_cursor::AwaitCtrl;

void CChartPage::DemonstrateKLineCursorKeys() {
  if (!getenv("QUOTATION_KLINE_KEYS") || m_cursorKeysDemonstrated) return;
  m_cursorKeysDemonstrated = true;
  m_cursorKeysSince = ::GetTickCount();
  RunFromMessageLoop(&CChartPage::PressKLineCursorKeys);
}

void CChartPage::PressKLineCursorKeys() {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CQVView* view = m_klineHost;
  if (!kline || !view || !::IsWindow(view->GetSafeHwnd())) return;
  // The keys walk the bars the page frames' refresh pass leaves (the one
  // the program begins once the session's prices came): its answer takes
  // the place of the newest bars and lays the page out again, which must
  // not come between two keys (the picture and the Ctrl key take the
  // program's messages). The step comes again from the message loop until
  // a pass has ended and the pane took its refresh's answer (bounded).
  if ((FrameRefreshPasses() == 0 || FrameRefreshRunning() || kline->Road().RefreshAwaited()) &&
      static_cast<int>(::GetTickCount() - m_cursorKeysSince) < 20000) {
    RunFromMessageLoop(&CChartPage::PressKLineCursorKeys);
    return;
  }
  CDrawTechKLine* figure = kline->FindFigure(KLineFigureId::KLine);
  if (!figure) return;
  const struct {
    const char* name;
    UINT key;
    bool ctrl;
  } keys[] = {{"Up", VK_UP, false},       {"Up", VK_UP, false},         {"Right", VK_RIGHT, false},
              {"Right", VK_RIGHT, false}, {"End", VK_END, false},       {"Home", VK_HOME, false},
              {"Left", VK_LEFT, false},   {"Ctrl+Home", VK_HOME, true}, {"End", VK_END, false},
              {"Down", VK_DOWN, false},   {"Up", VK_UP, false}};
  const char* picture = getenv("QUOTATION_KLINE_KEYS");
  for (const auto& key : keys) {
    if (&key == &keys[2])
      printf("Quotation: K-line cursor keys on %s, %d bars, page %d to %d\n",
             kline->GetStock() ? kline->GetStock()->GetCode().GetString() : "", figure->DataCount(),
             figure->FirstShown(), figure->DrawEnd() - 1);
    if (key.ctrl) {
      platform::test::KeyDown(VK_CONTROL);
      AwaitCtrl(true);
    }
    view->SendMessage(WM_KEYDOWN, key.key, 1);
    view->SendMessage(WM_KEYUP, key.key, 0xC0000001);
    if (key.ctrl) {
      platform::test::KeyUp(VK_CONTROL);
      AwaitCtrl(false);
    }
    view->UpdateWindow();
    RECT across{}, down{};
    const bool cross = kline->CrossCursorLines(across, down);
    CString title;
    for (const TitleItem& item : kline->TitleOf(kline->RegionCount() - 1)) title += item.text + " ";
    title.TrimRight();
    const int bar = kline->GetCursorIndex();
    RECT box{-1, -1, -1, -1};
    CQVDrawObj* info = kline->GetInfoBox();
    if (info && info->IsVisible()) info->GetRect(box);
    printf(
        "Quotation: K-line key %s: bar %d (%s), first %d, crosshair %s at %d, %d info lines, "
        "info box %d to %d (date %s), title \"%s\"\n",
        key.name, bar, bar >= 0 ? kline->BarTimeText(bar).GetString() : "", figure->FirstShown(),
        cross ? "shown" : "not shown", cross ? static_cast<int>(down.left) : -1,
        static_cast<int>(kline->InfoLines().size()), static_cast<int>(box.left), static_cast<int>(box.right),
        kline->InfoLines().empty() ? "" : kline->InfoLines()[0].GetString(),
        platform::GbkToUtf8(title.GetString()).c_str());
    if (const char* folder = getenv("QUOTATION_PICTURES")) {
      const std::string name = std::string(folder) + "/kline-key-" + std::to_string(&key - keys) + ".png";
      platform::test::SaveWindowPNG(view->GetSafeHwnd(), name.c_str());
    }
    if (info && info->IsVisible())
      printf("Quotation: K-line info box %d to %d high, price plot %d to %d\n", static_cast<int>(box.top),
             static_cast<int>(box.bottom), static_cast<int>(figure->PlotRect().top),
             static_cast<int>(figure->PlotRect().bottom));
    if (key.key == VK_HOME && !key.ctrl && strcmp(picture, "1") != 0 &&
        platform::test::SaveWindowPNG(view->GetSafeHwnd(), picture))
      printf("Quotation: picture of the K-line cursor: %s\n", picture);
  }
  PressKLineIndicatorKeys();
  fflush(stdout);
}

void CChartPage::PressKLineIndicatorKeys() {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CQVView* view = m_klineHost;
  CPublicData* settings = GetPublicData();
  CString list;
  for (int index = 0; !settings->GetCommonIndicatorName(index).IsEmpty(); ++index)
    list += settings->GetCommonIndicatorName(index) + " ";
  list.TrimRight();
  printf("Quotation: K-line common indicators \"%s\"\n", list.GetString());
  // Escape first takes the keyboard's crosshair away
  const struct {
    const char* name;
    UINT key;
  } keys[] = {{"Escape", VK_ESCAPE}, {"*", VK_MULTIPLY}, {".", VK_OEM_PERIOD},   {"/", VK_OEM_2},
              {"End", VK_END},       {"Home", VK_HOME},  {"keypad /", VK_DIVIDE}};
  for (const auto& key : keys) {
    view->SendMessage(WM_KEYDOWN, key.key, 1);
    view->SendMessage(WM_KEYUP, key.key, 0xC0000001);
    view->UpdateWindow();
    CString shown, title;
    for (CDrawTechKLine* figure : kline->Figures())
      if (figure->IsVisible()) shown += CString(kline->FigureName(figure).c_str()) + " ";
    shown.TrimRight();
    for (const TitleItem& item : kline->TitleOf(1)) title += item.text + " ";
    title.TrimRight();
    RECT across{}, down{};
    printf("Quotation: K-line indicator key %s: crosshair %s, figures \"%s\", second title \"%s\"\n", key.name,
           kline->CrossCursorLines(across, down) ? "shown" : "not shown", shown.GetString(),
           platform::GbkToUtf8(title.GetString()).c_str());
    if (const char* folder = getenv("QUOTATION_PICTURES")) {
      const std::string name = std::string(folder) + "/kline-indicator-" + std::to_string(&key - keys) + ".png";
      platform::test::SaveWindowPNG(view->GetSafeHwnd(), name.c_str());
    }
  }
}

}  // namespace qshell
