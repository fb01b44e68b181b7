#pragma once
// The program's first chart page: a page frame of the chart page template
// (the new-window template, its document view the chart page's view with the
// right information panel) that shows the first instrument's day K-line in
// its document view and the instrument's intraday trend in a second page
// view above it. The content waits for the quote session's instrument list,
// then makes the panes through the pane factories the trend and K-line
// folders register. The panes' requests leave on the page frames' road (the
// chart library's batch, sent at once through the page frame in front, the
// program's quote session), then the page subscribes its instrument's
// pushes; the answers the main frame relays to the page are the panes'
// (and go on to its right panel). The K-line pane is
// shown through the document view's display request (a K-line request of the
// instrument), so the view makes, keeps and frees it; the trend pane is the
// content's. Every other message is the frame's own: its commands, keys and
// page services are the page frames' ones.
#include <afxwin.h>

#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/ChartView.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/shell/ChildFrame.h"

class CCutBase;
class StockUserInfo;

namespace qshell {

class CChartPage : public FramePageContent {
 public:
  // Opens the page through the document services' new window (null when
  // that or the page views' maker is not installed, or the page did not
  // open). The frame owns the content.
  static CChartPage* Open(CMDIFrameWnd* main);
  // The text of the page's first caption ("技术分析-" and it).
  static constexpr const char* Title = "走势图与K线图";
  // The chart page content of a frame; null for another frame.
  static CChartPage* Of(CWnd* frame);
  ~CChartPage() override;

  CQVChildFrame* Frame() const { return m_frame; }
  CCutBase* TrendPane() const { return m_trend; }
  CCutBase* KLinePane() const { return m_kline; }
  // The views the panes draw in: the page view above, the document view.
  CQVView* TrendView() const { return m_trendHost; }
  CQVView* KLineView() const { return m_klineHost; }

  bool OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void LayoutIn(const RECT& area) override;
  bool OpensAtEveryStart() const override { return true; }

  // The K-line pane asks for its bars again (F8 with its own period, a
  // forced reload), and what it then holds is traced: with the program's
  // quote link closed, the local store's answer.
  void AskKLineAgain();

 private:
  // Runs the step from the message loop, as the user's input comes: a
  // menu's or dialog's loop inside the handler of an answer would take the
  // answers after it. A page destroyed first runs nothing.
  void RunFromMessageLoop(void (CChartPage::*step)());
  CChartPage() = default;
  // The requester keys of the page's own panes and objects.
  std::vector<uint32_t> OwnRequesters() const;
  // The panes' send routine: this page's batches at once, without
  // subscriptions; those of other pages' panes on their own road.
  void InstallPaneRoute();
  void TakeNotification(LPARAM lParam);
  // Redraws the panes' views at once.
  void Repaint();
  void MakePanes(uint16_t codeType, const std::string& code, const std::string& name, int previousClose);
  // Places the two views in the area and their panes over them.
  void Layout();
  void TraceDrawn();
  // The panes that show the server's data traced (and told to the
  // program's listener) as the page frames' views tell theirs; `answer` is
  // the type of the answer taken.
  void TracePanesShown(uint16_t answer);
  // What a real-time push changed in the panes (with QUOTATION_TRACE).
  void TracePush();
  // A formula dropped on the page goes to the trend pane; whether it took it.
  bool TakeFormulaDrop(void* formula);
  void DemonstrateDrop();
  // The keyboard wizard's instrument (the code words of its record) becomes
  // the chosen instrument the trend pane's Enter takes; whether it did.
  bool TakeWizardChoice(const uint8_t* choice);
  void DemonstrateWizardChoice();
  // QUOTATION_TREND_CURSOR: once the trend is drawn, Left puts the trend
  // pane's cursor on its last point, which fills the pane's information box.
  void DemonstrateTrendCursor();
  // QUOTATION_KLINE_PERIOD names a period kind: once the day bars are drawn
  // the K-line pane turns to it as its period command does.
  void DemonstrateKLinePeriod();
  // QUOTATION_KLINE_FORMULA names a technical formula of the chart settings
  // (the program's formula files fill them at start): once the day bars are
  // drawn it takes the place of the pane's last indicator.
  void DemonstrateKLineFormula();
  void TraceKLineFormulaValues(const char* when);
  // QUOTATION_LINE_STUDY names a drawing command (30095 to 30113): once the
  // day bars are drawn the K-line view takes the command and a stroke of
  // the mouse over the price figure (press, drag, release), and what the
  // figure then holds and shows after a repaint is traced.
  void DemonstrateLineStudy();
  // With QUOTATION_LINE_STUDY_BAR the tool comes from the line-study bar:
  // the window menu's command shows the bar and the tool's button is
  // pressed (what the bar and the view then hold is traced); false when
  // the bar is not shown or lacks the button.
  bool PressLineStudyButton(UINT command);
  // QUOTATION_LINE_STUDY_MENU names an item of the line-study menu by its
  // place (1 the first): after the stroke, from the message loop, a right
  // click on the study placed shows the menu, the keyboard chooses the
  // item, and the studies the figure then holds are traced.
  void ClickLineStudyMenu();
  // QUOTATION_KLINE_COMMANDS: the K-line page's menu commands of the list,
  // each as the page's menu sends it, then a double click and a mouse move
  // over the price figure (the crosshair and its info box).
  void DemonstrateKLineCommands();
  // QUOTATION_KLINE_MENUS: right clicks on the price figure's value axis and
  // on the period label, each menu shown answered by the keyboard (the
  // value axis's second item, the periods' "周线图(&W)"), the chosen
  // commands carried out, and the figure's axis and the pane's period traced.
  void DemonstrateKLineFigureMenus();
  void ClickKLineFigureMenus();
  // QUOTATION_KLINE_PAN: the bars widened by the Up key until some lie
  // before the page, then a left drag along the date band under the last
  // figure, and the page's first bar before and after traced.
  void DemonstrateKLinePan();
  void DragKLineDateBand();
  // QUOTATION_STAR_FIELD: the K-line page's star-field command (30035), the
  // page's star field then asked for its report and drawn.
  void DemonstrateStarField();
  // QUOTATION_KLINE_EXPORT: the K-line page's export (30051), its dialog
  // answered with OK (the file it proposes, a text file), and the bars the
  // page shows traced.
  void DemonstrateKLineExport();
  // QUOTATION_GANN: the main menu's "江恩正方" and "江恩六角" shown in the
  // K-line view, each tool's menu at a right click with "参数设置..."
  // chosen and its dialog answered (the square's with an eleven-cell grid,
  // the hexagon's with Cancel), what the tools then show traced. With
  // QUOTATION_PICTURES (a folder) the views and dialogs are saved as PNG.
  void DemonstrateGannViews();
  void DriveGannViews();
  // QUOTATION_KLINE_RANGE: right drags with Shift over twelve bars of the
  // price figure, the range menu answered with "阶段统计" (its dialog
  // closed), "区间数据复制" (its message answered, the clipboard's lines
  // traced) and "放大" (the bars then shown traced).
  void DemonstrateKLineRange();
  void DragKLineRange();
  // With QUOTATION_PICTURES the dialog's picture, NAME.png in that folder.
  static void SavePictureOfDialog(HWND dialog, const char* name);
  void ExportKLinePage();
  // QUOTATION_KLINE_TIP: from the message loop, the mouse over the body of a
  // bar of the price figure, and the data tip it shows traced (a value other
  // than 1 is the path of a picture of the tip).
  void DemonstrateKLineTip();
  void HoverKLineBar();
  // QUOTATION_KLINE_KEYS: from the message loop, once a refresh pass of
  // the page frames has ended and the K-line pane took its refresh's
  // answer, the keys pressed on the K-line view (Up twice to widen the bars, Right, Right, End, Home, Left
  // past the page, Ctrl+Home), each traced with the cursor bar, the page's
  // first bar, the crosshair, the info box and the last region's title; a
  // value other than 1 is the path of a picture of the view after Home.
  // Then Escape, "*", ".", "/", End, Home and the keypad's "/", each traced
  // with the visible figures' indicators and the second region's title.
  void DemonstrateKLineCursorKeys();
  void PressKLineCursorKeys();
  void PressKLineIndicatorKeys();
  // QUOTATION_KLINE_FIGURE_INPUT: from the message loop, a click on a
  // drawn line of the last indicator figure (its line selected), the
  // figure's formula changed and compiled again as the formula manager
  // does ("Compile Update Data" to the main frame with the formula; its
  // lines traced before and after, then the text restored), the quick
  // scroll to the right (28743: the cursor and the page's first bar), and
  // a click on the figure's close button (the figures before and after).
  void DemonstrateKLineFigureInput();
  void ClickKLineFigureInput();
  // A pane paged to another instrument (Page Up or Down, the keyboard
  // wizard's choice) takes the page with it: the other pane turns to it and
  // asks for its data, and the right panel follows.
  void FollowPanesInstrument();
  // QUOTATION_CHART_PAGING names a key code (33 Page Up, 34 Page Down):
  // once the day bars are drawn the key goes to the K-line view, and what
  // both panes and the right panel then show is traced.
  void DemonstratePaging();
  void PressPagingKey();
  void TracePaging();
  void ReleasePanes();

  CQVChildFrame* m_frame = nullptr;
  RECT m_area{};
  // child windows that delete themselves
  CQVView* m_trendHost = nullptr;
  CQVView* m_klineHost = nullptr;
  std::unique_ptr<StockUserInfo> m_stock;
  CCutBase* m_trend = nullptr;  // owned
  CCutBase* m_kline = nullptr;  // its view's, unless the page had to make it
  bool m_klineOwned = false;
  bool m_trendTraced = false, m_klineTraced = false;
  bool m_dropDemonstrated = false;
  bool m_wizardDemonstrated = false, m_wizardTraced = true;
  bool m_cursorDemonstrated = false;
  bool m_studyDemonstrated = false;
  bool m_commandsDemonstrated = false;
  bool m_figureMenusDemonstrated = false;
  bool m_panDemonstrated = false;
  bool m_starFieldDemonstrated = false;
  bool m_gannDemonstrated = false;
  bool m_rangeDemonstrated = false;
  bool m_exportDemonstrated = false;
  bool m_tipDemonstrated = false;
  bool m_cursorKeysDemonstrated = false;
  DWORD m_cursorKeysSince = 0;  // when the keys' step was first queued
  bool m_figureInputDemonstrated = false;
  bool m_pagingDemonstrated = false, m_pagingAwaited = false;
  const char* m_turnedBy = "paged";        // how the page came to the instrument awaited
  int m_klinePeriod = 0;                   // the period demonstrated, 0 before
  int m_tracedPeriod = 0;                  // the K-line pane's period last traced as drawn
  const void* m_viewPaneTraced = nullptr;  // the K-line view's own trend traced
  bool m_klinePeriodTraced = false;
  std::string m_klineFormula;  // the formula placed, empty before
};

}  // namespace qshell
