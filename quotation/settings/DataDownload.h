#pragma once
// The data download window "数据下载/维护(通讯只要配置主服务器即可)" (template
// 309): a modeless window with a quote session of its own (a private
// communication manager whose connections report to it) that asks the
// server for the markets it delivers, lists them in a check-box tree under
// "所有品种", takes single instruments from the keyboard wizard, sends one
// download request for the checked entries, the data kind and the range,
// and writes each answered instrument into the local store's file of that
// instrument and period, the file the K-line charts read. Several windows
// may be open at once; each lives on the program's window thread.
//
// What a server sends is checked before anything is written: the record
// length must lie inside the packet and be a whole number of 40-byte bars
// in date order, the period must be one of the three kinds, and the file
// must be the store's own path inside its data folder.
//
// Also here: the market display names the store uses as folder names
// (GetMarketName, installed as the store's name source at start), the
// packed minute date and the merge of bar records.
#include <afxwin.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/stocks/CodeKey.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace datadownload {

constexpr UINT Template = 309;
// Controls.
constexpr int TreeId = 1589, KindList = 1007, WholeHistory = 1019, StartPicker = 10132, EndPicker = 10133,
              StartButton = 1006, CloseWhenDone = 10131, CloseProgram = 10134, StatusEdit = 1011, CodeEdit = 1020,
              ProgressBar = 1010, NewWindowButton = 10067, HideMainButton = 10068, AddStockButton = 10066,
              CommSettingsButton = 10064, ReconnectButton = 10065, DataPathButton = 10070;

constexpr uint16_t RequestType = answertype::Download, ServerTextType = answertype::TextNotice;
constexpr uint16_t ListOperation = 128, DownloadOperation = 1;
constexpr uint16_t NewFileAnswer = 1, MergeAnswer = 8, EndAnswer = 4096;
constexpr uint32_t OpenEnd = 0xFFFFFFFFu;
constexpr int RequestBase = 62;  // the request without entries
constexpr int MarketEntrySize = 66, MarketTextSize = 64, BarSize = 40;
constexpr uint16_t ConnectFlag = 0x1000;

// The kinds of the drop-down list, in list order.
struct DownloadKind {
  const char* text;
  int code;
  int operation;
  uint32_t period;
};
extern const DownloadKind Kinds[3];

// The packed minute date: (year - 1990), month, day, hour and minute as two
// decimal digits each; 2010-12-31 15:00 is 2012311500. 0 for a year before
// 1990 or after 2032 (the number no longer fits 32 bits).
uint32_t PackMinuteDate(int year, int month, int day, int hour, int minute);
// The same of a time; 0 without one.
uint32_t PackMinuteDate(const CTime* time);

// The display name of a code type's market (by its market and exchange
// part, code type AND 0xFF00), else the code type in lower-case
// hexadecimal; copied into the buffer, cut at its length. Returns the buffer.
char* GetMarketName(short codeType, char* buffer, int length);

// A download request: the 20-byte head (type 0x0403, key, the size field
// (34 + 8n) / 8 + 1), the body and the entries; 62 + 8n bytes.
std::vector<uint8_t> BuildRequest(uint32_t key, uint16_t operation, uint32_t period, uint32_t start, uint32_t end,
                                  const std::vector<CodeInfo>& entries);

// Merges received bars into old ones (both ascending by their first word):
// false when either side is empty or the received bars are not ascending
// from first to last; else the result in `out`.
bool MergeBarRecords(const std::vector<store::StockDay>& old, const std::vector<store::StockDay>& received,
                     std::vector<store::StockDay>& out);

struct MarketEntry {
  uint16_t type;
  CString text;
};
// The market list of an answer (sub-code 128); false when the count runs
// past the packet.
bool ReadMarketList(const uint8_t* packet, int length, std::vector<MarketEntry>& out);
// The bars of a data answer (sub-codes 1 and 8); false when the length runs
// past the packet, is no whole number of bars or exceeds a store file's
// size, or the bars are not in date order. Minute bars of the gold bourse
// (0x6100) are dated as the charts date them first (`RedateNightRecord`:
// the night's evening on the day before).
bool ReadBars(const uint8_t* packet, int length, std::vector<store::StockDay>& out);

// Writes (merge false) or merges bars into the store file of an instrument
// and period (16, 48 or 192); the path in `path`. False, writing nothing,
// for another period or a path that is not the store's own inside its data
// folder, or when the file cannot be written.
bool WriteStoreFile(const CodeInfo& code, uint32_t period, const std::vector<store::StockDay>& bars, bool merge,
                    CString& path);

// The number of open download windows and the state of "全部完成主程序关闭。",
// shared by all windows.
int OpenWindowCount();

// Opens one more download window (the frame's command and "新建下载").
void OpenDataDownloadWindow();

}  // namespace datadownload

class CDataDownload : public CQelBaseDialog {
 public:
  // Creates the window modeless and shows it.
  explicit CDataDownload(CWnd* parent);
  ~CDataDownload() override;

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // The manager of the window's own sessions.
  commlink::CCommDataManager& Manager() { return manager_; }
  // The request last sent (the list or the download).
  const std::vector<uint8_t>& LastRequest() const { return lastRequest_; }
  int ExpectedTotal() const { return expected_; }
  int AnswersCounted() const { return answered_; }
  bool HasRoot() const { return root_ != nullptr; }
  int ListRequestsSent() const { return listRequests_; }
  CString Status() const;
  // The window opened last while it lives.
  static CDataDownload* Last();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  class Receiver;
  LRESULT OnQuoteData(quotepackets::CommNotifyData* notify);
  void HandleAnswer(const uint8_t* packet, int length);
  void OnPickedStock(WPARAM sender, LPARAM record);
  void Start();
  void Stop();
  void Reconnect();
  void CommSettings();
  void ConnectSite();
  void ReadServer();
  void SetTitle();
  void SetStatus(const char* text);
  void EnableControls(bool on);
  void ApplyWholeHistory();
  void FreeItems();
  void Finish();
  bool SendOnSite(const std::vector<uint8_t>& request);
  commlink::CommConnection* SiteConnection();
  int SiteClass();
  uint32_t Key();

  commlink::CCommDataManager manager_;
  std::unique_ptr<Receiver> receiver_;
  siteconfig::ConnectInfo server_{};
  std::vector<std::unique_ptr<CodeInfo>> items_;
  std::vector<uint8_t> lastRequest_;
  HTREEITEM root_ = nullptr;
  int expected_ = 0, answered_ = 0, listRequests_ = 0;
  bool downloading_ = false, counted_ = false;
};

// Names the store's market folders and opens the window for the frames'
// command (at start).
void InstallDataDownload();
