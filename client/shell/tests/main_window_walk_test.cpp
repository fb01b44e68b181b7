// The main window as a customer walks it with the demonstration's folder:
// the about box of its system menu, and the member bulletins the exchange
// publishes, listed with the demonstration's columns and read in detail.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/GDIMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/queries/MemberNoticeQuery.h"
#include "client/queries/PageQuery.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/ShellResource.h"
#include "platform/base/tests/suite_paths.h"
#include "platform/user_test.h"
#include "support.h"

using namespace testsupport;

namespace {

constexpr UINT kAboutCommand = 16;
constexpr int kMemberNoticeCommand = 1040;
constexpr int kNoticeContent = 1529, kNoticeTitle = 1545, kNoticeTime = 1546, kNoticeClose = 1531;

class MainWindowWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::StartLoggedInClient(m_server, m_folder);
    if (HasFatalFailure()) return;
    CGDIMgr::Instance().Init();
  }
  void TearDown() override {
    platform::test::SetModalHandler({});
    MessageBoxStandIn::Reset();
  }
  // Runs the main window; `step` once from its loop, every other modal
  // window at its idles to `onModal`; the window is then closed without the
  // question.
  void Run(const std::function<void(CCorvaneDlg&)>& step, const std::function<void(HWND)>& onModal) {
    CCorvaneDlg main;
    bool ran = false;
    platform::test::SetModalHandler([&](HWND modal) {
      if (modal != main.GetSafeHwnd()) {
        onModal(modal);
        return;
      }
      if (ran) return;
      ran = true;
      // From the window's own loop, so that the modal windows the step
      // opens come to the handler too.
      shelltest::Later([&] {
        step(main);
        main.SendMessage(WM_CLOSE, 0, kEndForced);
      });
    });
    main.DoModal();
    platform::test::SetModalHandler({});
    EXPECT_TRUE(ran);
  }
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

TEST_F(MainWindowWalk, TheAboutBoxShowsTheApplicationsIconWholeBesideItsNameAndClosesWithOk) {
  ASSERT_NE(CGDIMgr::Instance().GetMainIcon(), nullptr);
  std::string caption, text;
  bool hasPicture = false, closed = false;
  COLORREF centre = 0, corner = 0, farCorner = 0, background = 0;
  Run([](CCorvaneDlg& main) { main.SendMessage(WM_SYSCOMMAND, kAboutCommand, 0); },
      [&](HWND about) {
        if (!caption.empty()) {
          // Not closed by its button: closed here, so that the run ends.
          ::PostMessage(about, WM_COMMAND, IDCANCEL, 0);
          return;
        }
        caption = platform::test::Text(about);
        if (HWND name = platform::test::FindControlByText(about, "Corvane 1.0 版")) text = platform::test::Text(name);
        if (HWND picture = platform::test::FindControl(about, IDC_ABOUT_ICON)) {
          hasPicture = true;
          RECT box;
          ::GetClientRect(picture, &box);
          // The icon's gold face in the box, its round edge leaving the
          // box's corners to the dialog's face (a clipped icon fills the
          // far one).
          centre = platform::test::WindowPixel(picture, box.right / 2, box.bottom * 3 / 4);
          corner = platform::test::WindowPixel(picture, 0, 0);
          farCorner = platform::test::WindowPixel(picture, box.right - 1, box.bottom - 1);
          background = platform::test::WindowPixel(about, 2, 2);
        }
        platform::test::Click(platform::test::FindControl(about, IDOK));
        platform::test::Pump();
        closed = !::IsWindow(about) || !::IsWindowVisible(about);
      });
  EXPECT_EQ(caption, "关于 Corvane");
  EXPECT_EQ(text, "Corvane 1.0 版");
  ASSERT_TRUE(hasPicture) << "the about box has no place for the application icon";
  EXPECT_EQ(centre, RGB(222, 170, 40)) << "the icon's face";
  EXPECT_EQ(corner, background);
  EXPECT_EQ(farCorner, background) << "the icon is not drawn whole inside its box";
  EXPECT_TRUE(closed);
}

// The demonstration's bulletins with its column file: every column the
// query fills is there, the texts come decoded (a new line where the
// exchange sent one) and the detail view shows the row's bulletin.
TEST_F(MainWindowWalk, TheDemonstrationsBulletinsAreListedInTheirColumnsAndReadInDetail) {
  m_server.Answer("8031", shelltest::DemoAnswer("8031"));
  mkdir(m_folder->File("List").c_str(), 0755);
  WriteFile(m_folder->File("List/MemberNotice.ini"),
            ReadFile(suitepaths::SourceDir() + "/client/shell/demo/List/MemberNotice.ini"));
  const std::string firstText = "本周五交割，请备足保证金。\r\n交割品种 Au(T+D)";
  std::string detailTitle, detailTime, detailText;
  Run(
      [&](CCorvaneDlg& main) {
        main.SendMessage(WM_COMMAND, kMemberNoticeCommand, 0);
        auto* query = dynamic_cast<CQueryMemberNoticeDlg*>(main.FindCmdWnd(kMemberNoticeCommand));
        ASSERT_NE(query, nullptr);
        query->SendMessage(WM_COMMAND, MAKEWPARAM(kIdQuery, BN_CLICKED), 0);
        CMulLanListCtl& list = query->GetList();
        ASSERT_EQ(list.GetItemCount(), 2) << m_server.Log();
        CHeaderCtrl* header = list.GetHeaderCtrl();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->GetItemCount(), 4);
        const struct {
          int row;
          const char* column;
          std::string text;
        } cells[] = {
            {0, "Seq", "1"},           {0, "Title", "交割通知"},
            {0, "Content", firstText}, {0, "PublishTime", "20261211 09:00"},
            {1, "Title", "休市安排"},  {1, "Content", "元旦休市三天，1月4日起照常交易。"},
        };
        for (const auto& cell : cells)
          EXPECT_EQ(std::string(list.GetCellTextById(cell.row, cell.column).GetString()), cell.text)
              << cell.row << " " << cell.column;
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetSelectionMark(0);
        query->SendMessage(WM_COMMAND, MAKEWPARAM(CQueryMemberNoticeDlg::kIdDetails, BN_CLICKED), 0);
      },
      [&](HWND details) {
        if (!detailTitle.empty()) return;
        detailTitle = platform::test::Text(platform::test::FindControl(details, kNoticeTitle));
        detailTime = platform::test::Text(platform::test::FindControl(details, kNoticeTime));
        detailText = platform::test::Text(platform::test::FindControl(details, kNoticeContent));
        platform::test::Click(platform::test::FindControl(details, kNoticeClose));
      });
  EXPECT_EQ(detailTitle, "交割通知");
  EXPECT_EQ(detailTime, "20261211 09:00");
  EXPECT_EQ(detailText, firstText);
}

}  // namespace
