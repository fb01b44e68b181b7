/*
 * Lists the big trades whose volume lies between two limits, in a grid with a caption and a
 * settings button around it. The grid asks for the current stock's trades, replaces its rows when
 * its own answer arrives and appends matching trades from later pushes; ShowRows then sorts and
 * writes them all. The limits live inside m_settings, the block that is also sent with each
 * request, and m_lastCode keeps the same stock from being asked for twice. After a change of the
 * limits a forced request is needed, because rows are filtered only as they arrive.
 */
#include "quotation/panels/MassData.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "platform/idtable.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/controls/dialogs/QelButton.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/panels/QuoteTableBase.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CGridMassData, CGridRightBase)
IMPLEMENT_DYNAMIC(CDefMassData, CDefRightBase)

BEGIN_MESSAGE_MAP(CGridMassData, CGridRightBase)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(RegisteredMessageNumbers[int(MessageId::CommData)], OnCommData)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDefMassData, CDefRightBase)
ON_WM_CREATE()
ON_COMMAND_RANGE(4096, 4352, OnClassSettings)
END_MESSAGE_MAP()

using tabletext::Long;
using tabletext::Read;

namespace {
constexpr int kMassAnswerKind = 4;
constexpr WORD kMassRequest = answertype::BigOrders, kMassPush = answertype::Push;
constexpr int kMassRequestSize = 164, kMassPayloadUnits = 18;
// Offsets inside m_settings: the two limits, a 128-byte block that ends at 132, the flag there and
// the code type at 136.
constexpr int kMassBeginAt = 0, kMassEndAt = 2, kMassBlockAt = 4, kMassBlockSize = 128, kMassFlagAt = 132,
              kMassTypeAt = 136;
// The records of an answer begin at 148, after 16 bytes of head, the 128-byte block and 4 more
// bytes.
constexpr int kMassRecordsAt = 16 + 128 + 4, kMassRecordSize = 24;
constexpr int kMassPushAt = 20, kMassPushSize = 20;
// Milliseconds, so 100 seconds.
constexpr UINT kMassRefreshDelay = 100000;
constexpr DWORD kMassRowsOption = 0x1100000;
constexpr int kMassCaptionBand = 20, kMassGridTop = 14, kMassButtonSize = 16;
constexpr UINT kMassButtonBitmap = 10105;
// A trade count outside 1 to this number leaves its cell empty.
constexpr int kMostTrades = 999998;

// One dialog serves every window. Until one is installed it is empty, and the settings command
// does nothing.
MassClassDialog& InstalledDialog() {
  static MassClassDialog dialog;
  return dialog;
}

// fallback applies when the profile lacks the key, withoutApp when there is no application object
// to ask.
int ProfileBound(const char* key, int fallback, int withoutApp) {
  CWinApp* app = AfxGetApp();
  return app ? static_cast<int>(app->GetProfileInt("UserData", key, fallback)) : withoutApp;
}
}  // namespace

void InstallMassClassDialog(MassClassDialog dialog) { InstalledDialog() = std::move(dialog); }

// ---- the grid

CGridMassData::CGridMassData() {
  // The limits count in hundreds of lots: 4 and 8 take trades from 400 up to, but not including,
  // 800 lots.
  SetClass(static_cast<int16_t>(ProfileBound("MassClassBegin", 4, 4)),
           static_cast<int16_t>(ProfileBound("MassClassEnd", 8, 6)));
  m_dwGridStyle |= 0x80000;
  SetHelpID("[个股-右小图单]");
}

CGridMassData::~CGridMassData() = default;

int16_t CGridMassData::ClassBegin() const { return Read<int16_t>(m_settings, kMassBeginAt); }
int16_t CGridMassData::ClassEnd() const { return Read<int16_t>(m_settings, kMassEndAt); }

// Only stores the limits. The rows already shown stay as they are until the next answer, so a
// caller that changes the limits should follow with RequestData(true).
void CGridMassData::SetClass(int16_t begin, int16_t end) {
  memcpy(m_settings + kMassBeginAt, &begin, 2);
  memcpy(m_settings + kMassEndAt, &end, 2);
}

int CGridMassData::OnCreate(LPCREATESTRUCT create) {
  if (CGridRightBase::OnCreate(create) == -1) return -1;
  m_refreshTimer = SetTimer(reinterpret_cast<UINT_PTR>(this), kMassRefreshDelay, nullptr);
  return 0;
}

void CGridMassData::OnTimer(UINT_PTR id) {
  // Also sends every timer to the base class once the refresh timer is gone and its id is 0.
  if (id != m_refreshTimer || !m_refreshTimer) {
    CGridRightBase::OnTimer(id);
    return;
  }
  // The timer is stopped at its first tick, so this refresh runs once per window. If the window is
  // hidden or its frame is not the active one at that moment, the refresh is dropped, not
  // postponed.
  KillTimer(m_refreshTimer);
  m_refreshTimer = 0;
  if (!IsWindowVisible()) return;
  CWnd* frame = GetChildFrame();
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!frame || (main && main->MDIGetActive() != frame)) return;
  // Forced, because the stock is usually the one already asked for.
  RequestData(true);
}

void CGridMassData::OnDestroy() {
  if (m_refreshTimer) KillTimer(m_refreshTimer);
  m_refreshTimer = 0;
  CGridRightBase::OnDestroy();
}

LRESULT CGridMassData::OnCommData(WPARAM, LPARAM lParam) { return PassCompleteAnswer(lParam, kMassAnswerKind); }

void CGridMassData::ResetColumnMap(const CString& layout) {
  DeleteColumns(-1, -1);
  for (int id : {MassColumn::Time, MassColumn::Name, MassColumn::Price, MassColumn::Volume, MassColumn::Trades})
    AddColumn(id);
  CQVGridTable::ResetColumnMap(layout);
}

// Builds the request and prepares the grid for its answer: the rows are emptied and the stock is
// remembered. An empty packet means there is nothing to ask: no stock, a lower limit of 0, or the
// same stock again without force. A packet that is built but not sent still counts as asked, so
// only a forced call repeats it.
RequestPacket CGridMassData::MakeRequest(StockUserInfo* stock, BYTE serial, bool force) {
  RequestPacket packet;
  if (ClassBegin() == 0 || !stock) return packet;
  if (!force && memcmp(&stock->codeInfo, m_lastCode, sizeof m_lastCode) == 0) return packet;
  m_rows.clear();
  ShowRows();
  const int32_t flag = 1;
  memcpy(m_settings + kMassFlagAt, &flag, 4);
  // The last answer left its block here; a new request starts with an empty one.
  memset(m_settings + kMassBlockAt, 0, kMassBlockSize);
  memcpy(m_lastCode, &stock->codeInfo, sizeof m_lastCode);
  memcpy(m_settings + kMassTypeAt, m_lastCode, 2);
  // Packet layout: type at 0, serial at 2, the grid's id at 4, the stock's code at 8, the payload
  // units at 16 and the settings from 20.
  packet.assign(kMassRequestSize, 0);
  const uint16_t type = kMassRequest;
  memcpy(packet.data(), &type, 2);
  packet[2] = serial;
  const uint32_t key = platform::IdOf(this);
  memcpy(packet.data() + 4, &key, 4);
  memcpy(packet.data() + 8, &stock->codeInfo, 8);
  packet[16] = kMassPayloadUnits;
  // m_settings must fit into the 144 bytes that remain of the 164 after the head.
  memcpy(packet.data() + 20, m_settings, sizeof m_settings);
  const uint16_t kind = GetCodeKind(stock->codeInfo.type);
  if (kind == 0 || kind == 3 || kind == 4) {
    // For these code kinds the packet carries the bourse with its lowest bit set as the type. It
    // has to be written after the settings are copied, which would overwrite it, and m_settings
    // itself keeps the stock's own type.
    const uint16_t subType = static_cast<uint16_t>(GetMarketBourse(stock->codeInfo.type) | 1);
    memcpy(packet.data() + 20 + kMassTypeAt, &subType, 2);
  }
  return packet;
}

void CGridMassData::RequestData(bool force) {
  StockUserInfo* stock = GetCurrentStock();
  if (!stock) return;
  QuoteRequests& requests = GetQuoteRequests();
  // The serial advances even when MakeRequest then finds nothing to ask.
  const BYTE serial = requests.AdvanceRequestSerial(1);
  RequestPacket packet = MakeRequest(stock, serial, force);
  if (!packet.empty()) requests.PostRequestPackets(serial, {packet}, 2);
}

CString CGridMassData::MinuteText(const StockUserInfo& stock, int minute) {
  int firstLength = 0, firstStart = 0, secondStart = 0;
  // GetFirstPeriodRange takes a pointer to a stock that is not const, so it gets a copy. Without a
  // trading period the text stays empty.
  StockUserInfo copy = stock;
  CString text;
  if (!GetFirstPeriodRange(&copy, &firstLength, &firstStart, &secondStart, nullptr, nullptr)) return text;
  FormatTradeMinute(&text, minute, firstLength, secondStart, firstStart);
  return text;
}

// Takes two kinds of answer: the grid's own, which replaces the rows, and a push, which adds to
// them. The length test at the start covers the fixed fields read before the records.
void CGridMassData::OnCommNotify(int kind, const BYTE* answer, size_t length) {
  if (kind != kMassAnswerKind || !answer || length < 20) return;
  const uint16_t type = Read<uint16_t>(answer, 0);
  const int lower = ClassBegin() * 100, upper = ClassEnd() * 100;
  if (type == kMassRequest && IsOwnAnswer(answer, length, this)) {
    if (length < static_cast<size_t>(kMassRecordsAt)) return;
    memcpy(m_settings + kMassBlockAt, answer + 16, kMassBlockSize);
    m_rows.clear();
    // An incomplete record at the end is dropped: 200 bytes give (200 - 148) / 24 = 2 records.
    const size_t count = (length - kMassRecordsAt) / kMassRecordSize;
    for (size_t i = 0; i < count; ++i) {
      const BYTE* r = answer + kMassRecordsAt + i * kMassRecordSize;
      // In a record the minute is at 0, the code at 4, the price at 12, the volume at 16 and the
      // number of trades at 20.
      const int32_t volume = Read<int32_t>(r, 16);
      if (volume < lower || volume >= upper) continue;
      CodeInfo code;
      memcpy(&code, r + 4, sizeof code);
      StockUserInfo* stock = FindStockInfo(&code, false);
      if (!stock) continue;
      CString text = Long(volume, 0, 1, 0);
      // Replaces the text's first character. Rows from an answer show '+' there, while pushed rows
      // take the first character of their price text.
      if (!text.IsEmpty()) text.SetAt(0, '+');
      m_rows.push_back(Row{*stock, Read<int32_t>(r, 0), Read<int32_t>(r, 12), text, Read<int32_t>(r, 20)});
    }
    ShowRows();
    return;
  }
  if (type != kMassPush || Read<uint32_t>(answer, 4) != kMassPush) return;
  const int16_t count = Read<int16_t>(answer, 16);
  bool added = false;
  for (int i = 0; i < count; ++i) {
    const size_t at = kMassPushAt + static_cast<size_t>(i) * kMassPushSize;
    // The count comes from the packet, so each record is checked against the length before it is
    // read; a negative count runs no loop at all.
    if (at + kMassPushSize > length) break;
    const uint32_t shares = Read<uint32_t>(answer, static_cast<int>(at + 16));
    // The limits are tested in lots of 100 shares, so 50000 shares count as 500 and pass limits of
    // 400 and 800. The volume shown is divided by the instrument's own lot size instead.
    const int64_t lots = shares / 100;
    if (lots < lower || lots >= upper) continue;
    added = true;
    CodeInfo code;
    memcpy(&code, answer + at, sizeof code);
    StockUserInfo* stock = FindStockInfo(&code, false);
    if (!stock) continue;
    const int32_t price = Read<int32_t>(answer, static_cast<int>(at + 12));
    // Futures are shown undivided, and a lot size below 1 counts as 1 so that the division below
    // cannot fail.
    const int lot = GetMarketClass(code.type) == MarketClass::Futures ? 1 : std::max(1, GetLotSize(&code, 0));
    CString text = Long(static_cast<long>(shares / static_cast<uint32_t>(lot)), 0, 1, 0);
    const CString priceText = Long(price, stock->prevClose, GetPriceUnit(&code), GetPriceDecimals(&code));
    if (!text.IsEmpty() && !priceText.IsEmpty()) text.SetAt(0, priceText[0]);
    // A push has no number of trades; the 0 leaves that column empty.
    m_rows.push_back(Row{*stock, Read<int16_t>(answer, static_cast<int>(at + 10)), price, text, 0});
  }
  // A hidden window still collects the rows, and they appear with the next ShowRows.
  if (added && IsWindowVisible()) ShowRows();
}

void CGridMassData::ShowRows() {
  // The stable sort keeps trades of the same minute in the order in which they arrived. It runs
  // before the window test, so the rows are sorted even without a window.
  std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.minute < b.minute; });
  if (!GetSafeHwnd()) return;
  GridTableInit setup;
  setup.options = kMassRowsOption;
  setup.rows = static_cast<int>(m_rows.size());
  InitTable(setup);
  // The grid's row count includes the fixed header rows, so data row i is written at
  // m_nFixedRowCount + i.
  SetRowCount(m_nFixedRowCount + static_cast<int>(m_rows.size()));
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    const int gridRow = m_nFixedRowCount + static_cast<int>(i);
    const CodeInfo& code = row.stock.codeInfo;
    auto set = [&](int id, const CString& text) { SetCellText(CellTextRecord{gridRow, id, text, 1, 0}); };
    set(MassColumn::Time, MinuteText(row.stock, row.minute));
    set(MassColumn::Name, row.stock.GetName());
    set(MassColumn::Price, Long(row.price, row.stock.prevClose, GetPriceUnit(&code), GetPriceDecimals(&code)));
    set(MassColumn::Volume, row.volume);
    set(MassColumn::Trades, row.trades >= 1 && row.trades <= kMostTrades ? Long(row.trades, 0, 1, 0) : CString());
  }
  Refresh();
}

// ---- the definition window

CDefMassData::CDefMassData() = default;
CDefMassData::~CDefMassData() = default;

int CDefMassData::OnCreate(LPCREATESTRUCT create) {
  if (CDefRightBase::OnCreate(create) == -1) return -1;
  auto button = std::make_unique<CQelButton>();
  // The window works without the button: if it cannot be created, m_button stays empty and
  // OnCreate still succeeds.
  if (button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(1, 0, kMassButtonSize, kMassButtonSize), this,
                     kMassSettingsButton)) {
    button->LoadBitmaps(kMassButtonBitmap);
    button->SetTooltipText("大单级别设置");
    m_button = std::move(button);
  }
  return 0;
}

// Answers the existing grid if there is one. A new grid passes to the caller only once its window
// exists; on failure it is deleted and the result is null.
CQVGridTable* CDefMassData::CreateGrid() {
  if (m_pGrid) return m_pGrid;
  std::unique_ptr<CGridMassData> grid(new CGridMassData);
  if (!grid->Create(CRect(0, 0, 0, 0), this, kMassDataGridId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP))
    return nullptr;
  GridTableInit setup;
  setup.rows = 1;
  setup.fixedRows = 1;
  grid->InitTable(setup);
  return grid.release();
}

void CDefMassData::ReleaseGrid() {
  // The button's window is destroyed before its object is freed.
  if (m_button && m_button->GetSafeHwnd()) m_button->DestroyWindow();
  m_button.reset();
  CDefRightBase::ReleaseGrid();
}

void CDefMassData::LayoutGrid(const CRect& rect) {
  if (!m_pGrid || !m_pGrid->GetSafeHwnd()) return;
  // The grid starts 14 below the top to leave the caption visible, and a panel lower than that
  // gives it a height of 0, not a negative one.
  m_pGrid->MoveWindow(rect.left, rect.top + kMassGridTop, rect.Width(), std::max(0, rect.Height() - kMassGridTop),
                      TRUE);
}

CString CDefMassData::Caption() const {
  auto* grid = dynamic_cast<CGridMassData*>(m_pGrid);
  CString text;
  // Limits of 4 and 8 read " >= 400手 < 800手的大单".
  if (grid) text.Format(" >= %i手 < %i手的大单", grid->ClassBegin() * 100, grid->ClassEnd() * 100);
  return text;
}

void CDefMassData::DrawPanel(CDC* dc, const CRect& rect) {
  if (!dc || !m_pGrid) return;
  CRect band = rect;
  // The caption starts 20 from the left, clear of the settings button, which ends at 16.
  band.left += kMassCaptionBand;
  band.bottom = band.top + kMassCaptionBand;
  dc->FillSolidRect(&band, TableColourOf(TableColourItem(TableColour::Background), RGB(0, 0, 0)));
  const int mode = dc->SetBkMode(TRANSPARENT);
  const COLORREF colour = dc->SetTextColor(TableColourOf(TableColourItem(TableColour::FixedText), RGB(192, 192, 192)));
  const CString text = Caption();
  dc->DrawText(text, text.GetLength(), &band, DT_LEFT | DT_TOP | DT_SINGLELINE);
  dc->SetTextColor(colour);
  dc->SetBkMode(mode);
}

// A dialog that answers false changes nothing. Otherwise the new limits are set first, since the
// coming answer is filtered by them, and saved for the next grid's constructor.
void CDefMassData::OnClassSettings(UINT) {
  auto* grid = dynamic_cast<CGridMassData*>(m_pGrid);
  if (!grid || !InstalledDialog()) return;
  int16_t begin = grid->ClassBegin(), end = grid->ClassEnd();
  if (!InstalledDialog()(this, begin, end)) return;
  grid->SetClass(begin, end);
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt("UserData", "MassClassBegin", begin);
    app->WriteProfileInt("UserData", "MassClassEnd", end);
  }
  // Without force MakeRequest would see the same stock and ask for nothing. Invalidate then brings
  // the new limits into the caption.
  grid->RequestData(true);
  Invalidate();
}

// Answers the parent's query for this tab with a request packet for it to send; other messages go
// to the base class. The result is a vector allocated here, which the receiver has to delete, or 0
// when there is nothing to ask.
LRESULT CDefMassData::OnParentMessage(WPARAM wParam, LPARAM lParam) {
  const auto* query = reinterpret_cast<const PanelQuery*>(lParam);
  if (wParam != static_cast<WPARAM>(RightTab::MassData) || !query || query->id != RightTab::MassData)
    return CDefRightBase::OnParentMessage(wParam, lParam);
  auto* grid = dynamic_cast<CGridMassData*>(m_pGrid);
  StockUserInfo* stock = query->stock ? query->stock : m_pStock;
  if (!grid || !stock) return 0;
  if (query->stock && query->stock != m_pStock) SetStock(query->stock);
  const BYTE serial = query->pointer ? *static_cast<const BYTE*>(query->pointer) : 0;
  // Not forced, so a second query for the same stock gets a length of 0 and no vector.
  RequestPacket packet = grid->MakeRequest(stock, serial, false);
  if (query->length) *query->length = static_cast<short>(packet.size());
  if (packet.empty()) return 0;
  auto requests = std::make_unique<std::vector<RequestPacket>>();
  requests->push_back(std::move(packet));
  return reinterpret_cast<LRESULT>(requests.release());
}
