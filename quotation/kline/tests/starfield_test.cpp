// The star field: its axes in the profile and the menu, the report request
// of a category, block or list, the stars of an answer (sorted, without
// indexes, coloured by rise or fall), the ranges and conversions, the stars
// near a point, the crosshair, the keys and the text export.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "platform/wingdi_record.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/chart/tests/support.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/StarField.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/trend/TrendFormula.h"

namespace starfield_tests {

// Drives a CCutStarField from outside, without a server: the fixture builds a market of one index
// and three shares, an empty profile and a posting hook, and each test then sends the pane
// commands, hand-made answer bytes, keys or notifications. The usual path is Make, which creates
// the pane and gives it a category, then AnswerPrices, which wraps prices in a report under the
// pane's own request key; the results are read back through Items() and Figure(). Make has to come
// first because the key is taken from the pane. The tests share state through the profile file,
// the view and the global K-line host, which TearDown releases.
constexpr uint16_t ShanghaiA = 0x1101, ShanghaiIndex = 0x1100;

class StarView : public CQVView {
 public:
  // Counts repaint requests instead of painting, so a test can tell whether a change of selection
  // reached the view.
  void RedrawObject(CQVBase*) override { ++redraws; }
  int redraws = 0;
};

// A 0x202 answer: per stock its code, then the fields of the first mask.
std::vector<uint8_t> ReportAnswer(uint32_t key, uint32_t mask,
                                  const std::vector<std::pair<CodeInfo, std::vector<int32_t>>>& rows) {
  // The header is 28 zeroed bytes: the type at 0, the request key at 4, the field mask at 16 and
  // the body's size at 24. Four rows of one value make 4 * 12 = 48 body bytes, so 76 bytes in
  // total with 48 in the size field.
  std::vector<uint8_t> bytes(28, 0);
  const uint16_t type = 0x0202;
  memcpy(bytes.data(), &type, 2);
  memcpy(bytes.data() + 4, &key, 4);
  memcpy(bytes.data() + 16, &mask, 4);
  for (const auto& row : rows) {
    // The offset is taken before the resize and data() is asked again after it, because growing
    // the vector can move its bytes.
    const size_t at = bytes.size();
    bytes.resize(at + 8 + 4 * row.second.size());
    memcpy(bytes.data() + at, &row.first, 8);
    // The values are copied as they come; nothing here compares their number with the bits of the
    // mask, so the caller has to keep the two in step.
    memcpy(bytes.data() + at + 8, row.second.data(), 4 * row.second.size());
  }
  // Written last, since the body's length is known only after the rows; the 28 header bytes are
  // not counted.
  const uint32_t size = static_cast<uint32_t>(bytes.size() - 28);
  memcpy(bytes.data() + 24, &size, 4);
  return bytes;
}

class StarFieldTest : public ::testing::Test {
 protected:
  // Builds the surroundings before any pane exists. The index shares the market with the shares so
  // that tests can show it gets no star.
  void SetUp() override {
    folder = std::make_unique<ChartTestFolder>();
    AddTestMarket(0x1100, {TestKind{ShanghaiIndex, {"1A0001"}}, TestKind{ShanghaiA, {"600000", "600001", "600002"}}});
    // The base for rise and fall: against 1000 a price of 1200 rises, 900 falls and 1000 is
    // unchanged.
    for (const char* code : {"600000", "600001", "600002"}) Stock(code)->prevClose = 1000;
    // An application object that already exists is used as it is; otherwise the fixture owns one,
    // which lives until after TearDown has used it.
    if (!AfxGetApp()) app.reset(new CWinApp);
    // Emptied for each test, so entries found later were written by the pane or by the test
    // itself.
    WriteFileBytes(folder->Native("Orionel.ini"), "");
    profile = folder->Windows("Orionel.ini");
    // The application gets a pointer into the CString's buffer, so profile must not be changed or
    // destroyed while the pointer is set.
    AfxGetApp()->m_pszProfileName = profile;
    GetKLineHost().postRequests = [this](int, RequestList& requests, LengthList& lengths, const StockList&,
                                         uint32_t flags) {
      // The bytes are copied out, so the recorded packets do not depend on the request buffers
      // after the call.
      for (size_t i = 0; i < requests.size(); ++i) posted.emplace_back(requests[i], requests[i] + lengths[i]);
    };
  }
  void TearDown() override {
    // The hook captures this fixture while the host is global; left in place it would be called on
    // a destroyed object.
    GetKLineHost().postRequests = nullptr;
    // The pane goes while the profile and the test folder it worked with are still there.
    pane.reset();
    AfxGetApp()->m_pszProfileName = nullptr;
    folder.reset();
  }
  // Tests compare this pointer directly with a star's stock, so it has to be the stock table's own
  // entry and not a copy. The index needs its type passed explicitly.
  StockUserInfo* Stock(const char* code, uint16_t type = ShanghaiA) {
    const CodeInfo key = MakeCode(type, code);
    return GetStockByCodeInfo(&key, 0);
  }
  // Replaces any earlier pane and returns a borrowed pointer; the fixture keeps ownership, so
  // pointers from a former call are dead. The category is set last, once the pane has its
  // rectangle.
  CCutStarField* Make() {
    pane.reset(new CCutStarField(&view, Stock("600001")));
    pane->SetRect(RECT{0, 0, 500, 300}, &view);
    DisplayRequest request;
    request.kind = 114;
    request.code = MakeCode(ShanghaiA, "600001");
    pane->SetCategory(&request);
    return pane.get();
  }
  // Price (bit 3) answers for the three stocks and the index.
  void AnswerPrices(int32_t a, int32_t b, int32_t c) {
    const uint32_t mask = 1u << starfield::Field::Newest;
    // The key is read from the pane at this moment, which makes the answer its own. The index row
    // carries 3000, a value that would stretch the ranges if it became a star.
    const std::vector<uint8_t> answer = ReportAnswer(pane->GetRequestKey(), mask,
                                                     {{MakeCode(ShanghaiA, "600000"), {a}},
                                                      {MakeCode(ShanghaiIndex, "1A0001"), {3000}},
                                                      {MakeCode(ShanghaiA, "600001"), {b}},
                                                      {MakeCode(ShanghaiA, "600002"), {c}}});
    pane->TakeAnswer(answer.data(), answer.size());
  }
  std::unique_ptr<ChartTestFolder> folder;
  std::unique_ptr<CWinApp> app;
  CString profile;
  StarView view;
  // Declared after the view it points to, so that even without TearDown it would be destroyed
  // first.
  std::unique_ptr<CCutStarField> pane;
  std::vector<std::vector<uint8_t>> posted;
};

// A command number doubles as the name of a profile entry, and the entry's value is the kind of
// the axis. Choosing 29212 therefore yields 10056, and the choice of the rise field is read back
// from the entry "Current".
TEST_F(StarFieldTest, TheAxesComeFromTheProfileWhichGetsTheDefaultEntriesAndTheCommandsChangeThem) {
  Make();
  uint16_t x = 0, y = 0;
  pane->GetAxisKinds(x, y);
  EXPECT_EQ(11157, x);
  EXPECT_EQ(10049, y);
  // The default passed is 0 and the file began empty, so 11182 can come only from an entry the
  // pane wrote.
  EXPECT_EQ(11182u, GetPrivateProfileIntA("星空图X", "29195", 0, profile));
  EXPECT_EQ(11182u, GetPrivateProfileIntA("星空图X", "29196", 0, profile)) << "offered twice";
  EXPECT_EQ(10072u, GetPrivateProfileIntA("星空图Y", "29220", 0, profile));
  // the rise field; a Y entry of the profile
  EXPECT_EQ(1, pane->OnCommand(starfield::RiseField, &view));
  pane->GetAxisKinds(x, y);
  EXPECT_EQ(10057, y);
  EXPECT_EQ(10057u, GetPrivateProfileIntA("星空图Y", "Current", 0, profile));
  EXPECT_EQ(1, pane->OnCommand(29212, &view));
  pane->GetAxisKinds(x, y);
  EXPECT_EQ(10056, y) << "卖出";
  // A number without a Y entry is answered with 0.
  EXPECT_EQ(0, pane->OnCommand(29231, &view));
  // the menu: the placeholders replaced, the current entries marked
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  CMenu xs, ys;
  xs.CreatePopupMenu();
  ys.CreatePopupMenu();
  xs.AppendMenu(MF_STRING, 29190, "X可选");
  ys.AppendMenu(MF_STRING, 29211, "Y可选");
  menu.AppendMenu(MF_STRING, 29179, "价盘星空图");
  // Detach hands the submenu to the parent menu, which destroys it along with itself; otherwise
  // the local CMenu would destroy it too.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(xs.Detach()), "选择X轴");
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(ys.Detach()), "选择Y轴");
  EXPECT_EQ(0, pane->InitMenu(nullptr));
  EXPECT_EQ(1, pane->InitMenu(&menu));
  // Position 2 is the Y submenu, after the preset item and the X submenu. It went in with one
  // placeholder and comes out with ten items.
  HMENU ySub = ::GetSubMenu(menu.GetSafeHmenu(), 2);
  EXPECT_EQ(10, ::GetMenuItemCount(ySub));
  char title[32] = {0};
  ::GetMenuString(ySub, 29212, title, sizeof title, MF_BYCOMMAND);
  EXPECT_STREQ("卖出", title);
  EXPECT_TRUE(::GetMenuState(ySub, 29212, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(::GetMenuState(menu.GetSafeHmenu(), 29179, MF_BYCOMMAND) & MF_CHECKED);
}

// Checks the packet byte by byte at fixed offsets, so a change of the request's layout shows up
// here first.
TEST_F(StarFieldTest, TheReportRequestOfACategoryABlockAndAList) {
  Make();
  std::vector<uint8_t> packet = pane->BuildRequest(7);
  ASSERT_EQ(44u, packet.size());
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  memcpy(&u16, packet.data(), 2);
  EXPECT_EQ(0x0202, u16);
  // Byte 2 carries the argument of BuildRequest.
  EXPECT_EQ(7, packet[2]);
  memcpy(&u32, packet.data() + 4, 4);
  EXPECT_EQ(pane->GetRequestKey(), u32);
  memcpy(&u16, packet.data() + 16, 2);
  EXPECT_EQ(3, u16);
  memcpy(&u32, packet.data() + 20, 4);
  EXPECT_EQ(8u, u32) << "the price, which the rise or fall needs";
  memcpy(&u16, packet.data() + 28, 2);
  EXPECT_EQ(ShanghaiA, u16);
  // The instrument starts at 32 with its 16-bit type, so its six code characters begin two bytes
  // later.
  EXPECT_EQ(0, memcmp(packet.data() + 32 + 2, "600001", 6));
  // all kinds of the market
  DisplayRequest all;
  all.code = MakeCode(ShanghaiA | 0x40, "600001");
  pane->SetCategory(&all);
  packet = pane->BuildRequest(1);
  memcpy(&u16, packet.data() + 28, 2);
  // The mask drops the 0x40 mark and the high byte, then 0x13 becomes the high byte: 0x1141 & 0xBF
  // is 0x01, and the request carries 0x1301.
  EXPECT_EQ(((ShanghaiA | 0x40) & 0xBF) | 0x1300, u16);
  // a block: 468 bytes, its name cut at 32
  DisplayRequest block;
  block.flags = ListKind::Block;
  // Filled to its last byte without a terminator, so the copy must stop by count: 32 bytes from
  // offset 36 end at 68, which has to be zero.
  memset(block.name, 'B', sizeof block.name);
  pane->SetCategory(&block);
  packet = pane->BuildRequest(1);
  ASSERT_EQ(468u, packet.size());
  memcpy(&u16, packet.data() + 28, 2);
  EXPECT_EQ(0x400, u16);
  EXPECT_EQ(std::string(32, 'B'), std::string(reinterpret_cast<const char*>(packet.data() + 36), 32));
  EXPECT_EQ(0, packet[68]);
  // a list without stocks sends nothing
  DisplayRequest list;
  list.flags = ListKind::UserBlock;
  pane->SetCategory(&list);
  EXPECT_TRUE(pane->BuildRequest(1).empty());
  // axes that need no report fields make the stars from the stocks at once
  WritePrivateProfileStringA("星空图Y", "29221", "11151", profile);
  pane->SetCategory(nullptr);
  Make();
  // Making the pane may already have posted a request; clearing here leaves just what the axis
  // command causes.
  posted.clear();
  pane->OnCommand(29221, &view);
  EXPECT_TRUE(posted.empty());
  // No answer was delivered, so these three stars can come only from the stock data.
  EXPECT_EQ(3u, pane->Items().size());
}

// With the price on both axes the expected order follows from the answer alone: 900, 1000, 1200
// gives 600001, 600002, 600000.
TEST_F(StarFieldTest, AnAnswerMakesTheStarsSortedWithoutIndexesAndColouredByRiseOrFall) {
  Make();
  EXPECT_TRUE(pane->Items().empty());
  EXPECT_EQ(3u, pane->Stocks().size()) << "the kind's stocks, no index";
  // X by price, Y by price: one rising, one falling, one unchanged
  pane->OnCommand(29179, &view);
  // The entry is written after the pane was made and still takes effect, because the command that
  // follows looks it up in the profile.
  WritePrivateProfileStringA("星空图X", "29199", "10049", profile);
  pane->OnCommand(29199, &view);
  AnswerPrices(1200, 900, 1000);
  const std::vector<StarFieldItem>& stars = pane->Items();
  ASSERT_EQ(3u, stars.size());
  EXPECT_LE(stars[0].x, stars[1].x);
  EXPECT_LE(stars[1].x, stars[2].x);
  EXPECT_EQ(Stock("600001"), stars[0].stock);
  // State 1 is a fall (900 against 1000), 2 is unchanged and 0 is a rise.
  EXPECT_EQ(1, stars[0].state);
  EXPECT_EQ(2, stars[1].state);
  EXPECT_EQ(0, stars[2].state);
  EXPECT_EQ(95, stars[0].GetImageIndex()) << "the pane's stock is the selected one";
  EXPECT_EQ(93, stars[1].GetImageIndex());
  EXPECT_EQ(91, stars[2].GetImageIndex());
  StarFieldItem odd;
  odd.state = 7;
  // A state outside the known ones takes the picture of a rise, 91.
  EXPECT_EQ(91, odd.GetImageIndex());
  // the ranges: equal values widen by 1
  CDrawTStarField* figure = pane->Figure();
  // Prices arrive in thousandths, so 900 becomes 0.9. The upper end of 1.2 also shows that the
  // index's 3.0 was left out.
  EXPECT_DOUBLE_EQ(0.9, figure->MinX());
  EXPECT_DOUBLE_EQ(1.2, figure->MaxX());
  EXPECT_EQ(3, figure->DistinctX());
  // Three equal prices would leave a range of zero width, onto which no value could be mapped; the
  // upper end moves from 1.0 to 2.0.
  AnswerPrices(1000, 1000, 1000);
  EXPECT_DOUBLE_EQ(1.0, figure->MinY());
  EXPECT_DOUBLE_EQ(2.0, figure->MaxY());
  EXPECT_EQ(1, figure->DistinctX());
  // another pane's answer changes nothing
  const std::vector<uint8_t> other = ReportAnswer(pane->GetRequestKey() + 1, 8, {});
  EXPECT_EQ(0, pane->TakeAnswer(other.data(), other.size()));
}

// Puts hand-made stars straight into the pane's list, which needs no report, and then checks the
// figure's arithmetic in both directions.
TEST_F(StarFieldTest, RangesConversionsAndTheStarsNearAPoint) {
  Make();
  std::vector<StarFieldItem>& stars = pane->Items();
  CDrawTStarField* figure = pane->Figure();
  // Without stars the range falls back to 0.
  figure->ComputeRange(-1, -1);
  EXPECT_EQ(0, figure->MaxX());
  EXPECT_EQ(0, figure->MinY());
  // rise percentages beyond 11.1 are cut to the edge
  pane->OnCommand(starfield::RiseField, &view);
  stars.assign(3, StarFieldItem{});
  stars[0] = StarFieldItem{100, -20, 1, 0, Stock("600000")};
  stars[1] = StarFieldItem{200, 3.004, 0, 0, Stock("600001")};
  stars[2] = StarFieldItem{300, 3.001, 0, 0, Stock("600002")};
  figure->SetDecimals(2);
  figure->ComputeRange(-1, -1);
  EXPECT_DOUBLE_EQ(-11.1, figure->MinY());
  EXPECT_DOUBLE_EQ(3.004, figure->MaxY()) << "3.001 does not beat 3.004 at two decimals";
  // pixels and values
  const RECT area = figure->PlotArea();
  double x = 0, y = 0;
  // The stars' range is mapped onto the plot deflated by 8 pixels, with values growing upwards:
  // the lower left corner of that inner area is (100, -11.1).
  figure->PointToValue(x, y, area.left + 8, area.bottom - 8);
  EXPECT_DOUBLE_EQ(100, x);
  EXPECT_DOUBLE_EQ(-11.1, y);
  figure->PointToValue(x, y, area.left - 50, area.top - 50);
  EXPECT_DOUBLE_EQ(100, x) << "clamped into the plot";
  EXPECT_DOUBLE_EQ(3.004, y);
  POINT point{};
  figure->ValueToPoint(point, 300, 3.004);
  EXPECT_EQ(area.right - 8, point.x);
  EXPECT_EQ(area.top + 8, point.y);
  // This direction does not clamp: 50 lies below the range's 100 and gives an x of 0, whereas
  // PointToValue pulls an outside point to the edge.
  figure->ValueToPoint(point, 50, 0);
  EXPECT_EQ(0, point.x) << "below the range";
  // the star at the point, and the one pressed to the clamped bottom edge
  std::vector<StarFieldItem*> near;
  figure->ValueToPoint(point, 200, 3.004);
  EXPECT_GE(figure->HitTest(near, point.x, point.y), 1);
  EXPECT_EQ(&stars[1], near.front());
  EXPECT_EQ(0, figure->HitTest(near, area.left - 5, point.y)) << "outside the plot";
  // The star's own value stays -20; it is drawn at the -11.1 edge, so the hit test has to look for
  // it there and not at its raw value.
  figure->ValueToPoint(point, 100, -11.1);
  figure->HitTest(near, point.x, point.y);
  EXPECT_NE(near.end(), std::find(near.begin(), near.end(), &stars[0])) << "a star of -20% at the edge";
  // a press selects the nearest
  EXPECT_EQ(1, figure->OnButtonDown(point.x, point.y));
  EXPECT_TRUE(stars[0].flags & StarFieldItem::Selected);
  EXPECT_FALSE(stars[1].flags & StarFieldItem::Selected);
  EXPECT_EQ(Stock("600000")->codeInfo.code[0], pane->GetStock()->codeInfo.code[0]);
  EXPECT_EQ(0, memcmp(pane->GetStock()->codeInfo.code, "600000", 6));
  // the data tip names the stars near the point
  StarFieldTip tip;
  EXPECT_EQ(0, figure->DataTip(nullptr, point));
  EXPECT_EQ(1, figure->DataTip(&tip, point));
  EXPECT_NE(-1, tip.detail.Find("代码:600000"));
}

// Line drawing is checked from recorded GDI calls rather than pixels, and the key steps from the
// remembered crosshair position.
TEST_F(StarFieldTest, TheCrosshairIsInvertedAndTheArrowsMoveItInsideThePlot) {
  Make();
  CDrawTStarField* figure = pane->Figure();
  const RECT area = figure->PlotArea();
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  HBITMAP bitmap = CreateBitmap(500, 300, 1, 32, nullptr);
  HGDIOBJ former = SelectObject(recorder, bitmap);
  // Throws away what was recorded so far, so the count below covers the crosshair alone.
  PlatformTakeRecords(recorder);
  const POINT at{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  pane->DrawCrosshair(&dc, at);
  int inverted = 0;
  // Lines drawn with the XOR pen vanish when drawn a second time at the same place; the two are
  // the horizontal and the vertical one.
  for (const GdiRecord& record : PlatformRecordsOf(PlatformTakeRecords(recorder), "LineTo"))
    inverted += record.rop2 == R2_XORPEN ? 1 : 0;
  EXPECT_EQ(2, inverted);
  pane->DrawCrosshair(&dc, POINT{area.left - 3, at.y});
  EXPECT_TRUE(PlatformRecordsOf(PlatformTakeRecords(recorder), "LineTo").empty()) << "outside the plot: none";
  EXPECT_EQ(area.left - 3, pane->Crosshair().x) << "remembered all the same";
  // A bitmap must not be deleted while selected into a DC, so the former one goes back first.
  // Detach comes before DeleteDC so that the CDC's destructor does not delete the same handle
  // again.
  SelectObject(recorder, former);
  DeleteObject(bitmap);
  dc.Detach();
  DeleteDC(recorder);
  // End and Home go to the edges of the plot deflated by 8
  EXPECT_EQ(1, pane->OnKeyDown(VK_END, 1, 0, &view));
  EXPECT_EQ(area.right - 8, pane->Crosshair().x);
  EXPECT_EQ(1, pane->OnKeyDown(VK_RIGHT, 1, 0, &view));
  EXPECT_EQ(area.right - 8, pane->Crosshair().x) << "kept inside";
  EXPECT_EQ(1, pane->OnKeyDown(VK_HOME, 1, 0, &view));
  EXPECT_EQ(area.left + 8, pane->Crosshair().x);
  EXPECT_EQ(1, pane->OnKeyDown(VK_RIGHT, 1, 0, &view));
  // One arrow press moves by one pixel: from left + 8 to left + 9.
  EXPECT_EQ(area.left + 9, pane->Crosshair().x);
  EXPECT_EQ(0, pane->OnKeyDown('A', 1, 0, &view));
  EXPECT_EQ(starfield::Menu, pane->GetContextMenuId(0, at.x, at.y));
  EXPECT_EQ(-1, pane->GetContextMenuId(0, area.left - 3, at.y));
}

// Tells two failures apart: an empty star field returns -1 with a message, an unwritable path
// returns -1 in silence.
TEST_F(StarFieldTest, TheExportWritesTheHeadAndTheStarsOrSaysThereIsNothing) {
  Make();
  std::vector<std::string> boxes;
  // The handler answers message boxes without showing them. It captures a local by reference, so
  // it has to be removed before the test returns.
  platform::test::SetMessageBoxHandler([&boxes](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  CWnd parent;
  parent.CreateEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  const std::string path = folder->Native("stars.txt");
  EXPECT_EQ(-1, pane->Export(path.c_str(), 0, &parent));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("没有任何星空图数据", boxes[0]);
  AnswerPrices(1200, 900, 1000);
  EXPECT_EQ(1, pane->Export(path.c_str(), 0, &parent));
  const std::string text = ReadFileBytes(path);
  // Position 0 means the file starts with the title line, with nothing before it.
  EXPECT_EQ(0u, text.find("标    题:星空图数据文本导出文件\r\n导出时间:"));
  EXPECT_NE(std::string::npos, text.find("; 总:3个\r\n横轴(X) :流通A股\r\n纵轴(Y) :现价\r\n\r\n"));
  EXPECT_NE(std::string::npos, text.find("代码   \t名称   \t\t横轴数值\t纵轴数值\r\n"));
  EXPECT_NE(std::string::npos, text.find("600001\t"));
  // The price 900 of 600001, written in thousandths' scale with two decimals.
  EXPECT_NE(std::string::npos, text.find("\t0.90\r\n"));
  EXPECT_EQ(-1, pane->Export(folder->Native("none/stars.txt").c_str(), 0, &parent)) << "no folder";
  EXPECT_EQ(1u, boxes.size()) << "a file that cannot be opened says nothing";
  platform::test::SetMessageBoxHandler(nullptr);
  parent.DestroyWindow();
}

// The drawn stars lie inside the plot at their values' points (the image's
// corner 8 pixels up and left); KLINE_PICTURES names a folder for the
// picture.
TEST_F(StarFieldTest, TheStarsAreDrawnAtTheirPointsInsideThePlot) {
  Make();
  // the price across, the rise up
  WritePrivateProfileStringA("星空图X", "29199", "10049", profile);
  pane->OnCommand(29199, &view);
  pane->OnCommand(29214, &view);
  // Against 1000 these are +5 %, -4 % and 0 %, well inside the 11.1 limit, so no star is pressed
  // to an edge.
  AnswerPrices(1050, 960, 1000);
  ASSERT_EQ(3u, pane->Items().size());
  HDC screen = ::GetDC(nullptr);
  HDC memoryDc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 500, 300);
  HGDIOBJ former = ::SelectObject(memoryDc, bitmap);
  CDC dc;
  dc.Attach(memoryDc);
  // Black everywhere first, so that another colour at a star's point shows something was drawn
  // there.
  dc.FillSolidRect(0, 0, 500, 300, RGB(0, 0, 0));
  CDrawTStarField* figure = pane->Figure();
  figure->Draw(&dc, RECT{0, 0, 500, 300});
  pane->DrawCrosshair(&dc, POINT{250, 150});
  const RECT area = figure->PlotArea();
  // The loop indexes both lists with the same i, so unequal sizes must stop the test here.
  ASSERT_EQ(pane->Items().size(), figure->DrawnStars().size());
  for (size_t i = 0; i < pane->Items().size(); ++i) {
    const POINT corner = figure->DrawnStars()[i];
    EXPECT_GE(corner.x + 8, area.left);
    EXPECT_LE(corner.x + 8, area.right);
    EXPECT_GE(corner.y + 8, area.top);
    EXPECT_LE(corner.y + 8, area.bottom);
    EXPECT_NE(RGB(0, 0, 0), dc.GetPixel(corner.x + 8, corner.y + 8) & 0xFFFFFF) << "a star at " << i;
  }
  // The picture is for looking at; no check depends on the variable being set.
  if (const char* folder = getenv("KLINE_PICTURES"))
    PlatformSaveBitmapPNG(bitmap, nullptr, (std::string(folder) + "/starfield.png").c_str());
  dc.Detach();
  ::SelectObject(memoryDc, former);
  ::DeleteObject(bitmap);
  ::DeleteDC(memoryDc);
  ::ReleaseDC(nullptr, screen);
}

TEST_F(StarFieldTest, ThePaneFactoryMakesTheStarFieldForItsPages) {
  // Registration precedes CreatePane, which looks the pane up by its class.
  RegisterKLinePanes();
  PaneRequest request;
  request.view = &view;
  request.stock = Stock("600001");
  std::unique_ptr<CCutBase> made(CreatePane(PaneClass::StarField, request));
  // The cast gives null both when nothing was made and when another class was made, so one check
  // covers both.
  EXPECT_NE(nullptr, dynamic_cast<CCutStarField*>(made.get()));
}

// A stock notification (a record of kind 13 carrying an instrument, as the
// page hands it through the pane's data entry) selects the star of that
// code: the pane's stock becomes it and the view is told. A code without a
// star, another kind of record, a record without an instrument and no
// record change nothing.
TEST_F(StarFieldTest, AStockNotificationSelectsTheStarOfItsCode) {
  Make();
  // before the report: a stock of the category becomes the pane's, and
  // the stars made then select it
  StockUserInfo early;
  // A copy at another address: the pane has to match by code, not by pointer.
  early.Copy(Stock("600000"));
  early.codeInfo = Stock("600000")->codeInfo;
  CutDropRecord before;
  before.kind = DropKind::Instrument;
  before.payload = &early;
  EXPECT_EQ(1, pane->OnStockNotify(&before));
  EXPECT_EQ(0, memcmp(pane->GetStock()->codeInfo.code, "600000", 6));
  AnswerPrices(1200, 900, 1000);
  // Checked both ways: the star of 600000 is selected and the others are not.
  for (const StarFieldItem& star : pane->Items())
    EXPECT_EQ(star.stock == Stock("600000"), (star.flags & StarFieldItem::Selected) != 0);
  before.payload = Stock("600001");
  ASSERT_EQ(1, pane->OnStockNotify(&before));
  // Lists the codes of the selected stars, so a star left selected by mistake would appear in the
  // string as well.
  auto selected = [this] {
    std::string codes;
    for (const StarFieldItem& star : pane->Items())
      if (star.flags & StarFieldItem::Selected) codes += std::string(star.stock->GetCode()) + " ";
    return codes;
  };
  ASSERT_EQ("600001 ", selected());
  // a copy of the instrument, as another page holds it
  StockUserInfo other;
  other.Copy(Stock("600002"));
  other.codeInfo = Stock("600002")->codeInfo;
  CutDropRecord record;
  record.kind = DropKind::Instrument;
  record.payload = &other;
  // Kept before the call because earlier steps have already raised the counter.
  const int redraws = view.redraws;
  EXPECT_EQ(1, pane->ApplyDropData(0, &record));
  EXPECT_EQ("600002 ", selected());
  EXPECT_EQ(0, memcmp(pane->GetStock()->codeInfo.code, "600002", 6));
  EXPECT_GT(view.redraws, redraws);

  CutDropRecord index = record;
  index.payload = Stock("1A0001", ShanghaiIndex);
  CutDropRecord formula = record;
  formula.kind = DropKind::Formula;
  CutDropRecord empty = record;
  empty.payload = nullptr;
  // The index is a valid instrument without a star; the others fail on their kind, the missing
  // payload and the missing record. The selection is compared after each one.
  for (const CutDropRecord* ignored : std::vector<const CutDropRecord*>{&index, &formula, &empty, nullptr}) {
    EXPECT_EQ(0, pane->OnStockNotify(ignored));
    EXPECT_EQ("600002 ", selected());
  }
}

// Before the pane has its category and its stocks, the page's market
// category decides: a share of its bourse (or of its kind) becomes the
// pane's stock; a code of another market is refused.
TEST_F(StarFieldTest, AStockNotificationBeforeTheCategoryTakesAShareOfThePagesMarket) {
  // Made without Make, so the pane has no category and the view's displayRequest decides.
  pane.reset(new CCutStarField(&view, Stock("600001")));
  ASSERT_TRUE(pane->Stocks().empty());
  CutDropRecord record;
  record.kind = DropKind::Instrument;
  StockUserInfo foreign;
  foreign.codeInfo = MakeCode(0x1201, "000001");
  const struct {
    uint16_t type;
    StockUserInfo* stock;
    int taken;
  } cases[] = {{ShanghaiIndex, Stock("600002"), 1},
               {ShanghaiA, Stock("600000"), 1},
               {ShanghaiIndex, &foreign, 0},
               {0x1102, Stock("600001"), 0}};
  for (const auto& one : cases) {
    view.displayRequest.kind = 114;
    view.displayRequest.flags = 0x8100;
    view.displayRequest.code = MakeCode(one.type, "");
    // Six characters are copied by length, both because the code need not be terminated and
    // because the pane's stock may change in the call.
    const std::string before(pane->GetStock()->codeInfo.code, 6);
    record.payload = one.stock;
    EXPECT_EQ(one.taken, pane->OnStockNotify(&record)) << std::hex << one.type;
    const std::string now(pane->GetStock()->codeInfo.code, 6);
    EXPECT_EQ(one.taken ? std::string(one.stock->codeInfo.code, 6) : before, now) << std::hex << one.type;
  }
  // a block's page is not a market category
  view.displayRequest.flags = 0x8200;
  view.displayRequest.code = MakeCode(ShanghaiA, "");
  record.payload = Stock("600002");
  EXPECT_EQ(0, pane->OnStockNotify(&record));
}

}  // namespace starfield_tests
