/*
 * Keeps a map from page name to open frame and carries out the page commands: new, save, save as,
 * open, close and the choice of a window style. Records, documents and dialogs are reached through
 * the functions in PageServices, so SetPageServices has to run before the commands can do their
 * work; each function is tested before it is called. Opening a page finds its record, opens a
 * frame for it, and then gives the frame that record. OpenStylePage builds on this to replace the
 * open frames with the style's default page.
 */
#include "quotation/shell/PageCommands.h"

#include <map>
#include <string>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/config/WindowStyle.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/chart/ChartView.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameFunctions.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageViews.h"

namespace qshell {

namespace {

// The map holds plain pointers and owns no frame, so an entry must go before its frame is
// destroyed. Keys are compared byte for byte, so names that differ only in case are separate
// entries.
std::map<std::string, CQVChildFrame*>& Registry() {
  static std::map<std::string, CQVChildFrame*> map;
  return map;
}

// Made on first use: a higher folder may install its services while the
// program's objects are still being constructed.
PageServices& Pages() {
  static PageServices services;
  return services;
}

void LogStyle(const char* text) {
  CString line;
  line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", "QVChildFrame", __LINE__, text);
  WriteRunLog(line);
}

CQVChildFrame* ActiveFrame() { return dynamic_cast<CQVChildFrame*>(GetActiveChildFrame()); }

int Ask(const CString& text) {
  // MB_DEFBUTTON2 makes No the default, so a hasty Enter does not overwrite a page.
  return ::MessageBoxA(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, text, "", MB_YESNO | MB_DEFBUTTON2);
}

void Tell(const char* text) {
  ::MessageBoxA(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, text, "", MB_OK);
}

// Without the service no page counts as existing, and the overwrite question is not asked.
bool Exists(const CString& name) { return Pages().pageExists && Pages().pageExists(name); }

bool AskOverwrite(const CString& name) {
  CString text;
  text.Format("页面\" %s \"已经存在，是否覆盖？", static_cast<const char*>(name));
  return Ask(text) == IDYES;
}

// Tells the user that a page cannot be opened; its record and file stay.
void TellPageBroken(const CString& name) {
  CString text;
  text.Format(" 抱歉！ \"%s\" 页面不存在或已经损坏,请重新建立。", static_cast<const char*>(name));
  Tell(text);
}

// The frame the page of a record opens in, page loading off meanwhile; a
// page that cannot be opened is told (nothing is deleted) and gives null.
CQVChildFrame* OpenRecordedPage(const FramePage& record, const CString& name) {
  SetPageLoading(false);
  CQVChildFrame* frame = Pages().openPage ? Pages().openPage(record) : nullptr;
  // Switched on again before the result is looked at, so a failed opening leaves it on too, also
  // while the message box is up.
  SetPageLoading(true);
  if (!frame) TellPageBroken(name);
  return frame;
}

}  // namespace

// Gives the frame that holds the name afterwards, which need not be the one passed in. If A is
// entered under "P1" and B asks for "P1", A is returned and B is not entered. Null comes back for
// a null frame and for the two page names that are kept out of the map.
CQVChildFrame* RegisterOpenPage(CQVChildFrame*, const CString& name, CQVChildFrame* frame) {
  if (!frame) return nullptr;
  auto& map = Registry();
  const std::string key(name);
  CQVChildFrame* found = nullptr;
  const CString& current = frame->GetPageRecord().name;
  if (current.CompareNoCase(name) != 0) {
    // The frame is changing its name, so the entry under its old one is dropped.
    map.erase(std::string(current));
  } else {
    auto it = map.find(key);
    if (it != map.end()) return it->second;
  }
  if (name == TechnicalAnalysisPage || name == IndexPageCode) return found;
  auto it = map.find(key);
  if (it != map.end()) return it->second;
  // Removes an entry the frame may still have under another key, so that it is not listed twice.
  UnregisterFramePage(frame);
  map[key] = frame;
  return frame;
}

BOOL UnregisterFramePage(CQVChildFrame* frame) {
  auto& map = Registry();
  for (auto it = map.begin(); it != map.end(); ++it)
    if (it->second == frame) {
      map.erase(it);
      return TRUE;
    }
  return FALSE;
}

BOOL UnregisterOpenPage(const CString& name) {
  auto& map = Registry();
  if (map.erase(std::string(name))) return TRUE;
  // Falls back to the first six characters: when "ABCDEFGH" is not entered, "ABCDEF" is removed
  // instead.
  return map.erase(std::string(name.Left(6))) ? TRUE : FALSE;
}

CQVChildFrame* FindOpenPage(const CString& name) {
  auto& map = Registry();
  auto it = map.find(std::string(name));
  return it == map.end() ? nullptr : it->second;
}

// A snapshot in byte order of the names; callers may register or unregister pages while they walk
// it, but its pointers do not follow frames that close.
std::vector<std::pair<CString, CQVChildFrame*>> OpenPages() {
  std::vector<std::pair<CString, CQVChildFrame*>> out;
  for (auto& entry : Registry()) out.emplace_back(CString(entry.first.c_str()), entry.second);
  return out;
}

// Forgets the frames without closing them.
void ClearOpenPages() { Registry().clear(); }

void SetPageServices(const PageServices& services) { Pages() = services; }
const PageServices& GetPageServices() { return Pages(); }

int NewPage() {
  FramePage record;
  // The first argument selects the dialog's use: 0 for a new page, 1 for save as, 2 for open.
  if (!Pages().pageDialog || !Pages().pageDialog(0, "", record)) return 0;
  record.description = "New";
  if (Exists(record.name) && !AskOverwrite(record.name)) return 0;
  CQVChildFrame* frame = Pages().newPage ? Pages().newPage(record) : nullptr;
  if (!frame) return 0;
  frame->ApplyPageInfo(record, true);
  if (Pages().setTab) Pages().setTab(frame, record.name);
  return 0;
}

int SavePage(CQVChildFrame* frame) {
  if (!frame || frame->GetPageRecord().name.IsEmpty()) return 0;
  // A copy is changed and handed back through ApplyPageInfo, so the frame's own record is not
  // edited directly.
  FramePage record = frame->GetPageRecord();
  record.description.Empty();
  frame->ApplyPageInfo(record, false);
  // A record marked cannotOverwrite is not written, yet the document below is still saved.
  if (!record.cannotOverwrite && Pages().writeRecord) Pages().writeRecord(record);
  if (Pages().refreshList) Pages().refreshList();
  if (!Pages().saveDocument || !Pages().saveDocument(frame, 1)) Tell("未知错误！");
  return 1;
}

int SavePageAs() {
  CQVChildFrame* frame = ActiveFrame();
  if (!frame || frame->GetPageRecord().name.IsEmpty()) return 0;
  FramePage record = frame->GetPageRecord();
  if (!Pages().pageDialog || !Pages().pageDialog(1, "页面另保存为...", record)) return 0;
  // Compared without case, so "Page1" cannot be saved as "page1".
  if (record.name.CompareNoCase(frame->GetPageRecord().name) == 0) {
    Tell("不能保存和当前相同的页面!");
    return 0;
  }
  if (Exists(record.name) && !AskOverwrite(record.name)) return 0;
  // The page about to be overwritten may be open; its frame is saved in mode 4, which closes it,
  // before the new record takes over the name.
  if (CQVChildFrame* other = FindOpenPage(record.name))
    if (!Pages().saveDocument || !Pages().saveDocument(other, 4)) Tell("未知错误！");
  if (Pages().writeRecord) Pages().writeRecord(record);
  frame->ApplyPageInfo(record, true);
  if (Pages().refreshList) Pages().refreshList();
  // Mode 2 runs first and mode 4 only if it succeeded, since mode 4 closes the frame; `frame` must
  // not be used after this.
  if (!Pages().saveDocument || !Pages().saveDocument(frame, 2) || !Pages().saveDocument(frame, 4)) {
    Tell("未知错误！");
    return 0;
  }
  // The name is given, so no dialog appears; the page comes back in a frame under its new name.
  OpenPageDialog(record.name, true);
  return 1;
}

// An empty name asks the user for one. Null means a cancelled dialog, an unknown record or a page
// that did not open, and the user is told of none of these here.
CQVChildFrame* OpenPageDialog(const CString& given, bool refresh) {
  CString name = given;
  if (name.IsEmpty()) {
    FramePage chosen;
    if (!Pages().pageDialog || !Pages().pageDialog(2, "打开页面", chosen)) return nullptr;
    name = chosen.name;
  }
  FramePage record;
  if (!Pages().findRecord || !Pages().findRecord(name, record)) return nullptr;
  CQVChildFrame* frame = Pages().openPage ? Pages().openPage(record) : nullptr;
  if (!frame) return nullptr;
  frame->ApplyPageInfo(record, true);
  if (refresh) frame->RefreshData();
  if (Pages().setTab) Pages().setTab(frame, record.name);
  return frame;
}

// Unlike OpenPageDialog this switches page loading off during the opening, tells the user when the
// page does not open, and leaves the tab alone.
CQVChildFrame* OpenPageByName(const CString& name, bool refresh) {
  CString line;
  line.Format("打开页面:%s", static_cast<const char*>(name));
  LogStyle(line);
  FramePage record;
  if (!Pages().findRecord || !Pages().findRecord(name, record)) return nullptr;
  CQVChildFrame* frame = OpenRecordedPage(record, name);
  if (!frame) return nullptr;
  frame->ApplyPageInfo(record, true);
  if (refresh) frame->RefreshData();
  return frame;
}

namespace {

// The kind command of an instrument's kind; 0 when there is none.
int KindCommandOf(const StockUserInfo* stock) {
  if (!stock) return 0;
  return GetKindCommandId(GetBourseInfoOfType(stock->codeInfo.type), stock->codeInfo.type);
}

}  // namespace

// Opens the named page and shows the instrument `code` in it. A name with a system page id goes
// through the document services, any other through its record. `self` is returned unchanged when
// the name is empty or the page turns out to be the one it already shows.
CQVChildFrame* OpenPageInFrame(CQVChildFrame* self, const CString& name, const CString& code) {
  if (name.IsEmpty()) return self;
  StockUserInfo* stock = code.IsEmpty() ? nullptr : FindStockAnyMarket(code, 0, 1);
  const DocumentServices& documents = InstalledDocumentServices();
  auto openSystem = [&documents](int id) {
    return documents.openSystemPage ? documents.openSystemPage(id, true, 0) : nullptr;
  };
  FramePage record;
  CQVChildFrame* frame = nullptr;
  // 0 stands for a page that is not a system page, also when the service is absent.
  const int systemId = Pages().systemPageId ? Pages().systemPageId(name) : 0;
  if (systemId > 0) {
    frame = openSystem(systemId);
    if (frame && frame == self) return self;
    if (frame) {
      if (systemId == MarketReportPage) {
        // The market report takes the instrument's kind as a command; without an instrument or a
        // kind it is left as it opened.
        if (const int kind = KindCommandOf(stock)) frame->SendMessage(WM_COMMAND, static_cast<WPARAM>(kind));
      } else {
        frame->OpenPageByCommand(ReportKindCommand, stock);
      }
      record = frame->GetPageRecord();
    }
  } else {
    if (!Pages().findRecord || !Pages().findRecord(name, record)) {
      TellPageBroken(name);
      return nullptr;
    }
    frame = OpenRecordedPage(record, name);
    if (!frame) return nullptr;
    if (frame == self) return self;
    if (record.group == 2) {
      // Pages of group 2 take the kind command moved up by 10000, so kind 5 is sent as 10005.
      if (const int kind = KindCommandOf(stock)) frame->SendMessage(WM_COMMAND, static_cast<WPARAM>(kind + 10000));
    } else {
      frame->OpenPageByCommand(0, stock);
    }
  }
  // Only a system page that did not open gets here, as the record branch returns on failure; the
  // market report takes its place.
  if (!frame) {
    frame = openSystem(MarketReportPage);
    if (!frame) return nullptr;
    frame->OpenPageByCommand(ReportKindCommand, stock);
    record = frame->GetPageRecord();
    if (record.name.IsEmpty()) record.name = "市场报价";
  }
  frame->ApplyPageInfo(record, true);
  // The plain refresh runs when there is no instrument, no showStock service, or that service
  // returned false.
  if (!(stock && Pages().showStock && Pages().showStock(frame, stock))) frame->RefreshData();
  return frame;
}

int CloseActivePage() {
  CQVChildFrame* frame = ActiveFrame();
  if (!frame || !frame->CanCloseFrame()) return 0;
  // The name is read while the frame still exists, and the entry goes before the save can destroy
  // it.
  UnregisterOpenPage(frame->GetPageRecord().name);
  // saving in mode 4 closes a page document's frame itself
  const HWND window = frame->GetSafeHwnd();
  if (Pages().saveDocument) Pages().saveDocument(frame, 4);
  // The pointer may be dangling by now, so it is only compared. The handle must still be a window
  // and still map to the same frame, which also rules out a handle given to a new window.
  if (::IsWindow(window) && CWnd::FromHandlePermanent(window) == frame) frame->MDIDestroy();
  return 1;
}

int SwitchPageStyle(UINT id) {
  const CStringArray& styles = GetPublicData()->GetPageStyleNames();
  // Signed arithmetic makes an id below FirstStyleCommand negative, so the range test catches it.
  const INT_PTR index = static_cast<INT_PTR>(id) - FirstStyleCommand;
  if (styles.GetSize() == 0 || index < 0 || index >= styles.GetSize()) {
    LogStyle("风格切换出错了");
    return 0;
  }
  WriteIniString("页面风格", "当前风格", styles[index], GetPublicData()->GetWindowStyleIniPath());
  GetPublicData()->LoadCurrentPageStyle();
  return 1;
}

void FillStyleMenu(CMenu* menu) {
  if (!menu) return;
  const CStringArray& styles = GetPublicData()->GetPageStyleNames();
  if (styles.GetSize() == 0) {
    LogStyle("无界面风格设置");
    return;
  }
  // The style in use gets the check mark, matched by name without case.
  const CString current = GetPublicData()->GetPageStyle().name;
  for (INT_PTR j = 0; j < styles.GetSize(); ++j) {
    CString text;
    text.Format("%d.%s", static_cast<int>(j + 1), static_cast<const char*>(styles[j]));
    const UINT flags = MF_BYCOMMAND | MF_STRING | (styles[j].CompareNoCase(current) == 0 ? MF_CHECKED : 0);
    // Each item goes in front of the placeholder, which keeps the styles in order. Index 0 reads
    // "1.name" and carries FirstStyleCommand, the id SwitchPageStyle turns back into index 0.
    menu->InsertMenu(StylePlaceholder, flags, FirstStyleCommand + static_cast<UINT>(j), text);
  }
  // Removed last, because the insertions above locate their place by it; with no styles it stays
  // in the menu.
  menu->DeleteMenu(StylePlaceholder, MF_BYCOMMAND);
}

}  // namespace qshell

using namespace qshell;

CString CQVChildFrame::PageNameForCode(const CString& name, const StockUserInfo* contract) {
  // Without an instrument or the service the name passes through unchanged.
  if (!contract || !Pages().pageForCode) return name;
  return Pages().pageForCode(name, contract->codeInfo);
}

CQVChildFrame* CQVChildFrame::OpenStylePage() {
  CQVView* page = GetActiveCutPage();
  const StockUserInfo* contract = page ? page->GetCurrentStock() : nullptr;
  // The code is copied with the field's size as its bound, before any frame is closed.
  const CString code = contract ? FixedText(contract->codeInfo.code, sizeof contract->codeInfo.code) : CString();
  // The other frames go before the style is read, so they are closed even when the style has no
  // default page and null is returned.
  CloseOtherFrames(this);
  PageStyle style;
  CQVWindowStyleConfig config(GetPublicData()->GetWindowStyleIniPath());
  if (!config.LoadCurrentPageStyle(style) || style.defaultPage.IsEmpty()) return nullptr;
  // When the page opened in another frame, the second CloseOtherFrames can destroy this object, so
  // no member may be touched after it.
  CQVChildFrame* opened = OpenPageInFrame(this, PageNameForCode(style.defaultPage, contract), code);
  // this frame may go here
  if (opened) CloseOtherFrames(opened);
  return opened;
}
