#pragma once
// The market data a formula is evaluated on: the bar history of one
// instrument turned into value series by series id, the instrument's finance
// record and ex-rights list, and the data source whose dates the other-stock
// functions align to. The market program builds its own data sources from
// this class and hands them to the formula library by pointer, so the layout
// is shared by both.
#include <afx.h>
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include <platform/wingdi.h>

#include "formulary/engine/FormulaValue.h"
#include "quotation/foundation/stocks/CodeInfo.h"

// The instrument code of the stock record is the market program's own key:
// the 16-bit code type (stored signed; read it as WORD where it is masked or
// compared) and six code characters.
static_assert(sizeof(CodeInfo) == 8 && offsetof(CodeInfo, type) == 0 && sizeof(CodeInfo::type) == 2 &&
                  offsetof(CodeInfo, code) == 2 && sizeof(CodeInfo::code) == 6,
              "the stock record's code is 8 bytes: type, then six characters");

#pragma pack(push, 1)
// The data source's stock record: 20 bytes of instrument data, then its code.
struct StockRecord {
  BYTE m_data[20];
  CodeInfo m_code;
};
static_assert(sizeof(StockRecord) == 28, "the stock record is 28 bytes");

// A bar of the local store's history (day, week, month, minute bars).
struct StockDay {
  int m_lDate;
  int m_lOpenPrice;
  int m_lMaxPrice;
  int m_lMinPrice;
  int m_lClosePrice;
  int m_lMoney;
  DWORD m_lTotal;
  int m_lNationalDebtRatio;
  BYTE m_reserved[8];
};
static_assert(sizeof(StockDay) == 40, "a bar is 40 bytes");

// The history the host answers for a stock record.
struct StockDayList {
  StockDay* m_pBars;
  int m_nCount;
};
// A finance statement record: six code characters, the report date
// YYYYMMDD, the update stamp and 118 items.
constexpr int kStatementItems = 118;
struct FinanceStatement {
  char m_code[6];
  int m_nDate;
  int m_nStamp;
  float m_items[kStatementItems];
};
static_assert(sizeof(FinanceStatement) == 486, "a finance statement is 486 bytes");
// An ex-rights event as the host keeps it in its list: the flag, the date
// YYYYMMDD, the share factor, the cash adjustment, then bonus, rights,
// rights price and dividend as received.
struct ExRightsEvent {
  int32_t m_nValid;
  int32_t m_nDate;
  float m_fRatio;
  float m_fOffset;
  float m_fBonus;
  float m_fRights;
  float m_fRightsPrice;
  float m_fDividend;
};
static_assert(sizeof(ExRightsEvent) == 32, "an ex-rights event is 32 bytes");
#pragma pack(pop)
constexpr int kStatementSize = sizeof(FinanceStatement);
// The earliest report date of a valid statement.
constexpr int kFirstStatementDate = 19710101;
// Item indexes: the float items, then the report date.
constexpr int kFirstStatementItem = 50000;
constexpr int kStatementDateItem = kFirstStatementItem + kStatementItems;

// The statement file of an instrument (FinancialData\<code>.dat).
CString GetFinanceStatementPath(LPCSTR code);
// Loads an instrument's statement file into block, sorted by report date; 1
// loaded, 0 for a missing or malformed file (a length not a multiple of the
// record size).
struct StatementBlock;
int ReadFinanceStatements(LPCSTR code, StatementBlock* block);
// The mean statements of the stocks of a block file, by report date, for
// the report dates [start, end]; the record count. Cached by start, end and
// name in key.
struct StatementCacheKey;
int LoadBlockStatements(LPCSTR blockName, int start, int end, StatementBlock* block, StatementCacheKey* key);
// The names the statement items are known by (upper case, trimmed); a name
// not known that starts with a digit is item kFirstStatementItem + number.
void SetStatementItemName(LPCSTR name, int index);
void ClearStatementItemNames();
int GetStatementItemIndex(LPCSTR name);
// The item of a statement record; kNotAvailable for other indexes.
double GetStatementItem(const BYTE* record, int index);
// A report date carried in a cell's attached block; the block is made
// through the host hooks when missing.
void SetCellDate(DoubleValue* cell, int date);
bool GetCellDate(const DoubleValue& cell, int* date);

// The services a formula asks of the program that hosts it, by code (the
// "Compile Data" services). Every answer is 0 for a null argument, and
// without a host every query gives 0.
enum HostQuery : UINT {
  HOST_INSTRUMENT_BY_CODE = 0x10001,
  HOST_PRICE_UNIT = 0x10002,
  HOST_PRICE_DECIMALS = 0x10003,
  HOST_DAY_HISTORY = 0x10004,
  HOST_FINANCE = 0x10005,
  HOST_EX_RIGHTS = 0x10006,
  HOST_REALTIME = 0x10007,
  HOST_INSTRUMENT = 0x10008,
  HOST_NAMED_LINES = 30,
};

class FormulaHost {
 public:
  virtual ~FormulaHost() = default;
  virtual INT_PTR Query(UINT code, LPARAM argument) = 0;
};

// Asks a window with the registered message "Compile Data".
class WindowFormulaHost : public FormulaHost {
 public:
  explicit WindowFormulaHost(HWND window) : m_hWindow(window) {}
  INT_PTR Query(UINT code, LPARAM argument) override;

 private:
  HWND m_hWindow;
};

// The host of the calling thread's formulas (each calculation thread may have
// its own); the process-wide one when the thread set none.
void SetFormulaHost(FormulaHost* host);
void SetThreadFormulaHost(FormulaHost* host);
// The calling thread's own host, null when it set none.
FormulaHost* GetThreadFormulaHost();
FormulaHost* GetFormulaHost();

// The provider a host registers with the engine (the market program's
// calculation service): every data source made afterwards, by the host or
// by the engine itself, keeps it (`CQVDataSource::GetProvider`); null
// withdraws it from later ones. Answers the engine's built-in function
// holder, the same object on every call.
class CSystemFun;
CSystemFun* RegisterFormulaProvider(FormulaHost* provider);

// Readers of the market program's records that its foundation library
// provides: a field of an instrument's real-time record (prices divided by
// the price unit), a column of a finance record and a value of a finance
// record by its position (-1 to 37, in the record's own type). Without a
// reader the real-time and column values are not available
// (kNotAvailable), and a position reads the record's 32-bit word as an
// integer.
struct RecordReaders {
  DoubleValue* (*realtimeItem)(DoubleValue* out, const void* record, int field, double priceUnit, int option);
  DoubleValue* (*financeItem)(DoubleValue* out, const void* finance, int columnId);
  DoubleValue* (*financeField)(DoubleValue* out, const void* finance, int position) = nullptr;
};
void SetRecordReaders(const RecordReaders& readers);

// One series of a data source.
struct CDataSourceUseData {
  DoubleValue* m_pData = nullptr;
  int m_nSize = 0;
  HGLOBAL m_hMemory = nullptr;
  ~CDataSourceUseData() { Release(); }
  // Releases the values; the series is empty afterwards.
  void Release();
  // n cells, all without value; keep copies the old cells when growing.
  void Resize(int n, bool keep);
};

enum SeriesId : WORD {
  SERIES_ALL = 0,
  SERIES_OPEN = 1,
  SERIES_HIGH = 2,
  SERIES_LOW = 3,
  SERIES_CLOSE = 4,
  SERIES_VOLUME = 5,
  SERIES_AMOUNT = 6,
  SERIES_DATE = 7,
  SERIES_NET_VALUE = 8,
};

enum DataSourceStyle : DWORD {
  SOURCE_DAY_DATES = 0x1,
  SOURCE_MINUTE_DATES = 0x2,
  SOURCE_EX_RIGHTS = 0x20000,
  SOURCE_EX_RIGHTS_ALSO = 0x40000,
  SOURCE_FINANCE = 0x100000,
  SOURCE_DEFAULT_STYLE = 0x120000,
};

// The finance statement block: records of kStatementSize bytes sorted by
// report date, in memory from the host allocation hook (kind 0).
struct StatementBlock {
  BYTE* m_pData = nullptr;
  int m_nLength = 0;
  int Count() const { return m_pData ? m_nLength / kStatementSize : 0; }
  const BYTE* GetRecord(int i) const { return i >= 0 && i < Count() ? m_pData + (size_t)i * kStatementSize : nullptr; }
  int GetDate(int i) const;
  void Sort();
  // Exact binary search for a report date in [from, to); -1 when absent.
  int FindRecord(int date, int from, int to) const;
  // The records of [start, end]: start = end the record of that date,
  // start = end = -1 the last record. False when none.
  bool FindRange(int start, int end, int* first, int* last) const;
  // Whether the block must be loaded for code: it holds no record of it
  // with a valid report date.
  bool NeedsLoad(LPCSTR code) const;
  // n bytes, zeroed (n <= 0 frees the block).
  void Resize(int n);
  void Append(const BYTE* bytes, int n);
};

// The parameters of the last block load: a block name that does not fit is
// never taken as cached.
struct StatementCacheKey {
  static constexpr int kNameSize = 32;
  bool m_bValid = false;
  int m_nStart = 0;
  int m_nEnd = 0;
  char m_szName[kNameSize] = {};
  void Set(int start, int end, LPCSTR name);
  bool Matches(int start, int end, LPCSTR name) const;
  void Reset() { m_bValid = false; }
};

// The code type given to the data source of a formula call on another
// instrument.
constexpr WORD kOtherStockCodeType = 1042;

// A date on which a condition selection's condition held for an
// instrument: the bar's date and index (-1, -1 on every date).
struct SuccessDate {
  int32_t date = 0;
  int32_t index = 0;
};
// The host's success lists by instrument code (the market program's
// calculation service installs it); false when the code has none.
using SuccessListLookup = bool (*)(const CString& code, std::vector<SuccessDate>* list);
void SetSuccessListLookup(SuccessListLookup lookup);

class CQVDataSource : public CObject {
  DECLARE_DYNCREATE(CQVDataSource)
 public:
  CQVDataSource();
  CQVDataSource(const StockRecord* stock, DWORD style);
  ~CQVDataSource() override;
  virtual void RemoveAllSeries();

  DoubleValue* GetSeries(WORD id) const;
  int GetBarCount() const { return m_nBarCount; }
  const StockRecord* GetStock() const { return m_pStock; }
  DWORD GetStyle() const { return m_dwStyle; }
  // Finds or creates the series of id.
  CDataSourceUseData* GetOrAddSeries(WORD id);
  int LoadBars(const StockDay* bars, int count, int volumeUnit, int amountUnit, short option16a, int priceUnit,
               short priceDecimals, WORD id, BOOL incremental);
  void SetStock(const StockRecord* stock, int blockOption);
  void SetReference(CQVDataSource* reference);
  int LoadOtherStock(LPCSTR code);
  // The code's ex-rights events, copied from the host's list: the host
  // replaces its list when a later ex-rights file or push arrives, so
  // `m_exRights` points at the source's own copies (valid until the next
  // load or the source's end).
  void LoadExRights(const CodeInfo* code);
  void LoadFinance(const CodeInfo* code);
  INT_PTR QueryHost(UINT code, LPARAM argument) const;
  // The provider registered when the source was made, or null.
  FormulaHost* GetProvider() const { return m_pProvider; }
  DoubleValue* GetFinanceValue(DoubleValue* out, int columnId);
  DoubleValue* GetFinanceValueEx(DoubleValue* out, int position);
  DoubleValue* GetTradableCapital(DoubleValue* out);
  DoubleValue* GetRealtimeValue(DoubleValue* out, int field, int option, const char* code);
  // The finance statement block: n bytes, zeroed (n <= 0 frees it).
  void ResizeStatements(int n);
  void AppendStatements(const BYTE* bytes, int n);
  // Loads the statements of code (empty: the source's own) into the block
  // (null: the source's own); 1 loaded, 0 otherwise.
  int LoadStatements(LPCSTR code, StatementBlock* block);
  // One statement item as a series in resultCtx, from the mean statements of
  // a block's stocks or from one instrument's (code empty: the source's
  // own): over the report dates [start, end], or aligned to the dates that
  // the cells of reference carry (year * 10000 added). `out` is the series
  // marker in every case; status and option are not read.
  DoubleValue* GetBlockStatementSeries(DoubleValue* out, LPCSTR item, LPCSTR blockName, int start, int end,
                                       CalcContext* reference, int year, CalcContext* resultCtx, int* status,
                                       int option);
  DoubleValue* GetStatementSeries(DoubleValue* out, LPCSTR item, int start, int end, CalcContext* reference, int year,
                                  LPCSTR code, CalcContext* resultCtx, int* status);

  // The chart's drawing rectangle and three further chart values, kept for
  // the drawing functions.
  void SetDrawArea(int left, int top, int right, int bottom, int a, int b, int c);
  // The information texts of the instrument (the server link adds them).
  void AddInfoText(const CString& text) { m_names.Add(text); }
  void ClearInfoTexts() { m_names.RemoveAll(); }
  const CStringArray& InfoTexts() const { return m_names; }
  // The success dates of the code (null or empty: the data source's own
  // instrument), kept for the K-line chart's marks; null when the host has
  // none for it.
  const std::vector<SuccessDate>* LoadSuccessList(LPCSTR code = nullptr);
  // The buffer (the statement block) freed through the host free hook
  // (kind 0), else deleted; pointer and size cleared.
  void FreeBuffer() { m_statements.Resize(0); }

  enum OtherStockResult {
    OTHER_LOADED = 1,
    OTHER_UNKNOWN = 0,
    OTHER_NO_REFERENCE = -1,
    OTHER_NO_STOCK = -2,
    OTHER_NO_HISTORY = -3,
  };

  DWORD m_dwStyle = 0;
  StockRecord* m_pStock = nullptr;
  DoubleValue m_volumeUnit{1.0, nullptr};
  DoubleValue m_amountUnit{1.0, nullptr};
  short m_nOption16a = 0;
  DoubleValue m_priceUnit{1.0, nullptr};
  short m_nPriceDecimals = 0;
  int m_nBlockOption = 0;
  DoubleValue m_netValueUnit{1000.0, nullptr};
  CTypedPtrMap<CMapWordToPtr, WORD, CDataSourceUseData*> m_series;
  int m_nBarCount = 0;
  const void* m_pBars = nullptr;
  int m_nUnused = 0;
  CQVDataSource* m_pReference = nullptr;
  CPtrArray m_exRights;
  BYTE m_finance[160] = {};
  int m_nStatementLoaded = 0;
  StatementBlock m_statements;
  CStringArray m_names;
  int m_nExtra[3] = {};
  RECT m_rect{};
  // The parameters of the last block load of the statements (after the
  // shared layout, which ends above).
  StatementCacheKey m_statementCache;
  // What LoadSuccessList found last.
  std::vector<SuccessDate> m_successes;
  bool m_bHasSuccesses = false;
  FormulaHost* m_pProvider = nullptr;
  // The events `m_exRights` points at.
  std::vector<ExRightsEvent> m_exRightsEvents;
};
