/*
 * Finds the shortcuts, indicators and instruments that match a typed text and shows them in an
 * owner-drawn list box. The window's thread stores the text and replaces a shared snapshot of the
 * sources under a lock; a worker thread searches the snapshot without the lock, leaves its rows as
 * pending and posts a message, on which the window's thread refills the list. A generation number,
 * raised with each new text, tells the worker that its search is out of date. Shortcuts come from
 * the style's section of a settings file or, without usable entries there, from built-in tables.
 * Enter, Left, Right and typed characters go to the parent.
 */
#include "formulary/analysis/KeyboardList.h"

#include <string.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/FormularyState.h"
#include "platform/idtable.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/config/WindowStyle.h"
#include "quotation/foundation/helpers/SystemPaths.h"

// ---- the display request

int32_t KeyboardDisplayRequest::Kind() const {
  // The fields lie at fixed offsets of a plain byte array: 0, 4 and 14. Copying them out avoids
  // reading through a pointer that may not be aligned, and the offsets have to agree with those in
  // Set.
  int32_t value;
  memcpy(&value, bytes, sizeof value);
  return value;
}
int32_t KeyboardDisplayRequest::Flags() const {
  int32_t value;
  memcpy(&value, bytes + 4, sizeof value);
  return value;
}
int16_t KeyboardDisplayRequest::CodeType() const {
  int16_t value;
  memcpy(&value, bytes + 14, sizeof value);
  return value;
}
void KeyboardDisplayRequest::Set(int32_t kind, int32_t flags, int16_t codeType) {
  // Clears the bytes between and after the three fields too, so equal arguments give equal
  // records.
  memset(bytes, 0, sizeof bytes);
  memcpy(bytes, &kind, sizeof kind);
  memcpy(bytes + 4, &flags, sizeof flags);
  memcpy(bytes + 14, &codeType, sizeof codeType);
}

// ---- matching

namespace {

constexpr int kCodeLength = 6;
// The search covers sixteen characters of the abbreviation but a row shows eight, so a hit may lie
// in a part the row does not display.
constexpr int kAbbreviationLength = 16;
constexpr int kShownAbbreviation = 8;
constexpr uint16_t kShenzhenBourse = 0x1200;
constexpr uint16_t kShareKind = 1;
constexpr int kIdlePollMs = 100;
constexpr int kListFontHeight = 14;

bool SameText(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

// 0 for a prefix, the byte position when contained, -1 otherwise.
int Position(const CString& text, const CString& word) {
  const int at = text.Find(word);
  return at < 0 ? -1 : at;
}

}  // namespace

CString KeyboardUpper(const CString& text) {
  // ASCII letters only: the trail byte of a GBK character stays
  CString out = text;
  const int length = out.GetLength();
  // An empty string has nothing to convert. The conversion works in place and keeps the byte
  // count, so the buffer is released with the length it had.
  if (length > 0) {
    CharUpperBuffA(out.GetBuffer(length), DWORD(length));
    out.ReleaseBuffer(length);
  }
  return out;
}

// Tries the code, then the name, then the abbreviation, and returns the position of the first hit,
// or -1. Zero means a match at the start, which SearchKeyboardRows lists ahead of the others. The
// text has to be upper case already, since only the instrument's side is converted here.
int MatchStock(const StockUserInfo* stock, const CString& text) {
  if (!stock || text.IsEmpty()) return -1;
  const CString code = KeyboardUpper(FixedText(stock->codeInfo.code, kCodeLength));
  const short type = stock->codeInfo.type;
  bool codeTested = false;
  if (GetMarketBourse(type) == kShenzhenBourse && GetCodeKind(type) == kShareKind && text.GetLength() >= 2 &&
      text.Left(2) == "00") {
    // For these shares the leading 00 is set aside on both sides and any hit counts as a match at
    // the start. Typing 0065 leaves 65, which is found inside 0651 of code 000651, so the result
    // is 0; the plain search would give 1 and place the row later.
    const CString rest = text.GetLength() > 2 ? text.Mid(2) : text;
    if (code.Mid(2).Find(rest) >= 0) return 0;
    // A miss here goes straight on to the name; the plain search of the code is skipped.
    codeTested = true;
  }
  if (!codeTested) {
    const int at = Position(code, text);
    if (at >= 0) return at;
  }
  CString name = stock->GetName();
  name.TrimRight();
  int at = Position(KeyboardUpper(name), text);
  if (at >= 0) return at;
  at = Position(KeyboardUpper(FixedText(stock->pyjc, kAbbreviationLength)), text);
  return at;
}

// Looks at the first two characters: with the prefix D, the text D5 is a command with a parameter,
// while D alone and DX are not. The comparison is case sensitive.
bool IsParamCommand(const CString& text, const CStringArray& prefixes) {
  if (text.GetLength() <= 1) return false;
  const char second = text[1];
  if (second < '0' || second > '9') return false;
  for (INT_PTR i = 0; i < prefixes.GetSize(); ++i)
    if (!prefixes[i].IsEmpty() && prefixes[i][0] == text[0]) return true;
  return false;
}

// Collects rows in the order shortcuts, indicators, instruments. An abandoned search returns no
// rows at all, the same as one without hits, so the caller has to ask again whether it was
// abandoned.
std::vector<KeyboardRow> SearchKeyboardRows(const CString& upperText, const KeyboardSources& sources, WORD mask,
                                            const std::function<bool()>& abandon) {
  std::vector<KeyboardRow> rows;
  // An empty function is allowed and means that the search runs to its end.
  auto stopped = [&abandon] { return abandon && abandon(); };
  // Bit 0x10 is in all three masks and so turns on every source, while 0x40 adds shortcuts, 0x80
  // indicators and 0x20 instruments alone. A mask of 0x60 gives shortcuts and instruments.
  if (mask & 0x50) {
    for (const auto& entry : sources.shortcuts) {
      if (stopped()) return {};
      // A prefix test: a code shorter than the text comes back whole from Left and differs, so
      // typing 80 does not find the entry 8.
      if (entry->code.Left(upperText.GetLength()) != upperText) continue;
      KeyboardRow row;
      row.text.Format("%6s %s", entry->code.GetString(), entry->name.GetString());
      row.kind = entry->display ? WORD(kRowDisplay) : static_cast<WORD>(entry->kind);
      row.entry = entry;
      rows.push_back(row);
    }
  }
  if (mask & 0x90) {
    for (const KeyboardIndicator& indicator : sources.indicators) {
      if (stopped()) return {};
      if (indicator.upperName.Left(upperText.GetLength()) != upperText) continue;
      KeyboardRow row;
      row.text.Format("%6s %s", indicator.upperName.GetString(), indicator.description.GetString());
      row.kind = kRowIndicator;
      row.formula = indicator.formula;
      rows.push_back(row);
    }
  }
  if (mask & 0x30) {
    // Instruments that match elsewhere than at the start wait here and are appended at the end,
    // each part keeping the order of the runs. For the text 60, code 600000 matches at 0 and goes
    // ahead of 000060, which matches at 4.
    std::vector<KeyboardRow> later;
    // a market's whole range and its kinds' ranges hold the same
    // instruments: each is listed once, where it is met first
    std::set<const StockUserInfo*> met;
    for (const std::vector<StockUserInfo*>& run : sources.runs)
      for (StockUserInfo* stock : run) {
        if (stopped()) return {};
        // The instrument is noted before it is matched, so a repeated one costs no second match
        // even when the first failed.
        if (!stock || !met.insert(stock).second) continue;
        const int match = MatchStock(stock, upperText);
        if (match == -1) continue;
        KeyboardRow row;
        row.text.Format("%6s %s %s", FixedText(stock->codeInfo.code, kCodeLength).GetString(),
                        stock->GetName().GetString(), FixedText(stock->pyjc, kShownAbbreviation).GetString());
        row.kind = kRowInstrument;
        row.stock = stock;
        row.code = stock->codeInfo;
        (match == 0 ? rows : later).push_back(row);
      }
    rows.insert(rows.end(), later.begin(), later.end());
  }
  return rows;
}

// ---- drawing

CListBoxKeyboard::CListBoxKeyboard() {
  LOGFONT font{};
  // A negative height asks for the height of the characters, without the internal leading of the
  // cell.
  font.lfHeight = -kListFontHeight;
  font.lfCharSet = DEFAULT_CHARSET;
  strcpy(font.lfFaceName, "宋体");
  m_font.CreateFontIndirect(&font);
}

// A COLORREF holds blue, green and red from the high byte down, so 0x0000FF is red and 0xFF0000 is
// blue. Kinds without a case are drawn black.
COLORREF CListBoxKeyboard::KindColour(WORD kind) {
  switch (kind) {
    case kRowShortcut:
      return 0x0000FF;
    case 1:
      return 0xA00000;
    case kRowInstrument:
      return 0xFF0000;
    case kRowIndicator:
      return 0x808040;
    default:
      return 0;
  }
}

void CListBoxKeyboard::DrawItem(LPDRAWITEMSTRUCT item) {
  // An empty list box may ask for its focus to be drawn with item -1, for which there is no text
  // to fetch.
  if (GetCount() == 0 || int(item->itemID) < 0) return;
  CString text;
  GetText(int(item->itemID), text);
  if (text.IsEmpty()) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect rect(item->rcItem);
  rect.left += 1;
  const auto* row = reinterpret_cast<const KeyboardRow*>(item->itemData);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // A row without item data takes the shortcut colour.
  COLORREF colour = KindColour(row ? row->kind : WORD(kRowShortcut));
  if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    dc->FillSolidRect(&rect, ::GetSysColor(COLOR_HIGHLIGHT));
    colour = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (!selected) {
    // White is painted when the row has just lost its selection, to wipe the highlight; otherwise
    // the background is left as the list box erased it.
    if (item->itemAction & ODA_SELECT) dc->FillSolidRect(&rect, RGB(255, 255, 255));
  }
  // The device context belongs to the caller, so font, mode and colour are put back after the text
  // is drawn.
  CFont* old = m_font.GetSafeHandle() ? dc->SelectObject(&m_font) : nullptr;
  const int mode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(colour);
  dc->DrawText(text, &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(mode);
  if (old) dc->SelectObject(old);
}

// Needs an existing window for its device context, which is why Create calls it once the list box
// has been made.
void CListBoxKeyboard::MeasureItem(LPMEASUREITEMSTRUCT item) {
  CClientDC dc(this);
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  TEXTMETRIC metrics{};
  dc.GetTextMetrics(&metrics);
  if (old) dc.SelectObject(old);
  item->itemHeight = UINT(metrics.tmHeight + metrics.tmExternalLeading);
}

// ---- the list

namespace {

constexpr char kShortcutFile[] = "KeyShortCut.ini";
constexpr char kStyleFile[] = "windowstyle.ini";
constexpr char kCurrentStyleKey[] = "当前风格";
constexpr int kShortcutFields = 4;

struct DefaultEntry {
  const char* code;
  const char* name;
};

const DefaultEntry kDefaultEntries[] = {
    {"1", "上Ａ报价"},
    {"2", "上Ｂ报价"},
    {"3", "深Ａ报价"},
    {"4", "深Ｂ报价"},
    {"5", "上债报价"},
    {"6", "深债报价"},
    {"7", "ＬＯＦ报价"},
    {"9", "中小盘报价"},
    {"01", "热键F1 成交明细"},
    {"02", "热键F2 分价表"},
    {"03", "热键F3 上证领先指数"},
    {"04", "热键F4 深证领先指数"},
    {"05", "热键F5"},
    {"06", "热键F6 自选板块"},
    {"07", "热键F7 周期逆切换"},
    {"08", "热键F8 周期切换"},
    {"09", "热键Ctrl+X 画线工具"},
    {"10", "热键F10 新闻资讯"},
    {"15", "个股公告信息"},
    {"60", "Ａ股涨幅"},
    {"80", "Ａ股综和"},
    {"61", "上Ａ涨幅"},
    {"62", "上Ｂ涨幅"},
    {"63", "深Ａ涨幅"},
    {"64", "深Ｂ涨幅"},
    {"65", "上债涨幅"},
    {"66", "深债涨幅"},
    {"67", "上金涨幅"},
    {"68", "深金涨幅"},
    {"69", "中小盘涨幅"},
    {"71", "上证信息"},
    {"72", "深证信息"},
    {"73", "券商信息1"},
    {"74", "券商信息2"},
    {"75", "财经信息"},
    {"76", "紧急公告"},
    {"81", "上Ａ综和"},
    {"82", "上Ｂ综和"},
    {"83", "深Ａ综和"},
    {"84", "深Ｂ综和"},
    {"85", "上债综和"},
    {"86", "深债综和"},
    {"89", "中小盘综和"},
};

// AddDefaultTable combines each of these markets with each of the periods below, 8 times 7
// entries. Market 1 and period 05 give the code 8105 with the name 上Ａ综和五分钟.
const DefaultEntry kMinuteMarkets[] = {{"0", "Ａ股"}, {"1", "上Ａ"}, {"2", "上Ｂ"}, {"3", "深Ａ"},
                                       {"4", "深Ｂ"}, {"5", "上债"}, {"6", "深债"}, {"9", "中小盘"}};
const DefaultEntry kMinutePeriods[] = {{"01", "一"}, {"02", "二"}, {"03", "三"},  {"04", "四"},
                                       {"05", "五"}, {"10", "十"}, {"15", "十五"}};
// These letters are listed as shortcuts of their own kind and, when the built-in table is used,
// also become the prefixes in m_prefixes.
const DefaultEntry kPeriodCommands[] = {
    {"D", "多日线(可带参数)"}, {"M", "多分钟线(可带参数)"}, {"S", "多秒线(可带参数)"}};

CString Normalised(const CString& text) {
  CString out = text;
  out.Trim();
  return KeyboardUpper(out);
}

}  // namespace

CKeyboardDataList::CKeyboardDataList() {
  LoadShortcuts();
  // Entries read from the file go straight into m_entries, so they reach the snapshot through this
  // call.
  PublishShortcuts();
}

CKeyboardDataList::~CKeyboardDataList() {
  // The worker uses members of this object, so it has to be joined before any of them is
  // destroyed.
  StopWorker();
  if (m_hWnd) DestroyWindow();
}

// Reads the section named after the current window style. Each key is a code and its value holds a
// name and three numbers separated by semicolons: 报价;5;2;17 gives kind 5, flags 2 and code type
// 17.
void CKeyboardDataList::LoadShortcuts() {
  const CString folder = GetSystemPath(FolderKind::Setting);
  CString style;
  ReadIniString(PageStyleSection, kCurrentStyleKey, style, folder + kStyleFile);
  CStringArray keys;
  if (!style.IsEmpty()) ReadIniKeys(style, keys, folder + kShortcutFile);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    CString value;
    ReadIniString(style, keys[i], value, folder + kShortcutFile);
    CStringArray fields;
    SplitText(value, ";", fields);
    // Entries with fewer than four fields are skipped; when none is left, the built-in table takes
    // over.
    if (fields.GetSize() < kShortcutFields) continue;
    auto entry = std::make_shared<QelDefaultKeyInfo>();
    entry->code = keys[i];
    entry->name = fields[0];
    entry->kind = kShortcutPlain;
    // The display request is what makes SearchKeyboardRows mark the row as kRowDisplay instead of
    // using the entry's kind.
    entry->display = std::make_unique<KeyboardDisplayRequest>();
    entry->display->Set(atoi(fields[1]), atoi(fields[2]), static_cast<int16_t>(atoi(fields[3])));
    m_entries.push_back(entry);
  }
  if (!m_entries.empty()) return;
  AddDefaultTable();
  for (const DefaultEntry& command : kPeriodCommands) m_prefixes.Add(command.code);
}

void CKeyboardDataList::AddDefaultTable() {
  for (const DefaultEntry& entry : kDefaultEntries) AddEntry(entry.code, entry.name, 0, kShortcutPlain);
  for (const DefaultEntry& market : kMinuteMarkets)
    for (const DefaultEntry& period : kMinutePeriods)
      AddEntry(CString("8") + market.code + period.code, CString(market.name) + "综和" + period.name + "分钟", 0,
               kShortcutPlain);
  for (const DefaultEntry& command : kPeriodCommands) AddEntry(command.code, command.name, 0, kShortcutPeriod);
}

// Code and name together identify an entry, so one code may stand in the table under several
// names.
int CKeyboardDataList::FindEntry(const CString& code, const CString& name) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (SameText(m_entries[i]->code, code) && SameText(m_entries[i]->name, name)) return int(i);
  return -1;
}

// Adds the entry, or removes it when the remove argument is not zero. Adding one that exists or
// removing one that does not changes nothing and skips the publishing; the result is 1 in every
// case.
int CKeyboardDataList::AddEntry(const CString& code, const CString& name, int remove, int kind) {
  const CString key = Normalised(code), text = Normalised(name);
  const int found = FindEntry(key, text);
  if (remove) {
    if (found < 0) return 1;
    m_entries.erase(m_entries.begin() + found);
  } else {
    if (found >= 0) return 1;
    auto entry = std::make_shared<QelDefaultKeyInfo>();
    entry->code = key;
    entry->name = text;
    entry->kind = kind;
    m_entries.push_back(entry);
  }
  PublishShortcuts();
  return 1;
}

void CKeyboardDataList::PublishShortcuts() {
  // the worker's next pass sees the new table
  std::lock_guard<std::mutex> hold(m_lock);
  // Snapshots are copied and replaced, not edited, because the worker may be reading the old one
  // without the lock; its shared pointer keeps that one alive until the pass ends.
  auto sources = std::make_shared<KeyboardSources>(*m_sources);
  sources->shortcuts.assign(m_entries.begin(), m_entries.end());
  m_sources = sources;
}

// Code 0x500 replaces the instrument ranges. Any other code adds or removes one shortcut: the
// first pointer leads to the remove flag, the second to a code and a name. The name is stored
// upper case behind a dollar sign, so the same texts find the entry again for removal.
void CKeyboardDataList::UpdateData(intptr_t code, const ExpressRequest& request) {
  if (code == 0x500) {
    std::vector<std::vector<StockUserInfo*>> runs;
    const auto* record = static_cast<const KeyboardListRecord*>(request.m_pSecond);
    const auto* ranges = record ? platform::ResolveAs<std::vector<QVStockPosition*>>(record->ranges) : nullptr;
    for (const QVStockPosition* range : ranges ? *ranges : std::vector<QVStockPosition*>()) {
      if (!range) continue;
      // The range is cut to its table. First 8 and count 5 in a table of 10 yields entries 8 and
      // 9; first -2 and count 5 yields entries 0 to 2. Empty slots are dropped.
      std::vector<StockUserInfo*> run;
      // the run ends at the end of its table
      for (int k = range->first < 0 ? 0 : range->first;
           range->table && k < int(range->table->size()) && k < range->first + range->count; ++k)
        if (StockUserInfo* stock = (*range->table)[size_t(k)]) run.push_back(stock);
      runs.push_back(std::move(run));
    }
    // The member takes its copy before the local vector is moved into the snapshot.
    m_runs = runs;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      auto sources = std::make_shared<KeyboardSources>(*m_sources);
      sources->runs = std::move(runs);
      m_sources = sources;
    }
    // the rows of an open wizard were searched in the old ranges
    if (m_hWnd) ::PostMessage(m_hWnd, kMsgSourcesChanged, 0, 0);
    return;
  }
  const auto* remove = static_cast<const int*>(request.m_pFirst);
  const auto* texts = static_cast<const CString*>(request.m_pSecond);
  if (!remove || !texts) return;
  AddEntry(texts[0], "$" + texts[1], *remove, kShortcutPlain);
  if (m_hWnd) ::PostMessage(m_hWnd, kMsgSourcesChanged, 0, 0);
}

void CKeyboardDataList::SearchTypedAgain() {
  // the worker idles once a text was searched (or searches the last text
  // with hits in place of one without): the typed text is a new text now
  if (m_typedText.IsEmpty()) return;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // SetSearchText would refuse an unchanged text, so the text is restored and the generation
    // raised here directly. m_typedText keeps what was typed even after the worker has put its
    // last successful text into m_searchText.
    m_searchText = m_typedText;
    ++m_generation;
    auto sources = std::make_shared<KeyboardSources>(*m_sources);
    sources->indicators = IndicatorSnapshot();
    m_sources = sources;
  }
  m_wake.notify_all();
  if (!m_worker.joinable()) StartWorker();
}

CMapVariabile* CKeyboardDataList::FormulaTable() {
  // A table that was set explicitly is used even when it is null. Otherwise the library's table is
  // taken once its manager exists, and remembered.
  if (m_formulasSet) return m_formulas;
  if (!m_formulas && Library().manager) m_formulas = Library().formulas;
  return m_formulas;
}

// Walks the formula table on the thread that sets the text, so the worker reads this copied list
// and not the live map. Hidden formulas and those of other kinds than technical are left out.
std::vector<KeyboardIndicator> CKeyboardDataList::IndicatorSnapshot() {
  std::vector<KeyboardIndicator> indicators;
  CMapVariabile* formulas = FormulaTable();
  if (!formulas) return indicators;
  POSITION at = formulas->GetStartPosition();
  while (at) {
    CString key;
    CValue* value = nullptr;
    formulas->GetNextAssoc(at, key, value);
    CExpValue* held = AsFormulaValue(value);
    CExpression* formula = held ? held->GetExpression() : nullptr;
    if (!formula || formula->IsStyle(STYLE_HIDDEN) || formula->m_cKind != KIND_TECHNICAL) continue;
    indicators.push_back({KeyboardUpper(formula->GetName()), formula->GetDescription(), formula});
  }
  return indicators;
}

// The pointer is compared and not followed, so it may be one whose formula has since left the
// table.
bool CKeyboardDataList::HasFormula(const CExpression* formula) {
  for (const KeyboardIndicator& indicator : IndicatorSnapshot())
    if (indicator.formula == formula) return true;
  return false;
}

// Returns 0 when the text equals the one being searched, ignoring case, and 1 when a new search
// was requested. After 60 found rows and 60Q found none, the worker sets the text back to 60;
// deleting the Q then returns 0, as the rows of 60 are already the ones shown.
int CKeyboardDataList::SetSearchText(const CString& text) {
  m_typedText = text;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (SameText(text, m_searchText)) return 0;
    m_searchText = text;
    // Raised for an empty text as well: it starts no search but makes a running one give up.
    ++m_generation;
    if (!text.IsEmpty()) {
      auto sources = std::make_shared<KeyboardSources>(*m_sources);
      sources->indicators = IndicatorSnapshot();
      m_sources = sources;
    }
  }
  m_wake.notify_all();
  if (!m_worker.joinable()) StartWorker();
  return 1;
}

void CKeyboardDataList::ClearLastFound() {
  std::lock_guard<std::mutex> hold(m_lock);
  // The next text without hits then shows an empty list instead of the rows of an earlier text.
  m_lastFound.Empty();
}

void CKeyboardDataList::StartWorker() {
  // The flag is still set from the last StopWorker when the worker is started again. It and the
  // window handle are written before the thread exists, so they need no lock.
  m_stop = false;
  m_window = m_hWnd;
  m_worker = std::thread([this] { WorkerLoop(); });
}

// The lock has to be released before the join, because the worker needs it to see the flag and
// leave its loop. Once joined, the thread is no longer joinable and a second call returns at once.
void CKeyboardDataList::StopWorker() {
  if (!m_worker.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  m_worker.join();
}

// Holds the lock except while it waits or searches. Each pass copies the text, mask and snapshot,
// searches them unlocked and then stores its rows, provided the generation is still the one it
// started with.
void CKeyboardDataList::WorkerLoop() {
  unsigned searched = 0;
  std::unique_lock<std::mutex> hold(m_lock);
  while (!m_stop) {
    // idle until the text changes (looking again every 100 ms)
    if (searched == m_generation || m_searchText.IsEmpty()) {
      searched = m_generation;
      m_wake.wait_for(hold, std::chrono::milliseconds(kIdlePollMs));
      continue;
    }
    const unsigned generation = m_generation;
    const CString text = KeyboardUpper(m_searchText);
    std::shared_ptr<const KeyboardSources> sources = m_sources;
    const WORD mask = m_mask;
    hold.unlock();
    // Takes the lock itself, so it may be called only while the loop does not hold it: the mutex
    // is not recursive.
    auto changed = [this, generation] {
      std::lock_guard<std::mutex> look(m_lock);
      return m_stop || m_generation != generation;
    };
    std::vector<KeyboardRow> rows;
    bool abandoned = false;
    try {
      rows = SearchKeyboardRows(text, *sources, mask, changed);
      // No rows can mean no hits or a search given up; asking once more tells the two apart.
      abandoned = rows.empty() && changed();
    } catch (...) {
      abandoned = true;
    }
    hold.lock();
    // a text typed (or searched again) meanwhile has rows of its own to come:
    // these are never shown in their place
    if (abandoned || m_generation != generation) continue;
    searched = generation;
    if (!rows.empty()) {
      m_lastFound = text;
    } else if (!m_lastFound.IsEmpty() && !SameText(m_lastFound, text)) {
      // nothing found: the list goes on showing the last text's hits
      m_searchText = m_lastFound;
      // The worker's own change of text raises the generation too, and noting it as searched keeps
      // the next turn from searching the same text again: from generation 2 both become 3.
      searched = ++m_generation;
      const CString last = m_lastFound;
      hold.unlock();
      rows = SearchKeyboardRows(last, *sources, mask, nullptr);
      hold.lock();
    }
    m_pending = std::move(rows);
    m_hasPending = true;
    // The message has to be posted, not sent: the lock is held here and OnRowsReady waits for it,
    // so a send would block both threads.
    if (m_window) ::PostMessage(m_window, kMsgRowsReady, 0, 0);
  }
}

void CKeyboardDataList::OnRowsReady() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Two passes may have posted before the first message is handled; the first takes the newest
    // rows and the second finds nothing pending.
    if (!m_hasPending) return;
    m_rows = std::move(m_pending);
    m_pending.clear();
    m_hasPending = false;
  }
  SetRedraw(FALSE);
  ResetContent();
  // Each item points into m_rows, so that vector must not change until the items are replaced with
  // it. The index returned by AddString is used because it need not equal the row's number.
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const int index = AddString(m_rows[i].text);
    if (index >= 0) SetItemDataPtr(index, &m_rows[i]);
  }
  if (!m_rows.empty()) SetCurSel(0);
  SetRedraw(TRUE);
  Invalidate();
  ++m_shownPasses;
}

// Gives null without a window or for an index outside the list, such as -1 for no selection. The
// pointer holds until OnRowsReady takes in the next rows.
const KeyboardRow* CKeyboardDataList::RowAt(int index) const {
  if (!m_hWnd || index < 0 || index >= GetCount()) return nullptr;
  return static_cast<const KeyboardRow*>(GetItemDataPtr(index));
}

BOOL CKeyboardDataList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CListBox::Create(style, rect, parent, id)) return FALSE;
  ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  // the rows as high as the list's font
  MEASUREITEMSTRUCT measure{};
  MeasureItem(&measure);
  // In a list box with rows of one height, index 0 sets the height for all of them.
  SetItemHeight(0, measure.itemHeight);
  return TRUE;
}

CSize CKeyboardDataList::GetPreferredSize() {
  // Without a window the screen's device context serves, so the size can be asked for before the
  // list is created.
  CClientDC dc(m_hWnd ? this : nullptr);
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  TEXTMETRIC metrics{};
  dc.GetTextMetrics(&metrics);
  // wide enough for an instrument's row of a six-character code, a name of
  // four characters and four digits and a six-letter abbreviation, beside
  // the scroll bar: nineteen average characters cut such a row off
  const CSize row = dc.GetTextExtent("AU9999 黄金9999 HJ9999");
  if (old) dc.SelectObject(old);
  const int edges = 4 * ::GetSystemMetrics(SM_CYEDGE) + ::GetSystemMetrics(SM_CYVSCROLL);
  // The wider of two estimates wins. With characters 7 wide, edges of 2 and a scroll bar of 17,
  // the borders take 25: the first gives 133 + 25 + 26 = 184, while a sample row of 160 gives 160
  // + 25 + 4 = 189. The height is ten lines of text.
  const int width = std::max(19 * int(metrics.tmAveCharWidth) + edges + 26, int(row.cx) + edges + 4);
  return CSize(width, 10 * metrics.tmHeight);
}

// Sends the key together with this list's window handle, so the parent can tell which control it
// came from.
void CKeyboardDataList::Relay(UINT key) {
  if (CWnd* parent = GetParent()) parent->SendMessage(kMsgKeyRelay, key, reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CKeyboardDataList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CListBoxKeyboard::WindowProc(message, wParam, lParam);
      // The font is set once the base class has accepted the creation; a result of -1 means that
      // the window will not exist.
      if (result != -1) SetFont(&m_font, FALSE);
      return result;
    }
    case WM_DESTROY:
      // The worker is joined first, so it cannot post to the window while its handle is being
      // cleared.
      StopWorker();
      m_window = nullptr;
      break;
    case kMsgRowsReady:
      OnRowsReady();
      return 0;
    case kMsgSourcesChanged:
      SearchTypedAgain();
      return 0;
    case WM_GETDLGCODE:
      // Claims all keys, so that a dialog's keyboard handling leaves Enter and the arrows to this
      // window.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        Relay(VK_RETURN);
        return 0;
      }
      // Left and Right go to the parent, while Up and Down fall through to the list box and move
      // the selection.
      if (wParam == VK_LEFT || wParam == VK_RIGHT) {
        Relay(UINT(wParam));
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == VK_RETURN) return 0;  // the key down delivered already
      // Characters go to the parent instead of starting the list box's own search by first letter.
      Relay(UINT(wParam));
      return 0;
    case WM_LBUTTONDBLCLK: {
      // The list box handles the click first, so the row under the mouse is selected when the
      // parent receives the Enter.
      const LRESULT result = CListBoxKeyboard::WindowProc(message, wParam, lParam);
      Relay(VK_RETURN);
      return result;
    }
    default:
      break;
  }
  return CListBoxKeyboard::WindowProc(message, wParam, lParam);
}
