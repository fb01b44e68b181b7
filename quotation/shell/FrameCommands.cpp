/*
 * Turns the command ids of the quotation program's menus, toolbars and keys into calls on a
 * FrameCommandHost, which does the work on windows, pages and server. DispatchMenuCommand takes
 * its own set of ids and answers 0 for the rest, while DispatchFrameCommand answers 1 for whatever
 * it is given and passes what it does not know to the page. Both look at exact ids and tables as
 * well as number ranges, so the order of the tests decides who gets an id. State shared between
 * calls is the chart flags in the public data, the last kind command of each market class and the
 * multi-period prompt. The other functions are the rules behind single commands: links, external
 * entries, font zoom, templates and pop-ups.
 */
#include "quotation/shell/FrameCommands.h"

#include <map>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/shell/CompileData.h"
#include "quotation/shell/PageCommands.h"

namespace qshell {

namespace {

void LogFault(FrameCommandHost& host) {
  CString line;
  line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", "QVChildFrame", __LINE__, "出错了");
  host.Log(line);
}

// The market of a bourse type, else the `nth` of its class.
CQVBourseInfo* BourseOrNth(uint16_t bourse, uint16_t marketClass, size_t nth) {
  // An exact type is preferred; the class is searched only when that market is absent. `nth`
  // counts from 0 and a class with too few markets gives null, so callers must test the result.
  if (CQVBourseInfo* exact = FindBourseExactly(bourse)) return exact;
  std::vector<CQVBourseInfo*> markets = MarketsOfClass(marketClass);
  return nth < markets.size() ? markets[nth] : nullptr;
}

// A kind report of market `bourse` (else the first of its class) with the
// kind at the status window's last index.
void ReportAtLastIndex(FrameCommandHost& host, uint16_t bourse, uint16_t marketClass) {
  CQVBourseInfo* market = BourseOrNth(bourse, marketClass, 0);
  // A market without kinds has no command to send, so this is logged and nothing is remembered.
  if (!market || market->kindCount < 1) return LogFault(host);
  int index = host.LastKindIndex(marketClass);
  // The remembered index may be -1, or may not fit this market's kinds; each such case falls back
  // to kind 0, which the test above has shown to exist. KindSlotCount bounds the array itself,
  // whatever kindCount says.
  if (index < 0 || index >= market->kindCount || index >= KindSlotCount) index = 0;
  const int id = static_cast<int>(market->kindCommandIds[index]);
  host.RememberKindCommand(marketClass, id);
  host.SendKindReport(id);
}

// Formula requests of the command range: type, title, flags.
struct FormulaCommand {
  UINT id;
  int type;
  const char* title;
  uint32_t flags;
};
const FormulaCommand FormulaCommands[] = {
    {29808, 0xB00, nullptr, 0},        {29873, 0x701, "请选择技术指标", 0},
    {29885, 0x70E, "系统指示", 0},     {29891, 0x711, "请选择技术指标", 0},
    {29897, 0xD00, nullptr, 0},        {29909, 0x711, "请选择财务指标", 0x10000000},
    {29911, 0x704, "交易系统指示", 0}, {29912, 0x708, "五彩K线指示", 0},
    {29876, 0x900, nullptr, 0},        {29875, 0x930, nullptr, 0},
    {29877, 0x920, nullptr, 0},        {29878, 0x950, nullptr, 0},
};

// Tools opened by name.
struct ToolCommand {
  UINT id;
  const char* name;
};
const ToolCommand ToolCommands[] = {
    {29810, "CBlockCalDlg"},     {29815, "CDlgInvestCalc"},   {29818, "CDlgFuturesCalc"},
    {29889, "CDlgSelStock"},     {29890, "CDlgSelStock"},     {29901, "CDlgIncluedStock"},
    {29906, "CPhaseSortItem"},   {30003, "CDlgIndexUserDef"}, {30009, "CDlgBlockManager"},
    {30034, "CDlgBlockManager"}, {30036, "CDataDownload"},    {30037, "CDownloadData"},
    {30050, "CBlockBatch"},      {30070, "CWmrYKCalcDlg"},    {29805, "CMemoInfoDataBrowseDlg"},
    {30056, "CBlockIncludeDlg"}, {30002, "CDlgBrokerList"},   {29929, "CPhaseSortItem"},
    {30076, "CAreaStatistics"},  {30031, "CQelDayTip"},       {30030, "CDlgFinanceData"},
};

// Keys sent to the page.
struct KeyCommand {
  UINT id;
  UINT key;
  LPARAM lParam;
};
const KeyCommand KeyCommands[] = {
    {29893, VK_DELETE, 0}, {29874, VK_DELETE, 0}, {29986, VK_UP, 0},     {29987, VK_DOWN, 0},
    {29988, VK_LEFT, 0},   {29989, VK_RIGHT, 0},  {29990, VK_PRIOR, 0},  {29991, VK_NEXT, 0},
    {30025, VK_F10, 4096}, {30026, VK_RETURN, 0}, {30061, VK_RETURN, 0},
};

// Ids that do nothing.
const UINT QuietCommands[] = {29795, 29799, 29801, 29806, 29809, 29811, 29816, 29817, 29819, 29824,
                              29825, 29941, 29942, 29943, 30029, 30046, 30063, 30067, 30081, 30082};

// Keeps two pairs of bits in step: ExRightsOn with ExRightsBackward for the adjustment itself, and
// one of ForwardMark or BackwardMark for the button shown as pressed. 29936 sets forward, 29937
// backward, 29939 clears all four, and 29940 steps through them. On a multi-chart page the flags
// stay untouched and the command goes to that page instead.
void ForwardExRights(FrameCommandHost& host, UINT id) {
  uint64_t& flags = host.ChartFlags();
  switch (id) {
    case 29936:
      // The multi-chart page is given 29940 here, not 29936; the other two cases pass on their own
      // id.
      if (host.OnMultiChartPage()) return host.MultiChartCommand(29940);
      // Forward given while forward is already in force switches the adjustment off, so this
      // command works as a toggle.
      if ((flags & ExRightsOn) && !(flags & ExRightsBackward)) return ForwardExRights(host, 29939);
      flags |= ExRightsOn;
      flags &= ~(ExRightsBackward | BackwardMark);
      flags |= ForwardMark;
      return host.ReloadWithExRights(true);
    case 29937:
      if (host.OnMultiChartPage()) return host.MultiChartCommand(29937);
      flags |= ExRightsOn | ExRightsBackward | BackwardMark;
      flags &= ~ForwardMark;
      return host.ReloadWithExRights(true);
    case 29939:
      if (host.OnMultiChartPage()) return host.MultiChartCommand(29939);
      flags &= ~(ExRightsOn | ExRightsBackward | ForwardMark | BackwardMark);
      return host.ReloadWithExRights(false);
    case 29940:
      // The marks tell where the cycle stands: no mark goes to forward, forward to backward,
      // backward to off. Each step reuses the case above, so the flags and the reload stay the
      // same as for a direct command.
      if (flags & ForwardMark) return ForwardExRights(host, 29937);
      if (flags & BackwardMark) return ForwardExRights(host, 29939);
      return ForwardExRights(host, 29936);
    default:
      return;
  }
}

// 29905: the data folder goes only with the user's yes, a connection to
// reinitialise from and a path inside the program's folder.
void ReinitialiseData(FrameCommandHost& host) {
  // The connection is tested before the question, because the deleted data can only be fetched
  // again from the server.
  if (!host.Connected()) {
    host.Message("与服务器的连接已断开", "提示");
    return;
  }
  if (!host.AskYesNo("重新初始化数据将删除本地数据，是否继续？", "提示")) return;
  const CString folder = host.DataFolder();
  const CString root = GetProgramPath();
  // The folder must be strictly longer than the program's path and begin with it, ignoring case,
  // so the program folder itself is refused. An empty path on either side, or a ".." anywhere in
  // the folder, refuses as well.
  const bool inside = !folder.IsEmpty() && !root.IsEmpty() && folder.GetLength() > root.GetLength() &&
                      folder.Left(root.GetLength()).CompareNoCase(root) == 0 && folder.Find("..") < 0;
  if (!inside) {
    host.Message("数据目录不在程序目录内，未删除。", "提示");
    return;
  }
  // The old data goes first, then the link is set up anew; the reverse order could delete data
  // that had just arrived.
  host.DeleteDataFolder(folder);
  host.ReinitServerLink();
}

// A configured link opens only as an address or a document: settings never
// start programs.
void OpenConfiguredLink(FrameCommandHost& host, const CString& address) {
  CString target;
  // The host gets the target that IsOpenableLink filled in, which for a document is the full path
  // and not the configured text.
  if (IsOpenableLink(address, &target)) return host.OpenLink(target);
  host.Log("refused link: " + address);
}

void ToggleSelfBlock(FrameCommandHost& host) {
  StockUserInfo* stock = host.CurrentContract();
  if (!stock) return;
  if (host.InSelfBlock(stock)) host.RemoveFromSelfBlock(stock);
  else host.AddToSelfBlock(stock);
  // The map is rebuilt after a removal as well as after an addition.
  host.RebuildUserBlockMap();
}

}  // namespace

// A reference into the public data, so a dispatcher that sets a bit through it changes the flags
// for the whole program at once.
uint64_t& FrameCommandHost::ChartFlags() { return GetPublicData()->chartFlags; }

void FrameCommandHost::Log(const CString& text) { WriteRunLog(text); }

// Compares all 16 bits of the type, unlike MarketsOfClass; null when no market has it.
CQVBourseInfo* FindBourseExactly(uint16_t type) {
  for (CQVBourseInfo* market : AllBourseInfo())
    if (static_cast<uint16_t>(market->marketType) == type) return market;
  return nullptr;
}

// The class is the top four bits: type 0x1100 belongs to class 0x1000. The argument must have its
// low twelve bits clear, else nothing matches. The order is that of AllBourseInfo, on which
// BourseOrNth's `nth` relies.
std::vector<CQVBourseInfo*> MarketsOfClass(uint16_t marketClass) {
  std::vector<CQVBourseInfo*> out;
  for (CQVBourseInfo* market : AllBourseInfo())
    if ((static_cast<uint16_t>(market->marketType) & 0xF000) == marketClass) out.push_back(market);
  return out;
}

int CheckMarketRight(int, int) { return 1; }

namespace {
// Made on first use, so it does not depend on the order in which static objects are initialised.
// The key is the market class, never a full bourse type.
std::map<uint16_t, int>& LastKindCommands() {
  static std::map<uint16_t, int> commands;
  return commands;
}
}  // namespace

// Accepts a full type or a class, as the low bits are masked off: 0x1100 is stored under 0x1000.
// Ids of 0 or less are ignored and leave the earlier entry standing, since 0 is the answer for
// "none".
void RememberLastKindCommand(uint16_t marketClass, int commandId) {
  if (commandId > 0) LastKindCommands()[static_cast<uint16_t>(marketClass & 0xF000)] = commandId;
}

// Looks up with find, because operator[] would add an empty entry for each class asked about.
int LastKindCommand(uint16_t marketClass) {
  const auto found = LastKindCommands().find(static_cast<uint16_t>(marketClass & 0xF000));
  return found == LastKindCommands().end() ? 0 : found->second;
}

// Turns the remembered command back into a kind index by searching the markets of the class in
// order; the first market that has the command decides. -1 means nothing is remembered or no
// market has it any more. The index may come from another market of the class than the one a
// caller has in hand, so it needs a bounds check there.
int LastKindIndexOf(uint16_t marketClass) {
  const int command = LastKindCommand(marketClass);
  if (command <= 0) return -1;
  for (CQVBourseInfo* market : MarketsOfClass(static_cast<uint16_t>(marketClass & 0xF000)))
    for (int kind = 0; kind < market->kindCount && kind < KindSlotCount; ++kind)
      if (static_cast<int>(market->kindCommandIds[kind]) == command) return kind;
  return -1;
}

// Learns the class from the command itself: the first market that has the id among its kinds gives
// it. False, with nothing stored, when the id is no kind command.
bool RememberKindReport(int commandId) {
  for (CQVBourseInfo* market : AllBourseInfo())
    for (int kind = 0; kind < market->kindCount && kind < KindSlotCount; ++kind)
      if (commandId > 0 && static_cast<int>(market->kindCommandIds[kind]) == commandId) {
        RememberLastKindCommand(static_cast<uint16_t>(market->marketType), commandId);
        return true;
      }
  return false;
}

void ForgetLastKindCommands() { LastKindCommands().clear(); }

CString FrameCommandHost::IndicatorListFile() { return GetSettingFilePath("TechList.ini"); }

// Any id other than the first two gets the third category, so the caller has to limit the range
// first, as DispatchMenuCommand does.
const char* IndicatorCategory(UINT id) {
  if (id == 28775) return "趋势指标";
  if (id == 28776) return "摆动指标";
  return "量仓指标";
}

// Each item reads "name, tab, description"; the tab lets a menu set the description in its own
// column and lets the caller cut the name off again. Names without a description are left out, so
// a position in the result is not a position in the file.
std::vector<CString> IndicatorPopupItems(const CString& listFile, const char* category) {
  std::vector<CString> items;
  CStringArray names;
  if (!ReadIniKeys(category, names, listFile)) return items;
  for (int i = 0; i < names.GetSize(); ++i) {
    CString description;
    if (!ReadIniString(category, names[i], description, listFile) || description.IsEmpty()) continue;
    items.push_back(names[i] + "\t" + description);
  }
  return items;
}

bool FontZoomAtLimit(float zoom, int step) {
  const float next = zoom + FontZoomStep * float(step);
  return next < FontZoomMinimum - 0.001f || next > FontZoomMaximum + 0.001f;
}

// False leaves the zoom as it was, so the caller can skip the redraw.
bool StepFontZoom(float& zoom, int step) {
  if (step == 0 || FontZoomAtLimit(zoom, step)) return false;
  // kept on the grid of steps, so that repeated steps do not drift
  zoom = float(int((zoom + FontZoomStep * float(step)) * 10.0f + 0.5f)) / 10.0f;
  return true;
}

// Splits "name;path;text;number;fifth". Missing fields at the end become empty and anything after
// a fifth semicolon is dropped. Only the name and the path are required and trimmed. The entry is
// overwritten even when the answer is false.
bool ParseExternalEntry(const CString& value, ExternalEntry* entry) {
  CString* fields[] = {&entry->name, &entry->path, &entry->text, &entry->number, &entry->fifth};
  int start = 0;
  for (CString* field : fields) {
    if (start > value.GetLength()) {
      field->Empty();
      continue;
    }
    const int at = value.Find(';', start);
    *field = at < 0 ? value.Mid(start) : value.Mid(start, at - start);
    // One past the length marks the value as used up. With "a;b;c" the third field is found
    // without a semicolon, start becomes 6 against a length of 5, and the last two fields are
    // emptied.
    start = at < 0 ? value.GetLength() + 1 : at + 1;
  }
  for (CString* field : {&entry->name, &entry->path}) {
    field->Trim();
    if (field->IsEmpty() || *field == "无") return false;
  }
  return true;
}

// A negative argument means the present local time. The close is taken from the first kind of
// market 0x1100 in minutes of the day, and the closing minute no longer counts as before: with a
// close of 900 (15:00), 899 gives TRUE and 900 gives FALSE. An unknown market or close gives
// FALSE.
BOOL IsBeforeMarketClose(int minuteOfDay) {
  CQVBourseInfo* market = FindBourseExactly(0x1100);
  if (!market || market->kindCount < 1) return FALSE;
  const short close = market->kinds[0].sections[3];
  if (close < 0) return FALSE;
  if (minuteOfDay < 0) {
    const CTime now = CTime::GetCurrentTime();
    minuteOfDay = now.GetHour() * 60 + now.GetMinute();
  }
  return minuteOfDay < close ? TRUE : FALSE;
}

// Mode 0 puts the window's top left corner on that of the main frame, 1 centres it, 2 puts it on
// the frame's bottom right corner; other modes leave it where it is. Centred, a frame at left 100
// and 800 wide places a window 300 wide at 100 + 250 = 350.
void PlaceWindowByMainFrame(CWnd* window, int mode) {
  CWnd* main = AfxGetMainWnd();
  if (!window || !window->GetSafeHwnd() || !main || !main->GetSafeHwnd()) return;
  CRect frame, own;
  main->GetWindowRect(&frame);
  window->GetWindowRect(&own);
  CPoint at;
  switch (mode) {
    case 0:
      at = frame.TopLeft();
      break;
    case 1:
      at = CPoint(frame.left + (frame.Width() - own.Width()) / 2, frame.top + (frame.Height() - own.Height()) / 2);
      break;
    case 2:
      at = frame.BottomRight();
      break;
    default:
      return;
  }
  window->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

int IsSplitAllowed(const CMenu* menu) {
  if (!menu || !menu->GetSafeHmenu()) return 0;
  // The path is worked out once, on the first call that has a menu; the setting itself is read
  // anew each time. A missing file or key reads as 0, which allows the split.
  static const CString path = GetSystemPath(FolderKind::Setting) + "Orionel.ini";
  return GetPrivateProfileIntA("拆分许可", "不许可", 0, path) == 0 ? 1 : 0;
}

bool RestoreDefaultTemplates() {
  const CString folder = GetSystemPath(FolderKind::Setting);
  bool ok = true;
  // The copy stands before `ok` in the expression, so the second file is still restored when the
  // first one failed. FALSE as the last argument of CopyFileA lets it overwrite the present
  // template.
  for (const char* name : {"ColorTempl.cfg", "FontTempl.cfg"})
    ok = CopyFileA(folder + name + ".bak", folder + name, FALSE) && ok;
  return ok;
}

// Accepts an http or https address with a host, or an existing document given relative to the
// program folder. `target` may be null and is written only when the answer is true.
bool IsOpenableLink(const CString& address, CString* target) {
  CString text = address;
  text.Trim();
  if (text.IsEmpty()) return false;
  for (int i = 0; i < text.GetLength(); ++i) {
    // Read as unsigned, since the bytes of Chinese text are negative as plain char and would all
    // fall below 0x20.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || c == ' ' || c == '"' || c == '\'' || c == '`') return false;
  }
  CString lower = text;
  lower.MakeLower();
  if (lower.Left(7) == "http://" || lower.Left(8) == "https://") {
    const int start = lower.Find("//") + 2;
    if (start >= text.GetLength() || text[start] == '/') return false;  // no host
    if (target) *target = text;
    return true;
  }
  // a document of the program folder
  if (text.Find("..") >= 0 || text.Find(':') >= 0 || text[0] == '/' || text[0] == '\\') return false;
  // The extension comes from the lower-case copy, so "Guide.HTM" matches ".htm", while the path
  // below keeps the spelling as configured.
  const int dot = lower.ReverseFind('.');
  if (dot < 0) return false;
  const CString extension = lower.Mid(dot);
  static const char* const Documents[] = {".htm", ".html", ".txt", ".pdf", ".chm",
                                          ".doc", ".xls",  ".jpg", ".png", ".gif"};
  bool document = false;
  for (const char* known : Documents) document |= extension == known;
  if (!document) return false;
  const CString path = GetProgramPath() + text;
  // The host is only given a path that exists, so a mistyped setting is refused here.
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return false;
  if (target) *target = path;
  return true;
}

// The listed base ids go to the id after them, 24100 to 24101 for example; any other comes back
// unchanged.
int GetMarketMenuId(int base, int) {
  for (int known : {24100, 24200, 24300, 24310, 24400, 24410, 24500, 24600, 24610})
    if (base == known) return base + 1;
  return base;
}

bool LoadPopupResource(CMenu& popup, UINT resource, bool keep180) {
  CMenu menu;
  if (!menu.LoadMenu(resource)) return false;
  CMenu* first = menu.GetSubMenu(0);
  if (!first) return false;
  // the pop-up leaves the loaded menu, which is destroyed without it
  HMENU handle = first->GetSafeHmenu();
  // RemoveMenu only detaches the pop-up, whereas DeleteMenu would destroy it and leave `handle`
  // dead. From the Attach on, the caller's `popup` owns it and destroys it.
  menu.RemoveMenu(0, MF_BYPOSITION);
  popup.Attach(handle);
  if (!keep180) popup.DeleteMenu(Period180Command, MF_BYCOMMAND);
  return true;
}

// Returns 1 when the id belongs here, even if nothing could be done (no market, an empty setting,
// a cancelled pop-up), and 0 when the caller should try elsewhere.
int DispatchMenuCommand(FrameCommandHost& host, UINT id) {
  // the 180-minute period is for foreign exchange only
  auto forexInstrument = [&host] {
    const StockUserInfo* stock = host.CurrentContract();
    return stock && (static_cast<uint16_t>(stock->codeInfo.type) & 0xF000) == ForexMarket;
  };
  switch (id) {
    case 28793:
      host.ShowTool("CAdvance");
      return 1;
    case 28778:
      host.TrackMenuResource(PeriodPopupMenu, forexInstrument(), 0);
      return 1;
    case 29252:
      host.TrackMenuResource(ButtonPeriodPopupMenu, forexInstrument(), 0);
      return 1;
    case 29249:
      host.TrackMenuResource(MainIndicatorPopupMenu, true, 29249);
      return 1;
    case 29250:
      host.TrackMenuResource(SubIndicatorPopupMenu, true, 29250);
      return 1;
    case 28768:
      CheckMarketRight(ForexMarket);
      ReportAtLastIndex(host, 0x8100, ForexMarket);
      return 1;
    case 28769: {
      CQVBourseInfo* market = BourseOrNth(0x1100, StockMarket, 0);
      // This command always opens the second kind, index 1, so two kinds are needed.
      if (!market || market->kindCount < 2) {
        LogFault(host);
        return 1;
      }
      const int command = static_cast<int>(market->kindCommandIds[1]);
      host.RememberKindCommand(StockMarket, command);
      host.SendKindReport(command);
      return 1;
    }
    case 28770:
      // The class value itself serves as the bourse type here; unless a market has exactly that
      // type, the first of the class is used.
      ReportAtLastIndex(host, FuturesMarket, FuturesMarket);
      return 1;
    case 28771:
    case 28772:
      ReportAtLastIndex(host, ForeignMarket, ForeignMarket);
      return 1;
    case 28773:
    case 28774:
      host.ChangeFontZoom(id == 28773 ? -1 : 1);
      return 1;
    case 28780: {
      CheckMarketRight(GoldMarket);
      // Without market 0x6100 the second market of the class is taken, as `nth` is 1; a lone other
      // market is not used and the fault is logged.
      CQVBourseInfo* market = BourseOrNth(0x6100, GoldMarket, 1);
      if (!market || market->kindCount < 1) {
        LogFault(host);
        return 1;
      }
      host.LastKindIndex(GoldMarket);  // asked as the status window keeps it; not used
      host.SendKindReport(static_cast<int>(market->kindCommandIds[0]));
      return 1;
    }
    case 28794:
      OpenConfiguredLink(host, host.ProfileString("system", "主页"));
      return 1;
    default:
      break;
  }
  if (id >= 28752 && id <= 28767) return 1;
  // The scheme number runs from -1 (28879) to 9 (28889), while the font schemes below run from 0
  // to 10.
  if (id >= 28879 && id <= 28889) {
    host.ChooseColourScheme(static_cast<int>(id) - 28880);
    return 1;
  }
  if (id >= 28890 && id <= 28900) {
    host.ChooseFontScheme(static_cast<int>(id) - 28890);
    return 1;
  }
  if (id >= 28782 && id <= 28789) {
    host.StepChart(static_cast<int>(id - 28782));
    return 1;
  }
  if (id >= 28775 && id <= 28777) {
    const std::vector<CString> items = IndicatorPopupItems(host.IndicatorListFile(), IndicatorCategory(id));
    if (items.empty()) return 1;
    // The choice counts from 1, and anything below means that nothing was chosen; hence the - 1
    // when the item is fetched.
    const int chosen = host.TrackTextPopup(items);
    if (chosen < 1 || chosen > int(items.size())) return 1;
    const CString& text = items[size_t(chosen - 1)];
    const int tab = text.Find('\t');
    // Only the part before the tab is the indicator's name; the description behind it was for
    // display.
    if (tab > 0) host.ApplyIndicator(text.Left(tab), 1);
    return 1;
  }
  if (id >= 29253 && id <= 29257) {
    static const struct {
      const char* name;
      int type;
    } named[] = {{"红绿灯", 8}, {"红白圈", 1}, {"hlt道", 1}, {"薛斯通道", 1}, {"弘历彩虹", 1}};
    // The rows stand in id order, 29253 being the first, so the table and the range tested above
    // must change together.
    host.ApplyIndicator(named[id - 29253].name, named[id - 29253].type);
    return 1;
  }
  if (id == 28901) {  // 外部程序设置: the settings sheet, which has no page of that id
    host.OpenSystemSettings(10020);
    return 1;
  }
  // The id in decimal is the key of the entry in the profile. An entry without a usable name or
  // path does nothing, yet the command counts as handled.
  if (id >= 28902 && id <= 28912) {
    CString key;
    key.Format("%u", id);
    ExternalEntry entry;
    if (ParseExternalEntry(host.ProfileString(ExternalProgramSection, key), &entry))
      host.RunExternalEntry(entry.path, entry.text, entry.fifth, entry.number);
    return 1;
  }
  if (id >= 28795 && id <= 28825) {
    CString key;
    key.Format("%i", id);
    const CString address = host.ProfileString("system", key);
    if (!address.IsEmpty()) OpenConfiguredLink(host, address);
    return 1;
  }
  if (id >= 28826 && id <= 28856) {
    host.ForwardToPage(id);
    return 1;
  }
  // 29232 lies inside this range but opens the table settings; it is left out here and caught at
  // the end.
  if ((id >= 29179 && id <= 29238 && id != 29232)) {
    host.ForwardToPane(id);
    return 1;
  }
  if (id >= 29116 && id <= 29156) {
    // the user pages shown in the main menu, in the store's file order
    const PageServices& pages = GetPageServices();
    int position = 0;
    for (const CString& name : pages.pageNames ? pages.pageNames() : std::vector<CString>()) {
      FramePage record;
      if (!pages.findRecord || !pages.findRecord(name, record) || !record.showInMainMenu) continue;
      // Only pages shown in the menu are counted, as the test above skips the others first. Id
      // 29118 is offset 2 and opens the third such page, so the menu must be filled in this same
      // order.
      if (position++ == int(id - 29116)) {
        host.OpenUserPage(name);
        break;
      }
    }
    return 1;
  }
  if (id >= 29158 && id <= 29178) {
    int position = 0;
    // Entries without a frame are passed over without being counted, because position is raised
    // only after that test.
    for (auto& entry : OpenPages())
      if (entry.second && position++ == int(id - 29158)) {
        host.ActivatePageFrame(entry.second);
        break;
      }
    return 1;
  }
  if (id == 29232) {
    host.ShowTool("CDlgTableSetting");
    return 1;
  }
  return 0;
}

namespace {
MultiPeriodPrompt g_multiPeriodPrompt = nullptr;
bool g_multiPeriodPromptOn = true;
}  // namespace

void SetMultiPeriodPrompt(MultiPeriodPrompt prompt) { g_multiPeriodPrompt = prompt; }
bool MultiPeriodPromptEnabled() { return g_multiPeriodPromptOn; }
// To be asked before the command is dispatched; false means that the command must be dropped. With
// no prompt set, or the prompt switched off, every command is confirmed.
bool ConfirmFrameCommand(UINT id, CWnd* parent) {
  // the multi-period line asks its length first; cancelled, nothing changes
  if (id == 29863 && g_multiPeriodPromptOn && g_multiPeriodPrompt) return g_multiPeriodPrompt(parent);
  return true;
}
// Switches the question off for the life of the object. The earlier state is kept and put back, so
// objects may be nested without the inner one turning the prompt on too soon.
MultiPeriodPromptOff::MultiPeriodPromptOff() : was_(g_multiPeriodPromptOn) { g_multiPeriodPromptOn = false; }
MultiPeriodPromptOff::~MultiPeriodPromptOff() { g_multiPeriodPromptOn = was_; }

// The special ids must be caught before the end, where the rest of 29794 to 30294 is forwarded to
// the page; a new command in that range needs its own case above it.
int DispatchFrameCommand(FrameCommandHost& host, UINT id) {
  for (UINT quiet : QuietCommands)
    if (id == quiet) return 1;
  if (id >= 29832 && id <= 29842) {
    host.PageAction("UserBlock", static_cast<int>(id - 29832));
    return 1;
  }
  for (const KeyCommand& k : KeyCommands)
    if (k.id == id) {
      host.SendKeyToPage(k.key, k.lParam);
      return 1;
    }
  for (const FormulaCommand& f : FormulaCommands)
    if (f.id == id) {
      host.FormulaRequest(f.type, f.title, f.flags);
      return 1;
    }
  for (const ToolCommand& t : ToolCommands)
    if (t.id == id) {
      host.ShowTool(t.name);
      return 1;
    }
  // 29938 sits among these ids but opens a tool of its own, in the switch below.
  if (id >= 29936 && id <= 29940 && id != 29938) {
    ForwardExRights(host, id);
    return 1;
  }
  // An analysis report runs through the service channel, which first hands
  // the command back to the page (then it goes on to the page's view).
  static bool reportRunning = false;
  // The service gives the same id back to this function while it runs. The flag makes that inner
  // call skip this branch and go on to the tests below; without it the two would call each other
  // without end.
  if (compiledata::IsAnalysisReportCode(id) && !reportRunning) {
    reportRunning = true;
    host.CompileDataService(static_cast<int>(id), 0);
    reportRunning = false;
    return 1;
  }
  // the periods: set on the K-line of the current contract's page (the
  // multi-period's length was asked before the command came here)
  if (id >= FirstPeriodCommand && id <= LastPeriodCommand) {
    // Periods count from 1, so the first command of the range gives 1.
    host.ShowContractPeriod(static_cast<int>(id - FirstPeriodCommand) + 1);
    return 1;
  }
  if (IsAnalysisSettingsCommand(id)) {
    host.CommandOnAnalysisPage(id);
    return 1;
  }
  switch (id) {
    case RemoveRowFromBlockCommand:
    case ExportTableBlockCommand:
    case ImportBlockCommand:
      host.TableBlockCommand(id);
      return 1;
    case 29802:
      host.ChartFlags() ^= CrossCursorFlag;
      host.RedrawAllPanes();
      return 1;
    case 29812:
      // The argument is the state wanted, the opposite of the present one: 0 when the alarms are
      // on, 1 when they are off.
      host.CompileDataService(40, host.AlarmsOn() ? 0 : 1);
      return 1;
    case compiledata::OpenAlarmManagerCommand:
      host.OpenAlarmManager();
      return 1;
    case 29813:
      host.CompileDataService(42, 0);
      return 1;
    case 29814:
      host.CompileDataService(41, 1);
      return 1;
    case 29905:
      ReinitialiseData(host);
      return 1;
    case 29938:
      host.ShowTool("高级复权");
      return 1;
    case 30008:
      ToggleSelfBlock(host);
      return 1;
    case 30015:
    case 30057:
      host.ConnectServer();
      return 1;
    case 30016:
      host.DisconnectServer();
      return 1;
    case 30033:
      host.OpenCommSettings();
      return 1;
    case 30086:
      host.CloseMainWindow();
      return 1;
    case 30074: {
      CString caption;
      if (CWnd* main = AfxGetMainWnd()) main->GetWindowText(caption);
      host.Message(RestoreDefaultTemplates() ? "恢复默认设置成功,重新运行软件." : "恢复默认设置失败.", caption);
      return 1;
    }
    case 29993:
    case 29995:
      // The comparison is the argument: 1 for 29993, 0 for 29995. The vertical pair works alike,
      // and 29998 below passes its own id to be told apart from both.
      host.PageAction("SplitHorizontal", id == 29993);
      return 1;
    case 29994:
    case 29996:
      host.PageAction("SplitVertical", id == 29994);
      return 1;
    case 29997:
      host.PageAction("DeletePane", 0);
      return 1;
    case 29998:
      host.PageAction("SplitHorizontal", 29998);
      return 1;
    case 30020:
      host.PageAction("GoBack", 1);
      return 1;
    case 30051:
      host.PageAction("Export", 0);
      return 1;
    case 30085:
      host.PageAction("RedrawCurrentPane", 0);
      return 1;
    case 30134:
      host.OpenSystemPage(30134, true);
      return 1;
    case 29883:  // 交易系统评价: the analysis report page with the current contract
      host.OpenSystemPage(26024, true);
      return 1;
    case 29879:  // 定制选股: the formula library's condition selection
      host.FormulaRequest(0x900, nullptr, 0);
      return 1;
    case FullScreenCommand: {
      uint64_t& flags = host.ChartFlags();
      if (flags & FullScreenFlag) {
        flags &= ~FullScreenFlag;
        host.ShowFullScreen(false);
      } else {
        host.FullScreenNotice();
        // The flag is changed before the host switches the window, in both directions, so code
        // that runs during the switch already reads the new state.
        flags |= FullScreenFlag;
        host.ShowFullScreen(true);
      }
      return 1;
    }
    case 29796:
    case 29797:
    case 29800:
    case 29803:
      host.ToggleBar(id);
      return 1;
    case 29798:
      // The toggle's result is stored at once, "5" for shown and "0" for hidden, so the profile
      // follows the bar.
      host.WriteProfileString("system", TickerShownKey, host.ToggleBar(id) ? "5" : "0");
      return 1;
    case 30011:  // 系统设置 and 色彩设置...
      host.OpenSystemSettings(130);
      return 1;
    case 30004:  // 字体设置...
      host.OpenSystemSettings(30853);
      return 1;
    case 29894:  // 定义指标图...
      host.OpenSystemSettings(10091);
      return 1;
    case 30017:
      host.OpenFormulaManager();
      return 1;
    case 30083: {
      CString site = host.ProfileString("system", "ExchangeWebsite");
      // An empty setting falls back to the built-in address, which passes the same link check; the
      // owner's site below has no such fallback and does nothing when empty.
      OpenConfiguredLink(host, site.IsEmpty() ? CString(DefaultExchangeWebsite) : site);
      return 1;
    }
    case 30084: {
      const CString site = host.ProfileString("CLIENT_TITLE", "OWNERWEBSITE");
      if (!site.IsEmpty()) OpenConfiguredLink(host, site);
      return 1;
    }
    default:
      break;
  }
  // Ids outside the range are dropped, but still answered with 1.
  if (id >= 29794 && id <= 30294) host.ForwardToPage(id);
  return 1;
}

}  // namespace qshell
