#pragma once
// The market data a formula is evaluated on: the bar history of one
// instrument turned into value series by series id, the instrument's finance
// record and ex-rights list, and the data source whose dates the other-stock
// functions align to. The market program builds its own data sources from
// this class and hands them to the formula library by pointer, so the layout
// is shared by both.
#include <afx.h>
#include <platform/wingdi.h>

#include "formulary/engine/FormulaValue.h"

#pragma pack(push, 1)
// An instrument code: the code type (market class, exchange, kind) and six
// code characters.
struct CodeInfo {
  WORD m_cCodeType;
  char m_cCode[6];
};
static_assert(sizeof(CodeInfo) == 8, "CodeInfo is 8 bytes");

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
#pragma pack(pop)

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
FormulaHost* GetFormulaHost();

// Readers of the market program's records that its foundation library
// provides: a field of an instrument's real-time record (prices divided by
// the price unit) and a column of a finance record. Without a reader the
// value is not available (kNotAvailable).
struct RecordReaders {
  DoubleValue* (*realtimeItem)(DoubleValue* out, const void* record, int field, double priceUnit, int option);
  DoubleValue* (*financeItem)(DoubleValue* out, const void* finance, int columnId);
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

// The code type given to the data source of a formula call on another
// instrument.
constexpr WORD kOtherStockCodeType = 1042;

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
  void LoadExRights(const CodeInfo* code);
  void LoadFinance(const CodeInfo* code);
  INT_PTR QueryHost(UINT code, LPARAM argument) const;
  DoubleValue* GetFinanceValue(DoubleValue* out, int columnId);
  DoubleValue* GetFinanceValueEx(DoubleValue* out, int position);
  DoubleValue* GetTradableCapital(DoubleValue* out);
  DoubleValue* GetRealtimeValue(DoubleValue* out, int field, int option, const char* code);
  // The finance statement block: n bytes, zeroed (n <= 0 frees it).
  void ResizeStatements(int n);
  void AppendStatements(const BYTE* bytes, int n);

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
  struct {
    BYTE* m_pData;
    int m_nLength;
  } m_statements{nullptr, 0};
  CStringArray m_names;
  int m_nExtra[3] = {};
  RECT m_rect{};
};
