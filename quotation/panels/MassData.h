#pragma once
// The big-order tab ("单", 40033) of the right-hand panel:
// - CGridMassData, its grid: the trades of the instrument whose volume lies
//   in the user's class (MassClassBegin to MassClassEnd hundreds of lots,
//   kept under "UserData" in the application profile): time, name, price,
//   volume and number of trades, ordered by time. It asks for the big
//   orders (0x0901, 164 bytes), takes the answer in place of what it shows
//   and adds the pushed trades in the class; about 100 seconds after it is
//   made it asks once more while its page is the active one.
// - CDefMassData, its definition window: the caption of the class and a
//   settings button that runs the class dialog (when the program installed
//   one: InstallMassClassDialog) and asks again with the new class.
// Main thread only.
#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include "quotation/grid/RightGrids.h"
#include "quotation/panels/DefRightBase.h"

namespace MassColumn {
constexpr int Time = 11000, Name = 10047, Price = 10049, Volume = 10052, Trades = 11006;
}

constexpr UINT kMassDataGridId = 1001;
constexpr UINT kMassSettingsButton = 4097;

// The class dialog the settings button runs: given the bounds, false when
// cancelled, else the new bounds.
using MassClassDialog = std::function<bool(CWnd* parent, int16_t& begin, int16_t& end)>;
void InstallMassClassDialog(MassClassDialog dialog);

class CGridMassData : public CGridRightBase {
  DECLARE_DYNCREATE(CGridMassData)
 public:
  CGridMassData();
  ~CGridMassData() override;

  void ResetColumnMap(const CString& layout) override;
  // The 164-byte request for the instrument with the serial; empty when
  // the class starts at 0, without an instrument, or (unless forced) for
  // the instrument asked for last. A request starts the rows over.
  RequestPacket MakeRequest(StockUserInfo* stock, BYTE serial, bool force);
  // Asks for the active page's instrument.
  void RequestData(bool force);
  void OnCommNotify(int kind, const BYTE* answer, size_t length) override;

  int16_t ClassBegin() const;
  int16_t ClassEnd() const;
  void SetClass(int16_t begin, int16_t end);
  // One shown trade.
  struct Row {
    StockUserInfo stock;
    int32_t minute;
    int32_t price;
    CString volume;
    int32_t trades;
  };
  const std::vector<Row>& Rows() const { return m_rows; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  // "QEL Comm Data" sent to the grid's window (the right view hands each
  // answer to its tab windows' children).
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowRows();
  CString MinuteText(const StockUserInfo& stock, int minute);
  uint8_t m_settings[138] = {};
  uint8_t m_lastCode[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  UINT_PTR m_refreshTimer = 0;
  std::vector<Row> m_rows;
};

class CDefMassData : public CDefRightBase {
  DECLARE_DYNAMIC(CDefMassData)
 public:
  CDefMassData();
  ~CDefMassData() override;
  CQVGridTable* CreateGrid() override;
  void ReleaseGrid() override;
  void LayoutGrid(const CRect& rect) override;
  void DrawPanel(CDC* dc, const CRect& rect) override;
  // The data query of tab 40033: the grid's request for the instrument as a
  // new std::vector<RequestPacket> the caller owns; 0 for none.
  LRESULT OnParentMessage(WPARAM wParam, LPARAM lParam) override;
  // The caption of the class (" >= 400手 < 800手的大单").
  CString Caption() const;
  // Runs the class dialog; with new bounds they are kept and asked with.
  void OnClassSettings(UINT id);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<CButton> m_button;
};
