// The floating profit-and-loss calculator: entries, averages and results,
// the prices of real-time answers, the funds, the rate and the history
// files.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "platform/idtable.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/tools/ProfitCalc.h"
#include "quotation/tools/ToolSupport.h"
#include "support.h"

namespace profit_calc_tests {

using Dlg = CWmrYKCalcDlg;

class ProfitCalc : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      told.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override { platform::test::SetMessageBoxHandler(nullptr); }
  // Runs the dialog with `steps`, then closes it with "退出".
  void Run(std::function<void(Dlg&)> steps) {
    Dlg dialog(nullptr);
    tooltest::RunModal([&] { return dialog.DoModal(); }, "浮动盈亏计算器",
                       [&](HWND box) {
                         steps(dialog);
                         ::SendMessage(box, WM_COMMAND, MAKEWPARAM(Dlg::ExitButton, BN_CLICKED), 0);
                       });
  }
  void Choose(Dlg& dialog, const char* code) {
    CompileDragData record;
    tools::MakeCodeRecord(record, market.Stock(code)->codeInfo);
    dialog.SendMessage(tools::CompileDragDataMessage(), 4096, reinterpret_cast<LPARAM>(&record));
  }
  static void Enter(Dlg& dialog, int side, const char* price, const char* quantity, bool add) {
    dialog.CheckDlgButton(Dlg::BuyRadio, side == 0 ? BST_CHECKED : BST_UNCHECKED);
    dialog.CheckDlgButton(Dlg::SellRadio, side == 1 ? BST_CHECKED : BST_UNCHECKED);
    dialog.SetDlgItemText(Dlg::PriceEdit, price);
    dialog.SetDlgItemText(Dlg::QuantityEdit, quantity);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(add ? Dlg::AddButton : Dlg::TakeBackButton, BN_CLICKED), 0);
  }
  static CString Text(Dlg& dialog, UINT id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
  }
  // A real-time answer of index 0x67 with the last price of each code.
  static std::string Answer(const std::vector<std::pair<const char*, int32_t>>& prices, uint8_t index = 0x67) {
    std::string bytes(20, '\0');
    const uint16_t type = 0x0201;
    memcpy(&bytes[0], &type, 2);
    bytes[2] = static_cast<char>(index);
    const int16_t count = static_cast<int16_t>(prices.size());
    memcpy(&bytes[16], &count, 2);
    for (const auto& [code, price] : prices) {
      std::string item(32 + 24, '\0');
      const uint16_t codeType = 0x8101;
      memcpy(&item[0], &codeType, 2);
      memcpy(&item[2], code, 6);
      memcpy(&item[32 + 12], &price, 4);
      bytes += item;
    }
    return bytes;
  }
  static LRESULT Notify(Dlg& dialog, std::string& answer) {
    quotepackets::CommNotifyData note{};
    note.status = 4;
    note.total = static_cast<int32_t>(answer.size());
    note.data = platform::IdOf(&answer[0]);
    const LRESULT result =
        dialog.SendMessage(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&note));
    platform::ReleaseId(&answer[0]);
    return result;
  }
  tooltest::ProgramFolder folder;
  tooltest::Market market{0x8101, {"AU9999", "AG9999"}};
  std::vector<std::string> told;
};

// Buys average over what was added less what was taken back; a sale needs
// enough bought; the realised result takes the fees of both sides of the
// sold quantity; the answer's price gives the floating result of the open
// quantity.
TEST_F(ProfitCalc, TradesGiveAveragesRealisedAndFloatingResults) {
  Run([&](Dlg& dialog) {
    EXPECT_STREQ("千分之10.0", Text(dialog, Dlg::RateText).GetString());
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::AddButton, BN_CLICKED), 0);
    EXPECT_EQ(std::vector<std::string>{"请选择证券代码！"}, told);
    Choose(dialog, "AU9999");
    CString title;
    dialog.GetWindowText(title);
    EXPECT_STREQ("浮动盈亏计算器 [ AU9999 AU9999名 ] ", title.GetString());
    Enter(dialog, 0, "0", "100", true);
    Enter(dialog, 0, "10", "0", true);
    Enter(dialog, 1, "10", "100", true);
    EXPECT_EQ((std::vector<std::string>{"请选择证券代码！", "请输入价格！", "请输入数字！", "不存在交易数据！"}), told);
    told.clear();
    Enter(dialog, 0, "10", "100", false);  // no row to take back from
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(dialog.Rows().empty());
    const int sent = Dlg::RequestsSent();
    Enter(dialog, 0, "10", "100", true);
    Enter(dialog, 0, "12", "100", true);
    EXPECT_EQ(sent + 2, Dlg::RequestsSent());
    ASSERT_EQ(1u, dialog.Rows().size());
    EXPECT_EQ((std::vector<std::string>{"11.00"}), tooltest::Rows(dialog.List(), 2));
    EXPECT_EQ((std::vector<std::string>{"200"}), tooltest::Rows(dialog.List(), 3));
    Enter(dialog, 1, "13", "100", true);
    EXPECT_EQ((std::vector<std::string>{"176.00"}), tooltest::Rows(dialog.List(), 7));
    Enter(dialog, 1, "13", "101", true);
    EXPECT_EQ(std::vector<std::string>{"请正确填写交易数据，买入数量不足卖出！"}, told);
    EXPECT_EQ(100, dialog.Rows()[0].sellQuantity);

    std::string other = Answer({{"AU9999", 12500}}, 0x66);
    EXPECT_EQ(0, Notify(dialog, other)) << "another index is not the calculator's";
    std::string answer = Answer({{"AG9999", 1000}, {"AU9999", 12500}});
    EXPECT_EQ(1, Notify(dialog, answer));
    EXPECT_EQ((std::vector<std::string>{"150.00"}), tooltest::Rows(dialog.List(), 8));
    EXPECT_STREQ("176.00/150.00", Text(dialog, Dlg::ResultText).GetString());

    // funds: 200 x 11 bought, 100 x 13 sold, fees of both at 10 per mille
    dialog.SetDlgItemText(Dlg::AddFundsEdit, "5000");
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::AddFundsButton, BN_CLICKED), 0);
    EXPECT_DOUBLE_EQ(5000, dialog.TotalFunds());
    EXPECT_NEAR(5000 - (2200 - 1300) - (2200 + 1300) * 0.01, dialog.RemainingFunds(), 1e-6);
    dialog.SetDlgItemText(Dlg::AddFundsEdit, "");
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::AddFundsButton, BN_CLICKED), 0);
    EXPECT_DOUBLE_EQ(5000, dialog.TotalFunds());

    // a new rate recomputes the realised results
    dialog.ChangeRate(0);
    EXPECT_STREQ("千分之0.0", Text(dialog, Dlg::RateText).GetString());
    EXPECT_EQ((std::vector<std::string>{"200.00"}), tooltest::Rows(dialog.List(), 7));

    // taking back every buy of a row without sales removes it
    Choose(dialog, "AG9999");
    Enter(dialog, 0, "5", "10", true);
    EXPECT_EQ(2u, dialog.Rows().size());
    Enter(dialog, 0, "5", "10", false);
    EXPECT_EQ(1u, dialog.Rows().size());
    EXPECT_EQ((std::vector<std::string>{"AU9999"}), tooltest::Rows(dialog.List()));
  });
  char rate[32] = {};
  ::GetPrivateProfileStringA("浮动盈亏计算器", "税率", "", rate, sizeof rate,
                             GetSystemPath(FolderKind::Setting) + "Orionel.ini");
  EXPECT_STREQ("0.000000", rate) << "the rate goes back to the profile";
}

// The history file keeps funds, rate and rows with their entries; a
// damaged file says so and leaves no rows; clearing keeps funds and rate.
TEST_F(ProfitCalc, HistoryFilesKeepTheRows) {
  const std::string native = folder.native + "calc.ykh";
  const CString path = platform::WindowsPath(native).c_str();
  Run([&](Dlg& dialog) {
    Choose(dialog, "AU9999");
    Enter(dialog, 0, "10", "100", true);
    Enter(dialog, 1, "12", "50", true);
    dialog.SetDlgItemText(Dlg::AddFundsEdit, "3000");
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::AddFundsButton, BN_CLICKED), 0);
    ASSERT_TRUE(dialog.SaveFile(path));
    const std::string bytes = tooltest::ReadBytes(native);
    // head 8 + 8 + 4 + 4; row: code 6, type 2, "AU9999", "AU9999名", 4
    // numbers, the date, 2 results, 4 lists (one entry in two of them)
    const size_t date = CTime::GetCurrentTime().Format("%Y/%#m/%#d").GetLength();
    EXPECT_EQ(24u + 8 + 7 + 9 + 16 + 1 + date + 8 + 16 + 16, bytes.size());
    EXPECT_EQ(std::string("AU9999\x01\x81", 8), bytes.substr(24, 8));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::ClearButton, BN_CLICKED), 0);
    EXPECT_TRUE(dialog.Rows().empty());
    EXPECT_DOUBLE_EQ(3000, dialog.TotalFunds());
    EXPECT_STREQ("0", Text(dialog, Dlg::QuantityEdit).GetString());

    ASSERT_TRUE(dialog.LoadFile(path));
    ASSERT_EQ(1u, dialog.Rows().size());
    const tagYkInfo& row = dialog.Rows()[0];
    EXPECT_EQ(100, row.buyQuantity);
    EXPECT_EQ(50, row.sellQuantity);
    ASSERT_EQ(1u, row.sells.size());
    EXPECT_EQ(12.0f, row.sells[0].price);
    EXPECT_DOUBLE_EQ(3000, dialog.TotalFunds());
    EXPECT_EQ((std::vector<std::string>{"AU9999"}), tooltest::Rows(dialog.List()));
    EXPECT_TRUE(told.empty());

    tooltest::WriteBytes(native, bytes.substr(0, bytes.size() - 5));
    EXPECT_FALSE(dialog.LoadFile(path));
    EXPECT_EQ(std::vector<std::string>{"打开文档有误!"}, told);
    EXPECT_TRUE(dialog.Rows().empty());
    EXPECT_EQ(0, dialog.List().GetItemCount());

    // no rows: funds and rate come back
    tooltest::WriteBytes(native, bytes.substr(0, 20) + std::string(4, '\0'));
    EXPECT_TRUE(dialog.LoadFile(path));
    EXPECT_DOUBLE_EQ(3000, dialog.TotalFunds());
    EXPECT_EQ(10.0f, dialog.Rate());
  });
}

// The answer's price counts in the price unit of the instrument's market:
// the same floating result from a market of thousandths and from one of
// hundredths (the gold contracts); a row without sales and a sold-out row
// show 0.00, not -0.00.
TEST_F(ProfitCalc, TheAnswersPriceCountsInItsMarketsPriceUnit) {
  struct Case {
    int unit;
    int32_t price;
  } cases[] = {{1000, 12500}, {100, 1250}};
  for (const Case& one : cases) {
    SCOPED_TRACE(one.unit);
    GetKindInfo(static_cast<short>(market.kind))->priceUnit = static_cast<uint16_t>(one.unit);
    Run([&](Dlg& dialog) {
      Choose(dialog, "AU9999");
      Enter(dialog, 0, "11", "200", true);
      EXPECT_EQ((std::vector<std::string>{"0.00"}), tooltest::Rows(dialog.List(), 7)) << "nothing sold yet";
      std::string answer = Answer({{"AU9999", one.price}});
      EXPECT_EQ(1, Notify(dialog, answer));
      EXPECT_EQ((std::vector<std::string>{"300.00"}), tooltest::Rows(dialog.List(), 8));
      Enter(dialog, 1, "12.5", "200", true);
      EXPECT_EQ(1, Notify(dialog, answer));
      EXPECT_EQ((std::vector<std::string>{"0.00"}), tooltest::Rows(dialog.List(), 8)) << "nothing open";
    });
  }
}

// Every title and every text of the list shows whole: a gold contract's
// floating result of seven digits widens its column, the other columns keep
// their widths.
TEST_F(ProfitCalc, TheListShowsItsTitlesAndResultsWhole) {
  GetKindInfo(static_cast<short>(market.kind))->priceUnit = 100;
  Run([&](Dlg& dialog) {
    Choose(dialog, "AU9999");
    Enter(dialog, 0, "1", "2000", true);
    std::string answer = Answer({{"AU9999", 59825}});
    EXPECT_EQ(1, Notify(dialog, answer));
    CListCtrl& list = dialog.List();
    ASSERT_EQ("1194500.00", tooltest::Rows(list, 8).at(0));
    EXPECT_EQ(60, list.GetColumnWidth(0));
    for (int column = 0; column < 9; ++column) {
      SCOPED_TRACE(column);
      char title[64] = {};
      LVCOLUMNA item{};
      item.mask = LVCF_TEXT;
      item.pszText = title;
      item.cchTextMax = sizeof title;
      ASSERT_TRUE(list.GetColumn(column, &item));
      const int width = list.GetColumnWidth(column);
      EXPECT_LT(list.GetStringWidth(title), width - 8) << title;
      EXPECT_LT(list.GetStringWidth(list.GetItemText(0, column)), width - 8) << list.GetItemText(0, column).GetString();
    }
  });
}

}  // namespace profit_calc_tests
