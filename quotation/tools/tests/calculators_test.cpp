// The futures and spot calculators: the contract file, the number texts,
// the computations of the examples a user would check by hand, and the
// remembered settings.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/tools/Calculators.h"
#include "support.h"

namespace {

using Strings = std::vector<std::string>;

class Calculators : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::ClearMessageBoxes();
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT type) {
      told.push_back(text);
      return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    });
  }
  void TearDown() override { platform::test::SetMessageBoxHandler(nullptr); }
  std::string File() const { return folder.Setting("FuturesCalc.ini"); }

  tooltest::ProgramFolder folder;
  Strings told;
};

}  // namespace

// A line of six fields is read and written back in the file's format; a
// line of five (the empty field dropped) and a key without a value go; the
// "system" values default to 0.
TEST_F(Calculators, TheContractFileIsReadAndWrittenBackWhole) {
  tooltest::WriteBytes(File(), "[futures]\na=1;2;3;4;5;6\nb=1;;2;3;4;5\nc=\n");
  {
    CFuturesCalcSettings settings;
    ASSERT_EQ(1, settings.GetSize());
    const CFSItem* a = settings.GetItem(0);
    EXPECT_EQ("a", std::string(a->name));
    EXPECT_EQ(1.0f, a->marginRatio);
    EXPECT_EQ(2.0f, a->tradeFee);
    EXPECT_EQ(3.0f, a->lotUnit);
    EXPECT_EQ(4, a->feePerLot);
    EXPECT_EQ(5.0f, a->t0Fee);
    EXPECT_EQ(6, a->t0FeePerLot);
    EXPECT_EQ(nullptr, settings.GetItem(1));
    EXPECT_EQ(-1, settings.Add(nullptr));
    EXPECT_EQ(0.0f, settings.GetMinProfit());
    EXPECT_EQ(0.0f, settings.GetMaxLoss());
    EXPECT_EQ(0, settings.GetDirection());
    EXPECT_EQ(0, settings.GetSelected());
    auto* au = new CFSItem;
    au->name = "Au99";
    au->marginRatio = 8;
    au->tradeFee = 1.5f;
    au->lotUnit = 1000;
    settings.Add(au);
    settings.SetMaxLoss(1.25f);
  }
  const std::string written = tooltest::ReadBytes(File());
  EXPECT_NE(std::string::npos, written.find("a=1.000;2.000;3.000000;4;5.000;6")) << written;
  EXPECT_NE(std::string::npos, written.find("Au99=8.000;1.500;1000.000000;0;0.000;0")) << written;
  EXPECT_EQ(std::string::npos, written.find("b=")) << written;
  EXPECT_EQ(std::string::npos, written.find("c=")) << written;
  EXPECT_NE(std::string::npos, written.find("Loss=1.250")) << written;
  EXPECT_NE(std::string::npos, written.find("T0=0")) << written;
}

// The number texts as shown and as accepted.
TEST(CalculatorTexts, NumbersAreShownWithoutTrailingZerosAndTypedAsPlainDecimals) {
  EXPECT_EQ("8", std::string(TrimmedNumber(8, "%.3f")));
  EXPECT_EQ("1.5", std::string(TrimmedNumber(1.5, "%.3f")));
  EXPECT_EQ("0", std::string(TrimmedNumber(0, "%.3f")));
  EXPECT_EQ("1000", std::string(TrimmedNumber(1000, "%.2f")));
  EXPECT_EQ("0.25", std::string(TrimmedNumber(0.25, "%.3f")));
  for (const char* good : {" 12.5 ", "1.2.3", "", "7"}) EXPECT_TRUE(IsPlainNumber(good)) << good;
  for (const char* bad : {"-1", "1e3", "x", "+2"}) EXPECT_FALSE(IsPlainNumber(bad)) << bad;
}

namespace {

// Runs the futures calculator with a contract of margin 10, fee 3, lot
// unit 1000; minimum profit 2, largest loss 1; opening 300, closing 310,
// 2 lots; `steps` then runs on it.
void RunFutures(bool perLot, int direction, std::function<void(CDlgFuturesCalc&)> steps) {
  CDlgFuturesCalc dialog;
  CFSItem* item = new CFSItem;
  item->name = "Au";
  item->marginRatio = 10;
  item->tradeFee = 3;
  item->lotUnit = 1000;
  item->feePerLot = perLot ? 1 : 0;
  dialog.Settings().RemoveAll();
  dialog.Settings().Add(item);
  dialog.Settings().SetSelected(0);
  dialog.Settings().SetMinProfit(2);
  dialog.Settings().SetMaxLoss(1);
  dialog.Settings().SetDirection(direction);
  tooltest::RunModal([&] { return dialog.DoModal(); }, "期货计算器",
                     [&](HWND) {
                       dialog.SetDlgItemText(CDlgFuturesCalc::OpenPrice, "300");
                       dialog.SetDlgItemText(CDlgFuturesCalc::ClosePrice, "310");
                       dialog.SetDlgItemText(CDlgFuturesCalc::Quantity, "2");
                       dialog.SendMessage(WM_COMMAND, IDOK, 0);
                       steps(dialog);
                       dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
                     });
}

std::string Shown(CWnd& dialog, UINT id) { return platform::test::Text(dialog.GetDlgItem(id)->GetSafeHwnd()); }

}  // namespace

// The long and the short trade and the fee per lot, as the examples of the
// calculator's users.
TEST_F(Calculators, TheFuturesCalculatorComputesTheTradesOfTheExamples) {
  RunFutures(false, 0, [&](CDlgFuturesCalc& d) {
    EXPECT_FLOAT_EQ(600000, d.m_fOpenAmount);
    EXPECT_FLOAT_EQ(620000, d.m_fCloseAmount);
    EXPECT_FLOAT_EQ(60000, d.m_fOpenMargin);
    EXPECT_FLOAT_EQ(62000, d.m_fCloseMargin);
    EXPECT_FLOAT_EQ(3660, d.m_fFee);
    EXPECT_FLOAT_EQ(16340, d.m_fNetProfit);
    EXPECT_EQ("13.0033", Shown(d, 10331));
    EXPECT_EQ("301.83", Shown(d, 10332));
    EXPECT_EQ("307.83", Shown(d, 10333));
    EXPECT_EQ("298.83", Shown(d, 10334));
    platform::test::SaveWindowPNG(d.GetSafeHwnd(), "/tmp/qtools-futures.png");
  });
  RunFutures(false, 1, [&](CDlgFuturesCalc& d) {
    EXPECT_EQ("-23660", Shown(d, 10330));
    EXPECT_EQ("-18.8286", Shown(d, 10331));
    EXPECT_EQ("298.17", Shown(d, 10332));
    EXPECT_EQ("292.17", Shown(d, 10333));
    EXPECT_EQ("301.17", Shown(d, 10334));
  });
  RunFutures(true, 0, [&](CDlgFuturesCalc& d) {
    EXPECT_EQ("12", Shown(d, 10327));
    EXPECT_EQ("19988", Shown(d, 10330));
    EXPECT_EQ("16.382", Shown(d, 10331));
    EXPECT_EQ("300.006", Shown(d, 10332));
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgFuturesCalc::Clear, BN_CLICKED), 0);
    EXPECT_EQ("0", Shown(d, 10330));
    EXPECT_EQ("0", Shown(d, CDlgFuturesCalc::OpenPrice));
    EXPECT_EQ(1, d.Settings().GetSize()) << "the contracts stay";
  });
  EXPECT_TRUE(told.empty());
}

// A text that is not a number stops the exchange with the class library's
// prompt; the calculation keeps what was read, and the edits show the
// numbers again.
TEST_F(Calculators, TheFuturesCalculatorAsksForANumberAndPutsTheLastOneBack) {
  RunFutures(false, 0, [&](CDlgFuturesCalc& d) {
    d.SetDlgItemText(CDlgFuturesCalc::OpenPrice, "301");
    d.SetDlgItemText(CDlgFuturesCalc::ClosePrice, "abc");
    d.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Strings{"请输入一个数。"}, told);
    EXPECT_FLOAT_EQ(301, d.m_fOpenPrice);
    EXPECT_EQ("310", Shown(d, CDlgFuturesCalc::ClosePrice));
    EXPECT_FLOAT_EQ(602000, d.m_fOpenAmount);
  });
}

// Deleting the only contract stores -1 and the recomputation fails; the
// fee dialog refuses a bad lot unit and changes nothing, not even the
// margin typed before it.
TEST_F(Calculators, DeletingAndChangingContracts) {
  RunFutures(false, 0, [&](CDlgFuturesCalc& d) {
    tooltest::WhenShown("费率设置", [&](HWND setting) {
      ::SetDlgItemText(setting, CDlgFuturesSetting::MarginEdit, "20");
      ::SetDlgItemText(setting, CDlgFuturesSetting::LotEdit, "-5");
      ::SendMessage(setting, WM_COMMAND, IDOK, 0);
      ::SendMessage(setting, WM_COMMAND, IDCANCEL, 0);
    });
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgFuturesCalc::ChangeContract, BN_CLICKED), 0);
    EXPECT_EQ(10.0f, d.Settings().GetItem(0)->marginRatio);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgFuturesCalc::RemoveContract, BN_CLICKED), 0);
    EXPECT_EQ(0, d.Settings().GetSize());
    EXPECT_EQ(-1, d.Settings().GetSelected());
  });
  EXPECT_EQ((Strings{"不合法的手数单位!", "确实要删除当前选中项吗?", "计算失败"}), told);
}

namespace {

// The spot calculator with the texts given, computed; the shown results.
Strings Spot(const std::vector<std::pair<UINT, const char*>>& inputs) {
  tooltest::HostFrame host;
  CDlgInvestCalc::Open(&host);
  CDlgInvestCalc* calc = CDlgInvestCalc::Instance();
  Strings shown;
  if (!calc) return shown;
  for (const auto& [id, text] : inputs) calc->SetDlgItemText(id, text);
  calc->SendMessage(WM_COMMAND, IDOK, 0);
  for (UINT id :
       {CDlgInvestCalc::BreakEvenOut, CDlgInvestCalc::FeeOut, CDlgInvestCalc::CostOut, CDlgInvestCalc::ReturnOut,
        CDlgInvestCalc::ProfitOut, CDlgInvestCalc::RatioOut, CDlgInvestCalc::ExRightsOut})
    shown.push_back(platform::test::Text(calc->GetDlgItem(id)->GetSafeHwnd()));
  calc->SendMessage(WM_COMMAND, IDCANCEL, 0);
  return shown;
}

}  // namespace

// The examples of a 5.5 per mille rate and a minimum fee of 10; the fee
// rate and the minimum fee come back at the next opening.
TEST_F(Calculators, TheSpotCalculatorComputesTheExamplesAndKeepsItsRate) {
  EXPECT_EQ((Strings{"0.000", "20.000", "10.000", "-10.000", "-20.000", "-200.00%", "0.000"}), Spot({}));
  EXPECT_EQ((Strings{"10.111", "115.500", "10055.000", "10939.500", "884.500", "8.80%", "0.000"}),
            Spot({{10231, "1000"}, {10233, "10"}, {10234, "11"}}));
  EXPECT_EQ((Strings{"10.200", "20.000", "1010.000", "1040.000", "30.000", "2.97%", "0.000"}),
            Spot({{10231, "100"}, {10233, "10"}, {10234, "10.5"}}));
  EXPECT_EQ("7.267", Spot({{10241, "10"}, {10238, "0.1"}, {10237, "0.3"}, {10239, "0.2"}, {10240, "5"}})[6]);
  EXPECT_EQ("0.000", Spot({{10232, "1000"}, {10231, "100"}, {10233, "10"}})[0]) << "a rate of one";
  const Strings small = Spot({{10232, "5.5"}, {10243, "0"}, {10231, "100"}, {10233, "0.005"}, {10234, "0.005"}});
  EXPECT_EQ("0.503", small[2]);
  EXPECT_EQ("0.000", small[5]);
  Spot({{10232, "6.5"}, {10243, "5"}});
  tooltest::HostFrame host;
  CDlgInvestCalc::Open(&host);
  ASSERT_NE(nullptr, CDlgInvestCalc::Instance());
  EXPECT_EQ("6.5", std::string(CDlgInvestCalc::Instance()->m_strRate));
  EXPECT_EQ(5.0f, CDlgInvestCalc::Instance()->m_fMinFee);
  platform::test::SaveWindowPNG(CDlgInvestCalc::Instance()->GetSafeHwnd(), "/tmp/qtools-spot.png");
  CDlgInvestCalc* first = CDlgInvestCalc::Instance();
  CDlgInvestCalc::Open(&host);
  EXPECT_EQ(first, CDlgInvestCalc::Instance()) << "one at a time";
  first->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(nullptr, CDlgInvestCalc::Instance());
}
