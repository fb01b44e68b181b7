#pragma once
// The child frame's menu commands (28752-29793, 40821-41121: market
// reports, fonts, indicators, links, external programs, page and window
// lists) and its command range 29794-30294 (tools, calculators, alarms,
// ex-rights, blocks, connections, page actions). The dispatchers decide;
// what a command does to windows, dialogs and libraries goes through a
// FrameCommandHost, which the child frame implements and tests record.
// Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <string>
#include <vector>

class StockUserInfo;
class CQVBourseInfo;

namespace qshell {

// Market classes (top four bits of a code type).
constexpr uint16_t StockMarket = 0x1000;
constexpr uint16_t HongKongMarket = 0x2000;
constexpr uint16_t FuturesMarket = 0x4000;
constexpr uint16_t ForeignMarket = 0x5000;
constexpr uint16_t GoldMarket = 0x6000;
constexpr uint16_t ForexMarket = 0x8000;

// The chart flags of the ex-rights modes (low word) and their marks
// (second word).
constexpr uint64_t ExRightsOn = 0x40000;
constexpr uint64_t ExRightsBackward = 0x80000;
constexpr uint64_t ForwardMark = uint64_t(0x20000) << 32;
constexpr uint64_t BackwardMark = uint64_t(0x40000) << 32;
constexpr uint64_t CrossCursorFlag = 0x200;

// The analysis report's settings commands ("添加分析指标" 29930, "时间股票设置"
// 29931, "设定强度参数" / "更改分析指标" 29932, and 29946, 29947): the frame
// brings the analysis page (26024) to the front and its report table's
// settings routine takes them. The one list of them.
constexpr bool IsAnalysisSettingsCommand(UINT id) { return (id >= 29930 && id <= 29932) || id == 29946 || id == 29947; }
// The user block commands of a page's table: 30055 "从板块中删除" (the
// current row leaves the table and its block file), 30075 (the table's
// instruments written to a text file), 30077 "从文件导入..." (a block from
// a text file).
constexpr UINT RemoveRowFromBlockCommand = 30055, ExportTableBlockCommand = 30075, ImportBlockCommand = 30077;

class FrameCommandHost {
 public:
  virtual ~FrameCommandHost() = default;
  // A kind report: WM_COMMAND with the kind command id to the frame.
  virtual void SendKindReport(int commandId) {}
  // The main frame remembers the last kind command of a market class.
  virtual void RememberKindCommand(uint16_t marketClass, int commandId) {}
  // The status window's last kind index of a market (-1 none).
  virtual int LastKindIndex(uint16_t marketType) { return 0; }
  virtual bool ChangeFontZoom(int step) { return false; }
  virtual void OpenSystemPage(int pageId, bool activate) {}
  // The analysis page (26024) opened or brought to the front, and the
  // command given to its page (which passes it to its report table).
  virtual void CommandOnAnalysisPage(UINT id) {}
  // 30055, 30075 on the active page's grid table; 30077 the block import.
  virtual void TableBlockCommand(UINT id) {}
  // The settings sheet "系统设置" on the page of that id.
  virtual void OpenSystemSettings(int startPage) {}
  // 30033: the communication settings of the quote connections.
  virtual void OpenCommSettings() {}
  // WM_COMMAND to the active page view; keys to it.
  virtual void ForwardToPage(UINT id) {}
  virtual void SendKeyToPage(UINT key, LPARAM lParam) {}
  virtual void ForwardToPane(UINT id) {}
  // 28782-28789: the chart of the active page view moves, shrinks or grows
  // (step 0 to 7).
  virtual void StepChart(int step) {}
  // 28879-28889: the colour scheme of that number of the colour scheme list
  // (28880 the first).
  virtual void ChooseColourScheme(int number) {}
  // 28890-28900: the font scheme of that number of the font scheme list
  // (28890 the first).
  virtual void ChooseFontScheme(int number) {}
  // Opens an address that IsOpenableLink accepted.
  virtual void OpenLink(const CString& address) {}
  virtual CString ProfileString(const char* section, const char* key) { return CString(); }
  // A formula-library request: type, title and flags.
  virtual void FormulaRequest(int type, const char* title, uint32_t flags) {}
  // The formula library's alarm manager (request 0xE00), the status
  // window's alarm icon told first; the window it answers becomes the
  // service channel's alarm manager.
  virtual void OpenAlarmManager() {}
  // The "Compile Data" service of the frame.
  virtual int CompileDataService(int code, int argument) { return 0; }
  virtual bool AlarmsOn() { return false; }
  // A dialog or window by name (the shell's names of them).
  virtual void ShowTool(const char* name) {}
  virtual bool AskYesNo(const CString& text, const CString& caption) { return false; }
  virtual void Message(const CString& text, const CString& caption) {}
  // The connection of the quote server.
  virtual bool Connected() { return false; }
  virtual void ConnectServer() {}
  virtual void DisconnectServer() {}
  // Deletes the data folder and asks the server link to reinitialise.
  virtual bool DeleteDataFolder(const CString& path) { return false; }
  virtual void ReinitServerLink() {}
  virtual CString DataFolder() { return CString(); }
  // The chart flags and the reload of the page with ex-rights.
  virtual uint64_t& ChartFlags();
  virtual void ReloadWithExRights(bool on) {}
  virtual bool OnMultiChartPage() { return false; }
  virtual void MultiChartCommand(UINT id) {}
  virtual void RedrawAllPanes() {}
  // A K-line period command (period 1 to 10 of 29855 to 29864): the K-line
  // pane of the current contract's page takes that period.
  virtual void ShowContractPeriod(int period) {}
  // The current contract of the active page; the self-selected block.
  virtual StockUserInfo* CurrentContract() { return nullptr; }
  virtual bool InSelfBlock(const StockUserInfo* stock) { return false; }
  virtual void AddToSelfBlock(const StockUserInfo* stock) {}
  virtual void RemoveFromSelfBlock(const StockUserInfo* stock) {}
  virtual void RebuildUserBlockMap() {}
  // The page's actions by name (split, delete pane, go back, export ...).
  virtual void PageAction(const char* name, int value) {}
  virtual void CloseMainWindow() {}
  // The page of a position of the user's pages, the frame of a position of
  // the open-page registry.
  virtual void OpenUserPage(const CString& name) {}
  virtual void ActivatePageFrame(void* frame) {}
  // A popup of texts at the cursor: the chosen item (1 on), 0 for none.
  virtual int TrackTextPopup(const std::vector<CString>& items) { return 0; }
  // Hands a formula of a name and type to the active page; false when
  // there is no such formula.
  virtual bool ApplyIndicator(const CString& name, int type) { return false; }
  // The indicator lists ("TechList.ini" of the Setting folder).
  virtual CString IndicatorListFile();
  // An entry of the external-program list (a plug-in, or the trading
  // client for any other file).
  virtual int RunExternalEntry(const CString& path, const CString& text, const CString& fifth, const CString& number) {
    return 0;
  }
  // The formula library's manager as a child of the frame (mode 0), then
  // the focus back to the main window.
  virtual void OpenFormulaManager() {}
  // A pop-up menu resource at the cursor, commands to the frame: the period
  // item 29864 removed unless `keep180`; with `fillCommand` the active pane
  // fills the pop-up first (its command operation with that id and the
  // pop-up). False when the resource does not exist.
  virtual bool TrackMenuResource(UINT resource, bool keep180, UINT fillCommand) { return false; }
  // The full-screen switch: the notice before it goes on (its "do not show
  // again" choice kept under FullScreenNoticeName), then the main window in
  // or out of full screen (the state bit is the dispatcher's).
  virtual void FullScreenNotice() {}
  virtual void ShowFullScreen(bool on) {}
  // The main frame's bars: 29796 the main tool bar (the tool band and the tool button column),
  // 29797 the line-study bar, 29798 the status window's marquee, 29800 the status panel, 29803 the page tab
  // strip; each shown or hidden. The new shown state.
  virtual bool ToggleBar(UINT command) { return false; }
  virtual void WriteProfileString(const char* section, const char* key, const CString& value) {}
  virtual void Log(const CString& text);
};

// The full-screen command (Alt+Enter) and the name its notice's "do not
// show again" choice is kept under.
constexpr UINT FullScreenCommand = 30007;
constexpr const char* FullScreenNoticeName = "切换到全屏状态";
constexpr const char* FullScreenNoticeText =
    "将切换到全屏状态。\n可用Alt+Enter组合键或是单击左下角的“菜单”返回到非全屏状态!";
constexpr uint64_t FullScreenFlag = 0x100;
// The ticker's profile entry ("system"): 5 shown, 0 hidden.
constexpr const char* TickerShownKey = "滚动条是否显示";

// 30083: the exchange's public web site, "ExchangeWebsite" of the profile's
// "system" section, this by default.
constexpr const char* DefaultExchangeWebsite = "https://www.sge.com.cn/";

// The pop-ups of the period and indicator-button commands.
constexpr UINT PeriodPopupMenu = 26061;
constexpr UINT ButtonPeriodPopupMenu = 26033;
constexpr UINT MainIndicatorPopupMenu = 110;
constexpr UINT SubIndicatorPopupMenu = 111;
constexpr UINT Period180Command = 29864;
// The K-line period commands, "1分钟图(&1)" to "180分钟线" (periods 1 to 10).
constexpr UINT FirstPeriodCommand = 29855, LastPeriodCommand = 29864;
// Loads the first pop-up of a menu resource into `popup` (a new pop-up
// owning copies of its items), without 29864 unless `keep180`; false when
// the resource has no pop-up.
bool LoadPopupResource(CMenu& popup, UINT resource, bool keep180);

// The market of a type, exactly (no fallback to its class).
CQVBourseInfo* FindBourseExactly(uint16_t type);
// The markets of a class in table order.
std::vector<CQVBourseInfo*> MarketsOfClass(uint16_t marketClass);

// Whether a configured link may be opened: an http or https address, or a
// document of the program folder named by a relative path (no "..", no
// program or script); `target` gets the address or the document's full path.
bool IsOpenableLink(const CString& address, CString* target);

// The shell's small global functions.
// Whether the minute of the day `minuteOfDay` (now when -1) lies before the
// close of the second trading section of the stock market's first kind;
// FALSE without that market.
BOOL IsBeforeMarketClose(int minuteOfDay = -1);
// Places a window over the main window: 0 top-left to top-left, 1 centred,
// 2 top-left to its bottom-right corner; any other mode does nothing.
void PlaceWindowByMainFrame(CWnd* window, int mode);
// Whether splitting is allowed: "不许可" of "拆分许可" in Orionel.ini is 0 or
// missing; 0 when the argument is no menu.
int IsSplitAllowed(const CMenu* menu);
// 30074: the backups "ColorTempl.cfg.bak" and "FontTempl.cfg.bak" of the
// Setting folder are copied back (both are tried); true when both were.
bool RestoreDefaultTemplates();

// The indicator popups: the category of 28775-28777 and its items ("name\t
// description" for the names with a description).
const char* IndicatorCategory(UINT id);
std::vector<CString> IndicatorPopupItems(const CString& listFile, const char* category);
// The window font zoom: one step of 0.1 between 0.5 and 2.0; false at the
// limit. `zoom` is changed.
constexpr float FontZoomStep = 0.1f;
constexpr float FontZoomMinimum = 0.5f;
constexpr float FontZoomMaximum = 2.0f;
bool StepFontZoom(float& zoom, int step);
bool FontZoomAtLimit(float zoom, int step);

// An entry of the external-program list ("name;path;text;number;fifth"):
// false when it is not set up (an empty name or path, or "无").
struct ExternalEntry {
  CString name, path, text, number, fifth;
};
bool ParseExternalEntry(const CString& value, ExternalEntry* entry);
constexpr const char* ExternalProgramSection = "外部程序";

// 1 when the id was one of the menu commands.
int DispatchMenuCommand(FrameCommandHost& host, UINT id);
// Handles an id of 29794-30294 (unknown ids go to the page); 1 always.
// The prompt of the multi-period line (29863, "多日线图"): true to switch.
// The settings install it at start; without one the switch goes on.
using MultiPeriodPrompt = bool (*)(CWnd* parent);
void SetMultiPeriodPrompt(MultiPeriodPrompt prompt);
// The program-wide switch of that prompt, on at start. A switch the frame
// makes itself (a period the keyboard wizard chose, whose length it has
// written) holds this guard while it sends the command.
bool MultiPeriodPromptEnabled();
// Whether a command of a page frame goes on: the multi-period line (29863)
// only once its length is confirmed. The frame asks before the page or it
// takes the command.
bool ConfirmFrameCommand(UINT id, CWnd* parent);
class MultiPeriodPromptOff {
 public:
  MultiPeriodPromptOff();
  ~MultiPeriodPromptOff();
  MultiPeriodPromptOff(const MultiPeriodPromptOff&) = delete;
  MultiPeriodPromptOff& operator=(const MultiPeriodPromptOff&) = delete;

 private:
  bool was_;
};
int DispatchFrameCommand(FrameCommandHost& host, UINT id);
// The menu id of a base and a market type.
int GetMarketMenuId(int base, int marketType);
// Always 1: every market is open to the user.
int CheckMarketRight(int marketType, int reserved = 0);

// The last kind report of a market class, which the main frame keeps, and
// the status window's last kind index of a market: the place of that
// report's kind among the kinds of the class's markets (-1 for none, and
// for a command no kind has any more).
void RememberLastKindCommand(uint16_t marketClass, int commandId);
int LastKindCommand(uint16_t marketClass);
int LastKindIndexOf(uint16_t marketClass);
// A kind report the frame opened is remembered for its market's class;
// false for a command of no kind.
bool RememberKindReport(int commandId);
void ForgetLastKindCommands();

}  // namespace qshell
