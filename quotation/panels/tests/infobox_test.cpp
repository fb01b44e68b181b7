// The panes' information box: its rows by figure kind, its values and
// width, its drawing, and the maker through which a pane makes and fills it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/wingdi_record.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/panels/InfoBox.h"

namespace {

std::vector<std::string> Names(const CDrawBox& box) {
  std::vector<std::string> names;
  for (const CString& name : box.RowNames()) names.push_back(static_cast<const char*>(name));
  return names;
}

TEST(InfoBox, ItsRowsFollowTheFiguresKind) {
  struct Case {
    uint32_t kind;
    std::vector<std::string> names;
  } cases[] = {
      // daily bars: no time row
      {0x4, {"日期", "开盘", "最高", "最低", "收盘", "手数", "涨幅", "振幅", "数值"}},
      // a minute of an index
      {0x0, {"日期", "时间", "指数", "涨跌", "手数"}},
      // a minute of a future with its total holding
      {0x102, {"日期", "时间", "最新", "涨跌", "均价", "手数", "总持"}},
      // a fund's minute
      {0x10, {"日期", "时间", "开盘", "最高", "最低", "收盘", "手数", "涨幅", "净值", "振幅", "数值"}},
      // a minute with its cost
      {0x80, {"日期", "时间", "市值", "净值", "成本", "利率"}},
  };
  for (const Case& c : cases) {
    CDrawBox box(RECT{0, 0, 10, 10});
    EXPECT_EQ(box.DefineBox(nullptr, c.kind), static_cast<int>(2 * c.names.size())) << std::hex << c.kind;
    EXPECT_EQ(Names(box), c.names) << std::hex << c.kind;
    EXPECT_EQ(box.GetBoxKind(), c.kind);
  }
}

TEST(InfoBox, ValuesFillTheValueRowsAndTheBoxTakesTheWidestPlusEight) {
  GetPublicData()->InitProperties();
  const uint32_t flags = GetPublicData()->chartFlags;
  GetPublicData()->chartFlags &= ~0x100000u;  // boxes at the left edge
  CDrawBox box(RECT{100, 20, 110, 30});
  box.DefineBox(nullptr, 0x4);
  EXPECT_FALSE(box.IsVisible());
  box.SetValues({}, nullptr, nullptr);  // nothing without values
  EXPECT_TRUE(box.Rows()[1].value.IsEmpty());
  box.SetValues({"20240105", "1.25", "123.50"}, nullptr, nullptr);
  EXPECT_EQ(box.Rows()[1].value, "20240105");
  EXPECT_EQ(box.Rows()[3].value, "1.25");
  EXPECT_EQ(box.Rows()[5].value, "123.50");
  EXPECT_TRUE(box.Rows()[7].value.IsEmpty());
  RECT rect{};
  box.GetRect(rect);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.right - rect.left, 8 * 8 + 8);
  // with the right-edge option a daily box keeps its right edge
  GetPublicData()->chartFlags |= 0x100000;
  box.SetValues({"20240105", "1.25", "123.50", "4567.125"}, nullptr, nullptr);
  RECT wider{};
  box.GetRect(wider);
  EXPECT_EQ(wider.right, rect.right);
  EXPECT_EQ(wider.right - wider.left, 8 * 8 + 8);
  box.SetValues({"20240105", "1.25", "123.50", "14567.125"}, nullptr, nullptr);
  box.GetRect(wider);
  EXPECT_EQ(wider.right, rect.right);
  EXPECT_EQ(wider.right - wider.left, 9 * 8 + 8);
  GetPublicData()->chartFlags = flags;

  // drawn only while shown
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  HBITMAP bitmap = PlatformCreateBitmap32(300, 300, nullptr);
  HGDIOBJ old = SelectObject(dc.m_hDC, bitmap);
  PlatformTakeRecords(dc.m_hDC);
  box.Draw(&dc, rect);
  EXPECT_TRUE(PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "TextOut").empty());
  box.Show(1, nullptr);
  box.Draw(&dc, rect);
  auto texts = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "TextOut");
  ASSERT_EQ(texts.size(), box.Rows().size());
  EXPECT_EQ(texts[0].text, "日期");
  EXPECT_EQ(texts[1].text, "20240105");
  // a box cut short by its pane holds whole rows of labels with their values
  const int row = (rect.bottom - rect.top - 2) / static_cast<int>(box.Rows().size());
  for (const int rows : {5, 4, 1}) {
    box.CQVDrawObj::SetRect(RECT{rect.left, rect.top, rect.right, rect.top + 2 + rows * row}, nullptr);
    box.Draw(&dc, rect);
    texts = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "TextOut");
    EXPECT_EQ(static_cast<size_t>(rows - rows % 2), texts.size()) << rows;
  }
  SelectObject(dc.m_hDC, old);
  DeleteObject(bitmap);
  DeleteDC(dc.Detach());
}

TEST(InfoBox, APaneMakesItsBoxThroughTheInstalledMakerAndFillsIt) {
  InstallInfoBoxMaker();
  CQVView view;
  auto pane = std::make_unique<CCutBase>(RECT{0, 0, 400, 300});
  pane->infoBoxKind = 0x4;
  pane->AttachToView(&view, 1);
  auto* box = dynamic_cast<CDrawBox*>(pane->GetInfoBox());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetBoxKind(), 0x4u);
  std::vector<CString> values{"20240105", "1.25"};
  pane->ShowInfoBox(nullptr, 0, 0x4, &values, 0);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_EQ(box->Rows()[3].value, "1.25");
  pane.reset();
  SetInfoBoxMaker(nullptr);
}

}  // namespace
