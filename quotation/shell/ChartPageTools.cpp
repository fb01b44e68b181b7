// The chart page's demonstrations of the Gann views and of the K-line range
// menu: each driven from the message loop as the user's input comes, its
// menus and dialogs answered by the keys and buttons the user would press.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>

#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/kline/GannAnalysis.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/ChartPage.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/MenuSweep.h"
#include "quotation/foundation/helpers/MessagePump.h"

namespace qshell {

namespace {

constexpr const char* MenuClass = "#32768";
constexpr const char* DialogClass = "#32770";

std::string ClassName(HWND window) {
  char kind[32] = {};
  ::GetClassName(window, kind, sizeof kind);
  return kind;
}

// Answers each tracked menu and dialog once, in the order they come: a
// menu with its keys, a dialog with the step given for it.
class ModalAnswers {
 public:
  std::function<void(HWND)> menuKeys;
  std::function<void(HWND)> dialog;
  int menus = 0;
  std::string menuName = "menu";  // of the menu's picture
  std::string captions;           // of the dialogs, in UTF-8, "|" between them
  ModalAnswers() {
    platform::test::SetModalHandler([this](HWND modal) {
      if (!modal || modal == answered_) return;
      const std::string kind = ClassName(modal);
      if (kind == MenuClass) {
        answered_ = modal;
        ++menus;
        if (const char* folder = getenv("QUOTATION_PICTURES"))
          platform::test::SaveWindowPNG(modal, (std::string(folder) + "/" + menuName + ".png").c_str());
        if (menuKeys) menuKeys(modal);
      } else if (kind == DialogClass) {
        answered_ = modal;
        captions += (captions.empty() ? "" : "|") + platform::GbkToUtf8(platform::test::Text(modal));
        if (dialog) dialog(modal);
        else ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      }
    });
  }
  ~ModalAnswers() {
    if (getenv("QUOTATION_CLOSE_MODALS")) {
      if (CWnd* main = AfxGetMainWnd()) CloseModalsWithCancel(main->GetSafeHwnd());
    } else {
      platform::test::SetModalHandler({});
    }
  }
  // The next menu or dialog is another even when it takes a handle again.
  void Next() { answered_ = nullptr; }

 private:
  HWND answered_ = nullptr;
};

void PostKeys(HWND menu, std::initializer_list<UINT> keys) {
  for (UINT key : keys) ::PostMessage(menu, WM_KEYDOWN, key, 0);
}

// Takes the commands a tracked menu posted to its owner.
void TakeCommands(HWND owner) {
  MSG message;
  while (messagepump::TakeMessage(message, owner, WM_COMMAND, WM_COMMAND)) ::DispatchMessage(&message);
}

void SavePicture(CQVView* view, const char* name) {
  const char* folder = getenv("QUOTATION_PICTURES");
  if (!folder || !view) return;
  view->Invalidate(FALSE);
  view->UpdateWindow();
  platform::test::SaveWindowPNG(view->GetSafeHwnd(), (std::string(folder) + "/" + name + ".png").c_str());
}

// The code of the page's instrument.
std::string CodeOf(const StockUserInfo* stock) { return stock ? std::string(stock->GetCode().GetString()) : ""; }

}  // namespace

void CChartPage::DemonstrateGannViews() {
  if (!getenv("QUOTATION_GANN") || m_gannDemonstrated) return;
  m_gannDemonstrated = true;
  RunFromMessageLoop(&CChartPage::DriveGannViews);
}

void CChartPage::DriveGannViews() {
  CQVView* view = m_klineHost;
  CWnd* main = AfxGetMainWnd();
  if (!view || !main || !::IsWindow(view->GetSafeHwnd())) return;
  ModalAnswers answers;
  // the main menu's command, as the menu sends it to the main frame
  auto open = [&](UINT command) {
    main->SendMessage(WM_COMMAND, command);
    view->Invalidate(FALSE);
    view->UpdateWindow();
    return dynamic_cast<CCutGannAnalysis*>(view->GetActivePane());
  };
  // a right click on the view's centre: the menu shown, its item of the
  // place given chosen with the keys (separators are skipped)
  auto choose = [&](int place) {
    RECT client{};
    view->GetClientRect(&client);
    const LPARAM at = MAKELPARAM((client.left + client.right) / 2, (client.top + client.bottom) / 2);
    answers.Next();
    answers.menuKeys = [place](HWND menu) {
      for (int i = 0; i < place; ++i) ::PostMessage(menu, WM_KEYDOWN, VK_DOWN, 0);
      ::PostMessage(menu, WM_KEYDOWN, VK_RETURN, 0);
    };
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
    view->SendMessage(WM_RBUTTONUP, 0, at);
    TakeCommands(view->GetSafeHwnd());
    TakeCommands(main->GetSafeHwnd());
  };
  // "参数设置..." (the fifth item) with its dialog answered
  auto editParams = [&](std::function<void(HWND)> dialog) {
    answers.dialog = std::move(dialog);
    choose(5);
  };
  // what the view shows: "square", "hexagon", "K-line" or "other"
  auto shownIn = [](CQVView* page) -> std::string {
    CQVBase* active = page ? page->GetActivePane() : nullptr;
    if (auto* gannPane = dynamic_cast<CCutGannAnalysis*>(active)) {
      if (dynamic_cast<CDrawGannSquare*>(gannPane->GetTool())) return "square";
      if (dynamic_cast<CDrawGannHexagon*>(gannPane->GetTool())) return "hexagon";
    }
    return dynamic_cast<CCutTechAnalysis*>(active) ? "K-line" : "other";
  };
  auto shown = [&] { return shownIn(view); };
  // the page in front (the technical analysis may open in a page of its own)
  auto inFront = [&] {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(main);
    CQVView* page = frame ? FindFramePageView(GetActiveChildFrame(frame)) : nullptr;
    return shownIn(page ? page : view);
  };
  std::string switched;
  CString square = "none", hexagon = "none", edited = "none";
  answers.menuName = "gann_square_menu";
  int squareCells = 0, gridAfter = 0, squareMenu = 0, hexagonMenu = 0;
  if (CCutGannAnalysis* pane = open(gann::SquareId)) {
    SavePicture(view, "gann_square");
    if (auto* tool = dynamic_cast<CDrawGannSquare*>(pane->GetTool())) {
      square = tool->GetTitle();
      squareCells = static_cast<int>(tool->Cells().size());
      squareMenu = pane->GetContextMenuId(0, 0, 0);
      // the dialog: an eleven-cell grid, numbers shown
      editParams([](HWND dialog) {
        ::SendMessage(::GetDlgItem(dialog, 10297), CB_SETCURSEL, 2, 0);
        ::CheckDlgButton(dialog, 10131, BST_CHECKED);
        SavePictureOfDialog(dialog, "gann_square_dialog");
        ::PostMessage(dialog, WM_COMMAND, IDOK, 0);
      });
      view->UpdateWindow();
      gridAfter = tool->columns;
      edited = tool->GetTitle();
      SavePicture(view, "gann_square_edited");
      // the menu's other tool (the third item), then the main menu's square again
      choose(3);
      switched = shown();
      open(gann::SquareId);
      switched += ", " + shown();
    }
  }
  if (CCutGannAnalysis* pane = open(gann::HexagonId)) {
    SavePicture(view, "gann_hexagon");
    if (CDrawGannBase* tool = pane->GetTool()) {
      hexagon = tool->GetTitle();
      hexagonMenu = pane->GetContextMenuId(0, 0, 0);
      answers.menuName = "gann_hexagon_menu";
      editParams([](HWND dialog) {
        SavePictureOfDialog(dialog, "gann_hexagon_dialog");
        ::PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      });
      // "技术分析" (the second item): the page in front
      choose(2);
      switched += ", " + inFront();
    }
  }
  printf(
      "Quotation: the Gann square of %s shows %d cells, menu %d (%s); its parameters: grid %d (%s); the hexagon: "
      "menu %d (%s); %d menus, dialogs %s; menus and main menu switched to %s\n",
      CodeOf(m_stock.get()).c_str(), squareCells, squareMenu, platform::GbkToUtf8(square.GetString()).c_str(),
      gridAfter, platform::GbkToUtf8(edited.GetString()).c_str(), hexagonMenu,
      platform::GbkToUtf8(hexagon.GetString()).c_str(), answers.menus, answers.captions.c_str(), switched.c_str());
  fflush(stdout);
}

void CChartPage::SavePictureOfDialog(HWND dialog, const char* name) {
  const char* folder = getenv("QUOTATION_PICTURES");
  if (!folder || !dialog) return;
  platform::test::SaveWindowPNG(dialog, (std::string(folder) + "/" + name + ".png").c_str());
}

void CChartPage::DemonstrateKLineRange() {
  if (!getenv("QUOTATION_KLINE_RANGE") || m_rangeDemonstrated) return;
  m_rangeDemonstrated = true;
  RunFromMessageLoop(&CChartPage::DragKLineRange);
}

void CChartPage::DragKLineRange() {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CQVView* view = m_klineHost;
  if (!kline || !view || !::IsWindow(view->GetSafeHwnd())) return;
  CDrawTechKLine* figure = kline->GetMainFigure();
  if (!figure || figure->Positions().size() < 20) return;
  ModalAnswers answers;
  answers.menuName = "kline_range_menu";
  const RECT plot = figure->PlotRect();
  const int y = (plot.top + plot.bottom) / 2;
  const int first = figure->FirstShown();
  // a right drag with Shift from the sixth shown bar to the seventeenth
  auto drag = [&](std::initializer_list<UINT> keys) {
    const POINT from = view->LPtoDPPoint(POINT{static_cast<int>(figure->Positions()[5].x), y});
    const POINT to = view->LPtoDPPoint(POINT{static_cast<int>(figure->Positions()[16].x), y});
    answers.Next();
    answers.menuKeys = [keys](HWND menu) { PostKeys(menu, keys); };
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(from.x, from.y));
    view->SendMessage(WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(to.x, to.y));
    TakeCommands(view->GetSafeHwnd());
  };
  // "阶段统计": its dialog, closed
  answers.dialog = [](HWND dialog) {
    SavePictureOfDialog(dialog, "kline_range_statistics");
    ::PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  drag({VK_DOWN, VK_DOWN, VK_RETURN});
  // "区间数据复制": the bars on the clipboard, its message answered
  answers.dialog = [](HWND dialog) { ::PostMessage(dialog, WM_COMMAND, IDOK, 0); };
  drag({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
  std::string text;
  if (::OpenClipboard(nullptr)) {
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
      if (const char* held = static_cast<const char*>(::GlobalLock(data))) text = held;
      ::GlobalUnlock(data);
    }
    ::CloseClipboard();
  }
  int lines = 0;
  for (char c : text) lines += c == '\n';
  const std::vector<KLineBar>& bars = kline->Working();
  const bool firstCopied = first + 5 < static_cast<int>(bars.size()) &&
                           text.find("\r\n" + std::to_string(bars[first + 5].date) + "\t") != std::string::npos;
  // "放大": the range fills the page
  drag({VK_DOWN, VK_RETURN});
  printf(
      "Quotation: the K-line range menu of %s: %d menus, dialogs %s; %d lines copied, %s; zoomed to %d bars from %d\n",
      CodeOf(m_stock.get()).c_str(), answers.menus, answers.captions.c_str(), lines,
      firstCopied ? "the first the press's bar" : "not from the press's bar", figure->ShownCount(),
      figure->FirstShown() - first);
  fflush(stdout);
}

}  // namespace qshell
