/*
 * Builds page files on disk and the shape strings their layouts are compared with. The chart page
 * is assembled as PageFileNode records and handed to SavePageFile, while the nested and K-line
 * pages are built as live views in a popup frame and saved with SavePageViews. Both live builders
 * keep one order: create the frame, register its page state, build the views, rebuild the pane
 * array, save, then take the views down before the frame is unregistered and destroyed.
 */
#include "page_layouts.h"

#include <memory>
#include <regex>
#include <string>

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/views/FinanceView.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/TabManagerView.h"

const char* const NestedPageShape =
    "columns(CQVSplitViewBase#2 rows(CQVSplitViewBase#3, CQVSplitViewBase#4), "
    "CQVSplitViewBase#5 tabs[未知=CQVGraphicFinanceView*])";

const char* const ChartPageShape =
    "columns(CQVSplitViewBase#2 tabs[未知=CViewQuote*], CQVSplitViewBase#3 tabs[未知=CViewQuote*])";

std::string WithoutSizes(const std::string& layout) {
  // The pattern needs the blank before the digits, so a number such as the one in
  // "CQVSplitViewBase#2" stays: "A#2 120x80 tabs" becomes "A#2 tabs".
  return std::regex_replace(layout, std::regex(" [0-9]+x[0-9]+"), "");
}

std::string PageShape(const std::string& layout) {
  const std::string shape = WithoutSizes(layout);
  // The sizes must be gone before this search. From "Page 1000x600 columns(...)" the first blank
  // now leads to "columns(...)" instead of to the size. A line of one word gives an empty shape.
  const size_t space = shape.find(' ');
  return space == std::string::npos ? "" : shape.substr(space + 1);
}

std::unique_ptr<PageFileNode> ChartUnitNode(const char* code, int32_t kind, uint32_t flags) {
  auto leaf = std::make_unique<PageFileNode>();
  leaf->nodeClass = pagefile::SplitCellClass;
  leaf->pageKind = kind == 105 ? 4 : 3;
  leaf->request.kind = kind;
  leaf->request.flags = flags;
  leaf->request.code.type = static_cast<short>(0x6101);
  SetFixedText(leaf->request.code.code, sizeof leaf->request.code.code, code);
  leaf->hostedClass = "CViewQuote";
  leaf->contentId = -1;
  leaf->viewStyle = baseview::DefaultViewStyle;  // the side bar shown at the top
  return leaf;
}

void SetSplitNode(PageFileNode& node, int32_t state, int32_t kind, uint16_t first, uint16_t second, uint16_t across) {
  node.nodeClass = pagefile::SplitCellClass;
  node.pageKind = 4;
  node.pageState = state;
  node.request.kind = kind;
  node.layout[0] = LayoutSizeWord(first, 0);
  node.layout[1] = LayoutRatioWord(0.5f);
  node.layout[2] = LayoutSizeWord(second, 0);
  node.layout[3] = LayoutSizeWord(across, 0);
}

bool WriteChartPageFile(const char* path) {
  std::vector<PageFileNode> views(1);
  // The reference points into the vector, so `views` must not grow while `root` is in use.
  PageFileNode& root = views[0];
  SetSplitNode(root, pagefile::ColumnsState, 105, 500, 500, 600);
  // The shift binds before the "or": 3 << 16 | 6 is 0x30006, with the region count in the high
  // word and 6 in the low one.
  root.children[0] = ChartUnitNode("AUTD", 105, 6 | 3 << 16);  // day bars in three regions
  root.children[1] = ChartUnitNode("AGTD", 96, 48);
  return SavePageFile(path, views);
}

bool WriteNestedPageFile(const char* path) {
  RegisterViewClass(RUNTIME_CLASS(CQVGraphicFinanceView));  // as the program's templates do
  CWnd frame;
  if (!frame.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1000, 600, nullptr, 0)) return false;
  CPageFrameState state;
  RegisterPageFrame(&frame, &state);
  bool written = false;
  {
    // The inner block ends the page's life while the frame and its registered state still exist.
    CViewCutPage root;
    if (root.CreateView(&frame, CRect(0, 0, 1000, 600), 1)) {
      root.pageKind = 4;
      root.displayRequest.kind = 105;
      root.displayRequest.code.type = static_cast<short>(0x6100);
      SetFixedText(root.displayRequest.code.code, sizeof root.displayRequest.code.code, "AUTD");
      const uint32_t layout[4] = {LayoutSizeWord(700, 0), LayoutRatioWord(0.7f), LayoutSizeWord(300, 0),
                                  LayoutSizeWord(600, 0)};
      // The order matters: the first half exists to be split into rows only after the column split
      // succeeded. A failure at either step leaves `unit` null, so nothing is saved and the
      // cleanup below still runs.
      auto* unit = root.LoadSplit(cutpage::TwoColumns, layout) && root.m_pFirstPage->ResplitPage(cutpage::TwoRows)
                       ? dynamic_cast<CQVSplitViewBase*>(root.m_pSecondPage)
                       : nullptr;
      if (unit && unit->CreateTabPage(RUNTIME_CLASS(CQVGraphicFinanceView), "财务", true, -1)) {
        CViewCutPage::RebuildPaneArray(&root, &state.pages);
        written = SavePageViews(path, {&root});
      }
      root.DestroyWindow();
    }
  }
  UnregisterPageFrame(&frame);
  frame.DestroyWindow();
  return written;
}

bool WriteKLinePageFile(const char* path) {
  CWnd frame;
  if (!frame.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1000, 600, nullptr, 0)) return false;
  CPageFrameState state;
  RegisterPageFrame(&frame, &state);
  bool written = false;
  {
    // the page file template's view, hosting a page view that shows the K-line
    CQVSplitViewBase root;
    CViewCutPage* page = root.CreateView(&frame, CRect(0, 0, 1000, 600), 1)
                             ? root.CreateTabPage(RUNTIME_CLASS(CViewCutPage), "K线", true, -1)
                             : nullptr;
    if (page) {
      page->pageKind = 4;
      page->displayRequest.kind = 105;
      page->displayRequest.flags = 6 | 2 << 16;  // day bars in two regions
      page->displayRequest.code.type = static_cast<short>(0x6101);
      SetFixedText(page->displayRequest.code.code, sizeof page->displayRequest.code.code, "AUTD");
      CCutTechAnalysis pane;
      // Two groups, matching the two regions set in the request's flags above.
      pane.ApplyFigureList(false, {{"KLINE", "MA"}, {"KDJ"}});
      page->activePane = &pane;
      CViewCutPage::RebuildPaneArray(&root, &state.pages);
      written = SavePageViews(path, {&root});
      // The pane is a local of this block, so the page must let go of it before the block ends;
      // otherwise the page would hold a dangling pointer when its window is destroyed below.
      page->activePane = nullptr;
    }
    root.DestroyWindow();
  }
  UnregisterPageFrame(&frame);
  frame.DestroyWindow();
  return written;
}
