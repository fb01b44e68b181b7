// The library's dialogs, headless: the settings sheet with its site and
// advanced pages, the site and proxy dialogs, the proxy list, the login
// dialog, and the server speed test against simulated quote servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>

#include "quotecomm/CommDialogs.h"
// the dialogs bring the window layer
#include "platform/secrets.h"
#include "platform/user_test.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/QuoteComm.h"
#include "quotecomm/ServerTest.h"
#include "quotecomm/SiteNames.h"
#include "quotecomm/SpeedTestDialog.h"
#include "quotecomm/tests/support.h"

using namespace quotetest;
namespace qc = quotecomm;
namespace ui = platform::test;

namespace {

// Steps run one after another whenever a modal loop is idle; a step answers
// true when it has done its part. Once the steps are done, or when the time
// is up, every modal window left is cancelled.
class Script {
 public:
  using Step = std::function<bool(HWND)>;
  // The handler captures this, so a Script must stay where it was built until its destructor
  // clears the handler. The 60 second limit counts from here, not from the opening of the first
  // window. There is one handler for the process: building a second Script takes over from the
  // first, and destroying either one leaves no handler at all.
  explicit Script(std::vector<Step> steps, bool cancelWhenDone = true)
      : m_steps(std::move(steps)), m_cancelWhenDone(cancelWhenDone), m_start(std::chrono::steady_clock::now()) {
    ui::SetModalHandler([this](HWND modal) { Run(modal); });
  }
  ~Script() { ui::SetModalHandler(nullptr); }
  bool Done() const { return m_at == m_steps.size(); }
  size_t At() const { return m_at; }

 private:
  // Run is called again at each idle moment with the modal window of that moment. A late script
  // cancels windows with steps still open, so Done() stays false and the tests that check it fail
  // instead of hanging. With cancelWhenDone off, a finished script does nothing here until the
  // limit, so the window has to close by itself.
  void Run(HWND modal) {
    bool late = std::chrono::steady_clock::now() - m_start > std::chrono::seconds(60);
    if ((Done() && m_cancelWhenDone) || late) {
      PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // Done() is checked first because m_at equals m_steps.size() at the end and would index past
    // the vector. A step that answers false runs again at the next idle, so it must change nothing
    // before it has recognised its window.
    if (!Done() && m_steps[m_at](modal)) ++m_at;
  }
  std::vector<Step> m_steps;
  bool m_cancelWhenDone;
  size_t m_at = 0;
  std::chrono::steady_clock::time_point m_start;
};

bool Is(HWND modal, const char* caption) { return ui::Text(modal) == caption; }

// The command goes to the button's own parent, since on a sheet the button sits on a page and not
// on the sheet itself. It is posted, so its handler runs after the calling step has returned: a
// dialog it opens does not nest inside the step, and its effect is seen in the next step at the
// earliest.
void Click(HWND root, int id) {
  HWND button = ui::FindControl(root, id);
  ASSERT_TRUE(button) << id;
  PostMessage(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// SetWindowText acts before it returns, so the text is in place when a command posted afterwards,
// such as IDOK, is handled. It replaces the whole text of the control.
void Type(HWND root, int id, const std::string& text) { SetWindowText(ui::FindControl(root, id), text.c_str()); }

// The site dialog filled and confirmed.
Script::Step EnterSite(const std::string& name, const std::string& address, const std::string& port) {
  // The strings are captured by copy because the step runs later, from the modal loop, when the
  // arguments of EnterSite may be gone.
  return [=](HWND modal) {
    if (!Is(modal, "添加信息")) return false;
    Type(modal, IDC_SITE_NAME, name);
    Type(modal, IDC_SITE_ADDRESS, address);
    Type(modal, IDC_SITE_PORT, port);
    PostMessage(modal, WM_COMMAND, IDOK, 0);
    return true;
  };
}

// Runs act once on the settings sheet. The sheet has either of two captions, the second one while
// the advanced page is shown, so both are accepted. An ASSERT that fails inside act leaves only
// act: the step still counts as done and the script goes on.
Script::Step OnSheet(std::function<void(HWND)> act) {
  return [=](HWND modal) {
    if (!Is(modal, "通讯设置") && !Is(modal, "通讯设置 [高级设置]")) return false;
    act(modal);
    return true;
  };
}

// Names the sections of the profile that ReadSite accepts for the class, in the order
// ProfileSections gives them. The tests compare that order as well as the names, which is how they
// see that a speed test has rewritten the sites.
std::vector<std::string> SitesOfClass(int marketClass) {
  std::vector<std::string> names;
  for (const std::string& section : qc::ProfileSections(qc::ProfilePath())) {
    siteconfig::ConnectInfo site;
    if (qc::ReadSite(section, site, marketClass)) names.push_back(section);
  }
  return names;
}

// Fixture of the dialog tests: a profile of its own, message boxes that are recorded and answered
// without being shown, and helpers to add sites and to ask for the current one.
struct Dialogs : ::testing::Test {
  Profile profile;
  testsupport::TempDir config;
  // Built from config.Path(), so config must be declared before it. Members are destroyed in
  // reverse order, so the variable goes before the folder it names.
  suitepaths::ScopedVariable configHome{"XDG_CONFIG_HOME", config.Path()};
  std::vector<std::string> boxes;
  // Given back for each message box. The handler reads it when the box comes up, so a value set
  // during a test counts from the next box on.
  int answer = IDYES;

  // Runs before each test: it points the proxy file into the test's own folder, installs the
  // message box recorder and stores a common record that is already migrated.
  void SetUp() override {
    qc::SetProxyIniPath(profile.Folder().File("proxy.ini"));
    ui::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      boxes.push_back(text);
      return answer;
    });
    // a common record with the migration done, so the proxy block stays put
    int32_t migrated = 1;
    // The offset is odd, so the four bytes are copied in and not written through an int32_t
    // pointer. Writing the record out afterwards makes a later ReloadCommonSiteRecord find the
    // mark too.
    memcpy(qc::Settings().common + 1341, &migrated, 4);
    qc::WriteSiteCommonInfo();
  }
  // The handler captures this fixture, so it has to be gone before the fixture is destroyed.
  void TearDown() override { ui::SetMessageBoxHandler(nullptr); }
  void AddSite(const std::string& section, int port, const std::string& user = "", const std::string& password = "") {
    siteconfig::ConnectInfo site;
    memset(&site, 0, sizeof site);
    qc::CopyField(site.name, sizeof site.name, section);
    qc::CopyField(site.address, sizeof site.address, "127.0.0.1");
    qc::CopyField(site.user, sizeof site.user, user);
    qc::CopyField(site.password, sizeof site.password, password);
    site.port = static_cast<uint16_t>(port);
    ASSERT_TRUE(qc::WriteSite(site));
  }
  // Reads the common record in memory. A test that wants to know what the file holds must call
  // ReloadCommonSiteRecord first.
  std::string Current(int marketClass = 1) { return qc::GetCurrentSite(qc::Settings().common, marketClass); }
  // Null while no page is registered under 1. The count is asked first, because operator[] on a
  // map would add an empty entry for the missing key.
  qc::CPropertyPageAddress* SitePage() { return qc::PageRegistry().count(1) ? qc::PageRegistry()[1] : nullptr; }
};

// Adds a site through the sheet and then renames it. The name A-B has a hyphen of its own, so it
// shows that only the class word and its hyphen are taken off: it is stored as 行情-A-B and listed
// as A-B.
TEST_F(Dialogs, ASiteIsStoredUnderItsClassWordShownWithoutItAndStaysCurrentWhenRenamed) {
  std::vector<std::string> rows;
  std::string currentAfterAdd, currentAfterRename;
  // Starts at 1 because 0 is the expected image: a step that never ran cannot pass for a marked
  // row.
  int imageAfterAdd = 1;
  Script script({
      OnSheet([](HWND sheet) { Click(sheet, IDC_ADD); }),
      EnterSite("A-B", "127.0.0.1", "7000"),
      OnSheet([&](HWND sheet) {
        CListCtrl& list = SitePage()->List();
        for (int i = 0; i < list.GetItemCount(); ++i) rows.emplace_back(list.GetItemText(i, 0));
        LVITEM item{};
        item.mask = LVIF_IMAGE;
        item.iItem = 0;
        list.GetItem(&item);
        imageAfterAdd = item.iImage;
        // The dialog was confirmed by a posted IDOK in the step before, so by now the site is
        // stored, listed and current.
        currentAfterAdd = Current();
        Click(sheet, IDC_CHANGE);
      }),
      EnterSite("C", "127.0.0.2", "7001"),
      OnSheet([&](HWND sheet) {
        currentAfterRename = Current();
        PostMessage(sheet, WM_COMMAND, IDOK, 0);
      }),
  });
  // The call blocks in the modal loops of the sheet and the site dialog. The script works from
  // inside those loops, so its captured variables are filled in when the call returns, here with 1
  // for a sheet ended by OK.
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 2, 0), 1);
  EXPECT_TRUE(script.Done()) << script.At();
  EXPECT_EQ(rows, std::vector<std::string>{"A-B"});
  EXPECT_EQ(imageAfterAdd, 0) << "the added site is marked current";
  EXPECT_EQ(currentAfterAdd, "行情-A-B");
  EXPECT_EQ(currentAfterRename, "行情-C");
  // One section is left: the rename has taken 行情-A-B away and not just added 行情-C beside it.
  EXPECT_EQ(SitesOfClass(1), std::vector<std::string>{"行情-C"});
  siteconfig::ConnectInfo site;
  ASSERT_TRUE(qc::ReadSite("行情-C", site, 1));
  EXPECT_STREQ(site.address, "127.0.0.2");
  EXPECT_EQ(site.port, 7001);
  // the record reached the file
  qc::ReloadCommonSiteRecord();
  EXPECT_EQ(Current(), "行情-C");
}

// Each market class has its own page template: the page takes its class
// from it, shows its caption and lists only the sites of its class.
TEST_F(Dialogs, EveryMarketClassHasASitePageOfItsOwnSites) {
  struct Case {
    UINT page;
    int marketClass;
    const char* caption;
    const char* word;
  } cases[] = {
      {IDD_COMM_SITES, 1, "行情地址", "行情"},          {IDD_COMM_SITES_FUTURES, 2, "期货地址", "期货"},
      {IDD_COMM_SITES_NEWS, 3, "资讯地址", "资讯"},     {IDD_COMM_SITES_FOREX, 4, "外汇地址", "外汇"},
      {IDD_COMM_SITES_HONGKONG, 5, "港股地址", "港股"}, {IDD_COMM_SITES_OVERSEAS, 6, "外盘地址", "外盘"},
      {IDD_COMM_SITES_TRADING, 7, "交易地址", "交易"},  {IDD_COMM_SITES_GOLD, 8, "黄金地址", "黄金"},
  };
  // All eight sites are written before the first page is opened, as 行情-站1 to 黄金-站8. Each page
  // therefore has seven foreign sites to leave out.
  for (const Case& c : cases) AddSite(std::string(c.word) + "-站" + std::to_string(c.marketClass), 7000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    qc::CPropertyPageAddress page(c.page);
    EXPECT_EQ(page.MarketClass(), c.marketClass);
    std::string caption;
    std::vector<std::string> rows;
    Script script({[&](HWND modal) {
      // The modal loop can be idle before the page has its window. Answering false tries again at
      // the next idle, when the caption and the list can be read.
      if (!page.m_hWnd) return false;
      caption = ui::Text(page.m_hWnd);
      for (int i = 0; i < page.List().GetItemCount(); ++i) rows.emplace_back(page.List().GetItemText(i, 0));
      PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      return true;
    }});
    CPropertySheet sheet("站点");
    sheet.AddPage(&page);
    sheet.DoModal();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(rows, std::vector<std::string>{"站" + std::to_string(c.marketClass)});
  }
}

// Walks through the checks behind OK. Ports 0 and 70000 lie outside 1 to 65535 and x1 is no
// number, so all three bring the port box. Port 65535 passes, and that case gets as far as the
// name clash.
TEST_F(Dialogs, TheSiteDialogRefusesBadPortsEmptyFieldsAndNamesThatDifferOnlyInCase) {
  AddSite("行情-Office", 7000);
  struct Case {
    const char* name;
    const char* address;
    const char* port;
    const char* box;
  } cases[] = {
      {"New", "h", "0", "请输入端口!"},          {"New", "h", "70000", "请输入端口!"},
      {"New", "h", "x1", "请输入端口!"},         {"", "h", "80", "请输入名称!"},
      {"New", "", "80", "请输入地址!"},          {"office", "h", "80", "名称已经存在!"},
      {"OFFICE", "h", "65535", "名称已经存在!"},
  };
  for (const Case& c : cases) {
    boxes.clear();
    // A refused OK leaves the dialog open. The script then has no step left and cancels the window
    // at the next idle, so a refusal shows as IDCANCEL together with exactly one box.
    Script script({EnterSite(c.name, c.address, c.port)});
    qc::CDlgAddHQServer dialog(nullptr, 1, 1);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name << " " << c.port;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.name << " " << c.port;
  }
  // a change keeping its own name in another case is no clash
  boxes.clear();
  Script script({EnterSite("OFFICE", "h", "8000")});
  qc::CDlgAddHQServer change(nullptr, 3, 1);
  // The old name is given without its class word, as the lists show it, while the name that comes
  // back below carries it: OFFICE becomes 行情-OFFICE.
  change.oldName = "Office";
  EXPECT_EQ(change.DoModal(), IDOK);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(change.name, "行情-OFFICE");
  EXPECT_EQ(change.port, 8000);
}

// Covers how the flags of QelSetCommOptions rank, and then which changes a cancelled sheet keeps.
TEST_F(Dialogs, FlagsChooseTheSheetTheTestOrNothingAndCancelTakesBackOnlyTheCurrentSite) {
  AddSite("行情-A", 7000);
  AddSite("行情-B", 7001);
  qc::SetCurrentSite(1, false, "A");
  std::vector<std::string> seen;
  // Notes the caption of whatever window opens and cancels it. A call that opens no window leaves
  // no entry, which is why three calls give only two captions below.
  auto note = [&](HWND modal) {
    seen.push_back(ui::Text(modal));
    PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    return true;
  };
  {
    Script script({note});
    // 3 is 1 + 2, so the login and the sheet are both asked for and the sheet comes up. In the
    // next call 12 is 4 + 8 and the speed test comes up, which answers 1 even when cancelled.
    EXPECT_EQ(QelSetCommOptions(1, 0, 0, 3, 0), 0) << "flag 2 wins over 1; cancelled";
  }
  {
    Script script({note});
    EXPECT_EQ(QelSetCommOptions(1, 0, 0, 12, 0), 1) << "flag 8 wins over 4";
  }
  {
    Script script({note});
    EXPECT_EQ(XQVSetCommOptions(1, 0, 0, 1, 0, 0), 0) << "no site record: no dialog";
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"通讯设置", "优选服务器"}));

  // another current site and a new site, then Cancel
  Script script({
      OnSheet([](HWND sheet) {
        CListCtrl& list = qc::PageRegistry()[1]->List();
        // Row 1 is 行情-B, the second site added. The page's button works on the row with the
        // selection mark, so no mouse click on the list is needed.
        list.SetSelectionMark(1);
        Click(sheet, IDC_SET_DEFAULT);
      }),
      OnSheet([&](HWND sheet) {
        // Looked at one step after the click, because the click was posted and had not been
        // handled when its own step ended.
        EXPECT_EQ(Current(), "行情-B");
        Click(sheet, IDC_ADD);
      }),
      EnterSite("D", "127.0.0.1", "7002"),
      OnSheet([](HWND sheet) { PostMessage(sheet, WM_COMMAND, IDCANCEL, 0); }),
  });
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 2, 0), 0);
  EXPECT_TRUE(script.Done());
  // Cancel brings back A as the current site, yet D, confirmed in its own dialog, remains among
  // the stored sites.
  EXPECT_EQ(Current(), "行情-A");
  EXPECT_EQ(SitesOfClass(1), (std::vector<std::string>{"行情-A", "行情-B", "行情-D"}));
  qc::ReloadCommonSiteRecord();
  EXPECT_EQ(Current(), "行情-A") << "and so in the file";
}

TEST_F(Dialogs, TheSheetLeavesOutTheSitePageWhenItsSwitchIsOff) {
  // The value 0 turns the page of this class off, which leaves the advanced page as the only one.
  // The sheet then opens with that page's name in its caption.
  WritePrivateProfileString("通讯设置-市场分类开关", "行情", "0", qc::Settings().orionel.c_str());
  int pages = -1;
  std::string tree;
  Script script({[&](HWND modal) {
    // The cast gives null for a modal window that is not a property sheet, and the step then waits
    // for one.
    CPropertySheet* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(modal));
    if (!sheet) return false;
    pages = sheet->GetPageCount();
    tree = ui::Text(modal);
    PostMessage(modal, WM_COMMAND, IDOK, 0);
    return true;
  }});
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 16, 0), 1);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(tree, "通讯设置 [高级设置]");
  // A null value removes the key, so the switch is unset again and not left at 0.
  WritePrivateProfileString("通讯设置-市场分类开关", "行情", nullptr, qc::Settings().orionel.c_str());
}

}  // namespace

namespace {

// The login dialog with its combo box set to `entry` and the login typed.
Script::Step Login(const std::string& entry, const std::string& user, const std::string& password,
                   bool* comboEnabled = nullptr) {
  // comboEnabled is copied as a pointer, so the bool behind it must live until the modal call has
  // returned.
  return [=](HWND modal) {
    if (!Is(modal, "用户登录")) return false;
    HWND combo = ui::FindControl(modal, IDC_LOGIN_SITES);
    // Read while the dialog is still open, and before the script changes the combo box.
    if (comboEnabled) *comboEnabled = IsWindowEnabled(combo) != FALSE;
    // An empty entry leaves the dialog's own choice alone. Otherwise the list is cut down to the
    // one entry. CB_SETCURSEL sends no selection notice to the dialog, so the entry reaches it
    // when it reads the combo box.
    if (!entry.empty()) {
      SendMessage(combo, CB_RESETCONTENT, 0, 0);
      SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
      SendMessage(combo, CB_SETCURSEL, 0, 0);
    }
    Type(modal, IDC_LOGIN_USER, user);
    Type(modal, IDC_LOGIN_PASSWORD, password);
    PostMessage(modal, WM_COMMAND, IDOK, 0);
    return true;
  };
}

// With no site stored, OK brings the refusal box, the call answers 0 and the record stays empty.
// With the skip byte set, the same call answers 1 without a dialog, and again without filling the
// record.
TEST_F(Dialogs, LoginWithoutASiteIsRefusedAndTheSkipByteSkipsTheDialog) {
  qc::SiteRecord connect{};
  Script script({Login("", "u", "p")});
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 1, reinterpret_cast<intptr_t>(&connect)), 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"必须添加一个地址！"});
  EXPECT_EQ(connect.address[0], 0);

  qc::Settings().common[qc::CommonLoginDialogSkip] = 1;
  qc::WriteSiteCommonInfo();
  boxes.clear();
  // A script without steps is done from the start, so a dialog that opened in spite of the skip
  // byte would be cancelled at once and would not hold up the test.
  Script none({});
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 1, reinterpret_cast<intptr_t>(&connect)), 1);
  EXPECT_EQ(connect.address[0], 0) << "the record is left as it was";
}

TEST_F(Dialogs, LoginTakesTheNamedSiteWithItsOwnOrTheUnifiedLoginAndKeepsThePasswordOnlyWhenAsked) {
  AddSite("行情-A", 7000, "site-user", "site-pw");
  AddSite("行情-B", 7001, "b-user", "b-pw");
  qc::SetCurrentSite(1, false, "B");
  // an entry written by the speed test, name and address in brackets
  qc::SiteRecord connect{};
  {
    Script script({Login("A(127.0.0.1)", "typed-user", "typed-pw")});
    EXPECT_EQ(QelSetCommOptions(1, 0, 0, 1, reinterpret_cast<intptr_t>(&connect)), 1);
  }
  EXPECT_STREQ(connect.name, "行情-A");
  EXPECT_EQ(connect.port, 7000);
  EXPECT_STREQ(connect.user, "site-user") << "without unified login the site's own";
  EXPECT_STREQ(connect.password, "site-pw");
  qc::ReloadCommonSiteRecord();
  // This pointer is used again after the second reload below, which relies on the record being
  // reloaded into the same memory.
  const uint8_t* c = qc::Settings().common;
  EXPECT_STREQ(reinterpret_cast<const char*>(c + qc::CommonLoginUser), "typed-user");
  EXPECT_STREQ(reinterpret_cast<const char*>(c + qc::CommonLoginPassword), "") << "save-password is off";

  // unified login, password kept: it goes to the secret store, not the file
  qc::Settings().common[qc::CommonUnifiedLogin] = 1;
  qc::Settings().common[qc::CommonSavePassword] = 1;
  qc::WriteSiteCommonInfo();
  {
    Script script({Login("B", "typed-user", "typed-pw")});
    EXPECT_EQ(QelSetCommOptions(1, 0, 0, 1, reinterpret_cast<intptr_t>(&connect)), 1);
  }
  EXPECT_STREQ(connect.name, "行情-B");
  EXPECT_STREQ(connect.user, "typed-user");
  EXPECT_STREQ(connect.password, "typed-pw");
  qc::ReloadCommonSiteRecord();
  // The password is back after a reload from storage, while the next check finds no encoded form
  // of it in the profile. The 8 there is the length of typed-pw.
  EXPECT_STREQ(reinterpret_cast<const char*>(c + qc::CommonLoginPassword), "typed-pw");
  EXPECT_EQ(testsupport::ReadFile(profile.Path()).find(siteconfig::EncodeLettersSigned("typed-pw", 8).GetString()),
            std::string::npos);
  EXPECT_EQ(Current(), "行情-B");
}

// The choice among the sites of the class is left open, so three logins collect the names taken.
// Each must be 行情-A or 行情-B; 期货-F belongs to another class and must not turn up.
TEST_F(Dialogs, LoginWithAutoSelectTakesASiteOfTheClassAndLocksTheChoice) {
  AddSite("行情-A", 7000);
  AddSite("行情-B", 7001);
  AddSite("期货-F", 7002);
  qc::SetCurrentSite(1, false, "A");
  qc::Settings().common[qc::AutoSelectByte(1)] = 1;
  qc::WriteSiteCommonInfo();
  std::set<std::string> taken;
  for (int i = 0; i < 3; ++i) {
    qc::SiteRecord connect{};
    // Starts as true, so that EXPECT_FALSE fails if the step never got to read the combo box.
    bool enabled = true;
    Script script({Login("", "u", "p", &enabled)});
    EXPECT_EQ(QelSetCommOptions(1, 0, 0, 1, reinterpret_cast<intptr_t>(&connect)), 1);
    EXPECT_FALSE(enabled);
    taken.insert(connect.name);
  }
  for (const std::string& name : taken) EXPECT_TRUE(name == "行情-A" || name == "行情-B") << name;
}

}  // namespace

namespace {

// Three quote sites: one that answers at once, one whose login answer takes
// over a second (the whole-second rating then reads it as slower than the
// fastest; a limit of 20 ticks of at least 10 ms ends its test well before),
// and a port that refuses connections (held by the test, so no server of a
// parallel run can take it and leave the login waiting).
constexpr int kSlowLoginMs = 1500;
// Adds two simulated quote servers and a refusing port to the dialogs fixture. The servers tell
// their ports through Port(), while dead converts to its port number when it is handed to AddSite.
struct SpeedTest : Dialogs {
  QuoteServer fast, slow;
  testsupport::RefusingPort dead;
  void SetUp() override {
    // The base SetUp does not run by itself once it is overridden. It has to come first, as it
    // prepares the record and the message boxes the tests rely on.
    Dialogs::SetUp();
    ASSERT_TRUE(fast.Start());
    ASSERT_TRUE(slow.Start({"--login-delay", std::to_string(kSlowLoginMs)}));
  }
  // As the tests use the speed test list, column 0 is the shown name, 2 the port and 3 the result
  // text.
  std::string Row(CListCtrl& list, int row, int column) { return std::string(list.GetItemText(row, column)); }
};

// Waits in the test window until its test has ended (button 1 reads "测试").
Script::Step UntilEnded(std::function<void(HWND, CListCtrl&)> then) {
  return [=](HWND modal) {
    qc::CSrvTest* test = qc::ServerTestWindow();
    // Before the window exists the pointer is null, and during the test Running() is true. In both
    // cases the step answers false and is asked again at the next idle.
    if (!Is(modal, "优选服务器") || !test || test->Running()) return false;
    then(modal, test->List());
    return true;
  };
}

// The sites are added slowest first, so the order found afterwards can only come from the
// rewriting: Fast, then Slow, then the site that refused. The script does not cancel when done, so
// the ticked box has to close the window. The fastest site replaces Slow as the current one.
TEST_F(SpeedTest, SitesAreRewrittenFastestFirstAndTheDoneBoxClosesTheWindowByItself) {
  AddSite("行情-Dead", dead);
  AddSite("行情-Slow", slow.Port());
  AddSite("行情-Fast", fast.Port());
  qc::SetCurrentSite(1, false, "Slow");
  Script script({[](HWND modal) {
                  if (!Is(modal, "优选服务器")) return false;
                  // CheckDlgButton sets the tick without a click notice, so the dialog learns of
                  // it when it looks at the box.
                  CheckDlgButton(modal, IDC_TEST_CLOSE_DONE, BST_CHECKED);
                  return true;
                }},
                false);
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 8, 0), 1);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(SitesOfClass(1), (std::vector<std::string>{"行情-Fast", "行情-Slow", "行情-Dead"}));
  qc::ReloadCommonSiteRecord();
  EXPECT_EQ(Current(), "行情-Fast");
}

// The library's pump notice, asked for while the test window runs, takes
// the thread's messages one a time but leaves the quit: the window's own
// loop then ends on it and keeps it for the program's loop.
TEST_F(SpeedTest, ThePumpNoticeLeavesTheQuitToTheWindowsLoop) {
  AddSite("行情-Fast", fast.Port());
  qc::SetCurrentSite(1, false, "Fast");
  int taken = 0;
  bool queued = false;
  // One message and a quit are put in the queue, and then the notice is sent until it no longer
  // answers 1. Nothing returns to the window's own loop in between, so what is missing afterwards
  // was taken by the notice.
  Script script({[&](HWND modal) {
    if (!Is(modal, "优选服务器")) return false;
    ::PostMessage(modal, WM_NULL, 0, 0);
    ::PostQuitMessage(5);
    quotepackets::CommNotifyData pump{};
    pump.size = sizeof pump;
    pump.kind = 512;
    // The limit of 64 ends the loop even if the notice went on answering 1, so the test fails and
    // does not spin.
    while (taken < 64 && ::SendMessage(modal, qc::Settings().notifyMessage, 0, reinterpret_cast<LPARAM>(&pump)) == 1)
      ++taken;
    MSG quit = {};
    // Looks without removing. The quit has to stay in the queue, because the window's own loop is
    // meant to end on it after this step.
    queued = ::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) && quit.wParam == 5;
    return true;
  }});
  QelSetCommOptions(1, 0, 0, 8, 0);
  EXPECT_TRUE(script.Done());
  EXPECT_GE(taken, 1) << "the waiting message ran";
  EXPECT_TRUE(queued) << "the pump left the quit";
  MSG quit = {};
  // Takes the quit out of the queue as well as checking it; left there, it would end the next
  // message loop run on this thread.
  ASSERT_TRUE(::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the window's loop kept the quit";
  EXPECT_EQ(5u, quit.wParam);
}

// Sections and shown names differ here: 行情-Fast and 行情X-Fast both show as Fast. The test also has
// a site stored while the window is already testing, and checks that the rewriting loses none of
// the four.
TEST_F(SpeedTest, SitesSharingAShownNameAndSitesAddedDuringTheTestAreAllKept) {
  AddSite("行情-Fast", fast.Port());
  AddSite("行情X-Fast", dead);  // shown as "Fast" too
  AddSite("行情-Slow", slow.Port(), "trader", "secret");
  // The slow server answers only once the fast one's answer has been rated,
  // and then its login delay later: its whole seconds are never fewer than
  // the fast one's, and on a tie the sort keeps the rows' order.
  slow.Hold();
  Script script(
      {[&](HWND modal) {
         if (!Is(modal, "优选服务器")) return false;
         AddSite("行情-Late", dead);  // written while the test runs: no row of its own
         CheckDlgButton(modal, IDC_TEST_CLOSE_DONE, BST_CHECKED);
         return true;
       },
       [&](HWND modal) {
         // Polls the rows until the fast server's row has its rating. The row is found by port,
         // because two rows show the same name. The opening bracket marks a rating, as in 较快 (>0
         // <=5). Only then may the slow server answer.
         qc::CSrvTest* test = qc::ServerTestWindow();
         if (!Is(modal, "优选服务器") || !test) return false;
         CListCtrl& list = test->List();
         for (int row = 0; row < list.GetItemCount(); ++row)
           if (Row(list, row, 2) == std::to_string(fast.Port()) && Row(list, row, 3).find('(') != std::string::npos) {
             slow.Release();
             return true;
           }
         return false;
       }},
      false);
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 8, 0), 1);
  EXPECT_TRUE(script.Done());
  // The site without a row comes first, followed by the tested ones in the order of their results,
  // with the refused 行情X-Fast last.
  EXPECT_EQ(SitesOfClass(1), (std::vector<std::string>{"行情-Late", "行情-Fast", "行情-Slow", "行情X-Fast"}));
  EXPECT_EQ(Current(), "行情-Fast") << "the fastest site is current by its section";
  siteconfig::ConnectInfo site;
  // The user and password are no part of the columns read here, so this checks that a rewritten
  // section still has what the list does not show.
  ASSERT_TRUE(qc::ReadSite("行情-Slow", site, 1));
  EXPECT_EQ(qc::FieldText(site.password, sizeof site.password), "secret");
  EXPECT_EQ(site.port, slow.Port());
}

// The reverse of the case before: the site that answers is 行情X-Fast. Setting the current site by
// its shown name Fast could end at 行情-Fast, which refuses connections.
TEST_F(SpeedTest, TheFastestSiteBecomesCurrentByItsSectionNotByTheNameItShows) {
  AddSite("行情-Fast", dead);
  AddSite("行情X-Fast", fast.Port());  // shown as "Fast" too, and the one that answers
  Script script({[&](HWND modal) {
                  if (!Is(modal, "优选服务器")) return false;
                  CheckDlgButton(modal, IDC_TEST_CLOSE_DONE, BST_CHECKED);
                  return true;
                }},
                false);
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 8, 0), 1);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(Current(), "行情X-Fast");
}

TEST_F(SpeedTest, RatingsFailuresAndTheTickLimit) {
  AddSite("行情-Dead", dead);
  AddSite("行情-Slow", slow.Port());
  AddSite("行情-Fast", fast.Port());
  std::vector<std::string> first, limited;
  // Joins the shown name and the result of each row, such as "Slow 较快 (>0 <=5)", in the order the
  // rows have at that moment.
  auto read = [](CListCtrl& list, std::vector<std::string>& into) {
    for (int row = 0; row < list.GetItemCount(); ++row)
      into.push_back(std::string(list.GetItemText(row, 0)) + " " + std::string(list.GetItemText(row, 3)));
  };
  Script script({
      UntilEnded([&](HWND modal, CListCtrl& list) {
        read(list, first);
        // again, with a limit of 20 ticks
        CheckDlgButton(modal, IDC_TEST_LIMIT_ON, BST_CHECKED);
        // The tick alone sends no notice, so the click is posted by hand for the dialog to act on
        // it.
        PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDC_TEST_LIMIT_ON, BN_CLICKED), 0);
        Type(modal, IDC_TEST_LIMIT, "20");
        // OK starts the test again. The posted commands are handled before the loop is idle once
        // more, so the next step meets a running test and waits, and does not read the old
        // results.
        PostMessage(modal, WM_COMMAND, IDOK, 0);
      }),
      UntilEnded([&](HWND modal, CListCtrl& list) {
        read(list, limited);
        PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      }),
  });
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 8, 0), 1);
  EXPECT_TRUE(script.Done());
  ASSERT_EQ(first.size(), 3u);
  // The slow login takes 1500 ms, which in whole seconds is 1 behind the fastest and so falls in
  // the class above 0 and up to 5.
  EXPECT_EQ(first[1], "Slow 较快 (>0 <=5)");
  EXPECT_EQ(first[2].rfind("Dead ", 0), 0u);
  EXPECT_NE(first[2].find("失败"), std::string::npos) << first[2];
  ASSERT_EQ(limited.size(), 3u);
  EXPECT_EQ(limited[0].rfind("Fast ", 0), 0u);
  // Only the number of stopped rows is checked. Slow and Dead both end without a rating under the
  // limit, and the test does not depend on which of them comes first.
  EXPECT_EQ(std::count(limited.begin(), limited.end(), "Slow 终止测试"), 1)
      << limited[0] << "|" << limited[1] << "|" << limited[2];
}

// Tests a hosts file of name=address:port lines in place of the stored sites. It follows three
// effects: the order in the combo box, the default port for NoPort, and the key 上海-Slow turning
// into Slow.
TEST_F(SpeedTest, AnOutsideHostsListIsTestedAndWrittenBackWithoutPrefixesIntoItsComboBox) {
  std::string file = profile.Folder().File("host.ini");
  WritePrivateProfileString("行情服务地址", "上海-Slow", ("127.0.0.1:" + std::to_string(slow.Port())).c_str(),
                            file.c_str());
  WritePrivateProfileString("行情服务地址", "Fast", ("127.0.0.1:" + std::to_string(fast.Port())).c_str(), file.c_str());
  WritePrivateProfileString("行情服务地址", "NoPort", "127.0.0.1", file.c_str());
  HWND combo = CreateWindowEx(0, "ComboBox", "", CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  std::vector<std::string> ports, states;
  Script script({UntilEnded([&](HWND modal, CListCtrl& list) {
    for (int row = 0; row < list.GetItemCount(); ++row) {
      ports.push_back(std::string(list.GetItemText(row, 2)));
      states.push_back(std::string(list.GetItemText(row, 3)));
    }
    PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  })});
  // The combo box is handed over by the address of its handle. It stays the test's own window, is
  // read after the call and destroyed at the end.
  EXPECT_EQ(QelSrvTest(file.c_str(), 0, &combo), 1);
  EXPECT_TRUE(script.Done());
  std::vector<std::string> entries;
  for (int i = 0; i < SendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
    char text[128] = {0};
    // CB_GETLBTEXT copies without knowing the size of the buffer, so the buffer must be larger
    // than the longest entry.
    SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.push_back(text);
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"Fast", "Slow", "NoPort"}));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[2], "9999") << "a value without a port is tested on 9999";
  char value[128] = {0};
  GetPrivateProfileString("行情服务地址", "Slow", "", value, sizeof value, file.c_str());
  EXPECT_EQ(std::string(value), "127.0.0.1:" + std::to_string(slow.Port()));
  // The default is empty, so an empty answer means that the old key with its prefix has no value
  // any more.
  GetPrivateProfileString("行情服务地址", "上海-Slow", "", value, sizeof value, file.c_str());
  EXPECT_STREQ(value, "");
  DestroyWindow(combo);
}

}  // namespace

namespace {

std::string ProxyIni(const Profile& profile, const char* key) {
  char value[256] = {0};
  GetPrivateProfileString("proxy", key, "<none>", value, sizeof value, profile.Folder().File("proxy.ini").c_str());
  return value;
}

// Starts from a zeroed record, so fields that are not given are empty and whole records can be
// copied or stored.
qc::ProxyRecord Proxy(const char* address, int port, int type, const char* user = "", const char* password = "") {
  qc::ProxyRecord r{};
  qc::CopyField(r.address, sizeof r.address, address);
  qc::CopyField(r.user, sizeof r.user, user);
  qc::CopyField(r.password, sizeof r.password, password);
  r.port = port;
  r.type = type;
  return r;
}

Script::Step OnProxyList(std::function<void(HWND, qc::VPKDlgProxyList&)> act) {
  return [=](HWND modal) {
    // The cast gives the step the dialog object as well as its window. It is null for any other
    // kind of window, and the step then waits.
    auto* list = dynamic_cast<qc::VPKDlgProxyList*>(CWnd::FromHandle(modal));
    if (!Is(modal, "代理服务器") || !list) return false;
    act(modal, *list);
    return true;
  };
}

// Sets the selection and the mark, since both can tell which row is chosen, and then has the
// buttons brought up to date so that a step can read their state at once.
void Select(qc::VPKDlgProxyList& dialog, int row) {
  dialog.List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  dialog.List().SetSelectionMark(row);
  dialog.UpdateButtons();
}

// The headers and cells of a report list that show cut (a text needs its
// width and 12 pixels of margins).
std::vector<std::string> CutTexts(HWND handle) {
  CListCtrl* list = dynamic_cast<CListCtrl*>(CWnd::FromHandle(handle));
  std::vector<std::string> cut;
  // A missing control comes back as an entry of its own. An empty answer would read as nothing
  // cut.
  if (!list) return {"no list"};
  CHeaderCtrl* header = list->GetHeaderCtrl();
  for (int column = 0; header && column < header->GetItemCount(); ++column) {
    char title[64] = {0};
    HDITEM item{};
    item.mask = HDI_TEXT;
    item.pszText = title;
    item.cchTextMax = sizeof title;
    header->GetItem(column, &item);
    const int width = list->GetColumnWidth(column);
    // A text fits when its width plus 12 is no more than the column: in a column of 100 pixels a
    // text of 88 is whole and one of 89 is cut.
    if (list->GetStringWidth(title) + 12 > width) cut.push_back(title);
    for (int row = 0; row < list->GetItemCount(); ++row) {
      CString text = list->GetItemText(row, column);
      if (list->GetStringWidth(text) + 12 > width) cut.push_back(std::string(text.GetString()));
    }
  }
  return cut;
}

TEST_F(Dialogs, TheSiteAndProxyListsShowTheirTitlesAndTheLongestPortAndAddressWhole) {
  ASSERT_EQ(qc::WriteProxyRecord("代理1-P", Proxy("255.255.255.255", 65535, 1, "px")), 1);
  AddSite("行情-S", 65535);
  // Filled beforehand, so that a list whose step never ran fails the comparison with an empty
  // vector.
  std::vector<std::string> proxyCut = {"not shown"}, siteCut = {"not shown"};
  Script script({
      OnSheet([&](HWND sheet) {
        siteCut = CutTexts(ui::FindControl(sheet, IDC_LIST));
        PostMessage(sheet, WM_COMMAND, IDCANCEL, 0);
      }),
  });
  QelSetCommOptions(1, 0, 0, 16, 0);
  // This script takes over the handler from the one above, which is still alive but finished.
  Script lists({OnProxyList([&](HWND modal, qc::VPKDlgProxyList& list) {
    proxyCut = CutTexts(list.List().GetSafeHwnd());
    PostMessage(modal, WM_COMMAND, IDOK, 0);
  })});
  qc::VPKDlgProxyList dialog(nullptr);
  dialog.DoModal();
  EXPECT_EQ(siteCut, std::vector<std::string>{});
  EXPECT_EQ(proxyCut, std::vector<std::string>{});
}

// Goes through the list, a refused rename and an accepted one. The rows show full names such as
// 代理1-X, while the edit dialog shows only X and puts the prefix back when it stores.
TEST_F(Dialogs, ProxiesAreListedByFullNameEditedByShortNameAndProvidedOnesAreReadOnly) {
  ASSERT_EQ(qc::WriteProxyRecord("代理1-X", Proxy("10.0.0.1", 1080, 2, "px", "px-pw")), 1);
  ASSERT_EQ(qc::WriteProxyRecord("代理1-Y", Proxy("10.0.0.2", 3128, 1)), 1);
  ASSERT_EQ(qc::WriteProxyRecord("代理0-Provided", Proxy("10.0.0.3", 8080, 1)), 1);
  std::vector<std::string> rows;
  bool providedChangeable = true, providedDeletable = true;
  std::string shownName;
  Script script({
      OnProxyList([&](HWND modal, qc::VPKDlgProxyList& list) {
        for (int i = 0; i < list.List().GetItemCount(); ++i) rows.emplace_back(list.List().GetItemText(i, 0));
        Select(list, 2);
        providedChangeable = IsWindowEnabled(ui::FindControl(modal, IDC_CHANGE)) != FALSE;
        providedDeletable = IsWindowEnabled(ui::FindControl(modal, IDC_DELETE)) != FALSE;
        // Back to the first row, because the Change button works on the chosen row and the
        // provided one cannot be changed.
        Select(list, 0);
        Click(modal, IDC_CHANGE);
      }),
      [&](HWND modal) {
        if (!Is(modal, "设置代理服务器")) return false;
        shownName = ui::Text(ui::FindControl(modal, IDC_PROXY_NAME));
        Type(modal, IDC_PROXY_NAME, "y");  // taken, in another case
        PostMessage(modal, WM_COMMAND, IDOK, 0);
        return true;
      },
      [&](HWND modal) {
        // The refused dialog has the same caption as before. The recorded box is the sign that the
        // first OK has been handled and that this is the second try.
        if (!Is(modal, "设置代理服务器") || boxes.empty()) return false;
        Type(modal, IDC_PROXY_NAME, "x");  // its own name in another case
        Type(modal, IDC_PROXY_PORT, "1081");
        PostMessage(modal, WM_COMMAND, IDOK, 0);
        return true;
      },
      OnProxyList([](HWND modal, qc::VPKDlgProxyList&) { PostMessage(modal, WM_COMMAND, IDOK, 0); }),
  });
  qc::VPKDlgProxyList dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(script.Done()) << script.At();
  EXPECT_EQ(rows, (std::vector<std::string>{"代理1-X", "代理1-Y", "代理0-Provided"}));
  EXPECT_FALSE(providedChangeable);
  EXPECT_FALSE(providedDeletable);
  EXPECT_EQ(shownName, "X");
  // Just one box: y clashed with Y, while x was taken as the proxy's own name in another case.
  EXPECT_EQ(boxes, std::vector<std::string>{"该名称已经存在!"});
  qc::ProxyRecord read{};
  ASSERT_GT(qc::ReadProxyRecord("代理1-x", read), 0) << "stored under the name as typed";
  EXPECT_EQ(read.port, 1081);
  // The dialog was confirmed without the password being typed, so the stored one has to survive
  // the change.
  EXPECT_STREQ(read.password, "px-pw");
  // the first row was current, so the change is the current proxy and proxy.ini follows
  EXPECT_EQ(ProxyIni(profile, "port"), "1081");
  EXPECT_EQ(ProxyIni(profile, "ip"), "10.0.0.1");
  EXPECT_EQ(ProxyIni(profile, "proxytype"), "2");
  EXPECT_EQ(ProxyIni(profile, "usr"), "px");
  EXPECT_EQ(ProxyIni(profile, "password"), "<none>") << "never in clear in proxy.ini";
  std::string secret;
  ASSERT_TRUE(platform::LoadSecret(qc::ProxyPasswordSecretName(read), &secret)) << "where the updaters read it";
  EXPECT_EQ(secret, "px-pw");
  EXPECT_EQ(qc::ProxyPasswordSecretName(read).rfind("updaters proxy password ", 0), 0u);
}

// The current row carries the mark; the others none, and changing one of
// them leaves the current proxy as it is.
TEST_F(Dialogs, SetAsDefaultMakesTheChosenProxyCurrentInTheRecordAndProxyIni) {
  ASSERT_EQ(qc::WriteProxyRecord("代理1-A", Proxy("10.0.0.1", 3128, 1, "pa", "pa-pw")), 1);
  ASSERT_EQ(qc::WriteProxyRecord("代理1-B", Proxy("10.0.0.2", 1080, 2, "px")), 1);
  bool enabled = false;
  Script script({
      OnProxyList([&](HWND modal, qc::VPKDlgProxyList& list) {
        Select(list, 1);
        enabled = IsWindowEnabled(ui::FindControl(modal, IDC_SET_DEFAULT)) != FALSE;
        Click(modal, IDC_SET_DEFAULT);
      }),
      OnProxyList([](HWND modal, qc::VPKDlgProxyList& list) {
        Select(list, 0);  // no longer the current one: changing it leaves B current
        Click(modal, IDC_CHANGE);
      }),
      [](HWND modal) {
        if (!Is(modal, "设置代理服务器")) return false;
        Type(modal, IDC_PROXY_PORT, "3129");
        PostMessage(modal, WM_COMMAND, IDOK, 0);
        return true;
      },
      OnProxyList([](HWND modal, qc::VPKDlgProxyList&) { PostMessage(modal, WM_COMMAND, IDOK, 0); }),
  });
  qc::VPKDlgProxyList dialog(nullptr);
  dialog.DoModal();
  EXPECT_TRUE(script.Done()) << script.At();
  EXPECT_TRUE(enabled);
  qc::ProxyRecord changed{};
  ASSERT_GT(qc::ReadProxyRecord("代理1-A", changed), 0);
  EXPECT_EQ(changed.port, 3129);
  qc::ReloadCommonSiteRecord();
  // the record stands at an odd offset of the common record
  qc::ProxyRecord current{};
  memcpy(&current, qc::Settings().common + qc::CommonCurrentProxy, sizeof current);
  EXPECT_STREQ(current.address, "10.0.0.2");
  EXPECT_EQ(current.type, 2);
  EXPECT_EQ(ProxyIni(profile, "port"), "1080");
  EXPECT_EQ(ProxyIni(profile, "usr"), "px");
  std::string kept;
  // Looked up with port 3128, the port A had while it was current, and not with the 3129 it has
  // now. The secret under that name has to be gone once B has taken over.
  EXPECT_FALSE(platform::LoadSecret(qc::ProxyPasswordSecretName(Proxy("10.0.0.1", 3128, 1, "pa")), &kept))
      << "the password of the proxy that was current stays behind: " << kept;
}

// No proxy is stored, but the common record names a current one. Opening the list makes an entry
// of it, called 代理1- and its address, so proxy.lan is found as 代理1-proxy.lan.
TEST_F(Dialogs, AnEmptyProxyListTakesTheCurrentProxyAsItsEntry) {
  const qc::ProxyRecord taken = Proxy("proxy.lan", 1080, 0);
  memcpy(qc::Settings().common + qc::CommonCurrentProxy, &taken, sizeof taken);
  qc::WriteSiteCommonInfo();
  Script script({OnProxyList([](HWND modal, qc::VPKDlgProxyList&) { PostMessage(modal, WM_COMMAND, IDOK, 0); })});
  qc::VPKDlgProxyList dialog(nullptr);
  dialog.DoModal();
  qc::ProxyRecord read{};
  EXPECT_GT(qc::ReadProxyRecord("代理1-proxy.lan", read), 0);
  EXPECT_EQ(read.port, 1080);
}

// A page turned by the sheet's own message, as Ctrl+Tab turns it, sits
// beside the tree as a page chosen in the tree does, and the tree marks it.
TEST_F(Dialogs, APageTurnedWithoutTheTreeSitsBesideItAndTheTreeFollows) {
  RECT tree{}, first{}, turned{};
  // Starts at -1, which is no page index, so an unread tree item cannot pass for page 1.
  LPARAM marked = -1;
  Script script({
      OnSheet([&](HWND sheet) {
        auto* tree_sheet = dynamic_cast<qc::CTreePropSheet*>(CWnd::FromHandle(sheet));
        ASSERT_TRUE(tree_sheet && tree_sheet->Tree());
        GetWindowRect(tree_sheet->Tree(), &tree);
        GetWindowRect(reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), &first);
        // Page 1 is the second page, the advanced one. The message is sent, so the page has been
        // turned and placed when its rectangle is read on the next line.
        ASSERT_TRUE(SendMessage(sheet, PSM_SETCURSEL, 1, 0));
        GetWindowRect(reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), &turned);
        TVITEM item{};
        item.mask = TVIF_PARAM;
        item.hItem = TreeView_GetSelection(tree_sheet->Tree());
        // The tree item keeps the index of its page in lParam, so the marked item can be compared
        // with the page that was turned to.
        if (TreeView_GetItem(tree_sheet->Tree(), &item)) marked = item.lParam;
        PostMessage(sheet, WM_COMMAND, IDCANCEL, 0);
      }),
  });
  QelSetCommOptions(1, 0, 0, 16, 0);
  EXPECT_TRUE(script.Done()) << script.At();
  // The first page must begin at or after the right edge of the tree. The turned page is then held
  // to the same left and top.
  EXPECT_GE(first.left, tree.right);
  EXPECT_EQ(turned.left, first.left) << "the advanced page over the tree";
  EXPECT_EQ(turned.top, first.top);
  EXPECT_EQ(marked, 1);
}

// The proxy switch starts on, so the 0 found later comes from the click. It is read before the
// sheet is cancelled and again afterwards, which shows that Cancel does not take it back.
TEST_F(Dialogs, TheAdvancedPageWritesTheProxySwitchAtOnceAndTheBrowserBoxLocksDialUpAndProxy) {
  qc::Settings().common[qc::CommonUseProxy] = 1;
  qc::WriteSiteCommonInfo();
  bool dialEnabled = true, proxyEnabled = true;
  std::string switchAfterClick;
  Script script({
      OnSheet([](HWND sheet) {
        // the advanced page through the tree
        auto* tree = dynamic_cast<qc::CTreePropSheet*>(CWnd::FromHandle(sheet));
        ASSERT_TRUE(tree && tree->Tree());
        // The root item belongs to the site page and the item after it to the advanced page.
        HTREEITEM item = TreeView_GetNextItem(tree->Tree(), TreeView_GetRoot(tree->Tree()), TVGN_NEXT);
        TreeView_SelectItem(tree->Tree(), item);
      }),
      OnSheet([&](HWND sheet) {
        // CheckDlgButton looks only among the direct children of the window it is given, so it
        // needs the page and not the sheet. It sends no notice either, so the click follows
        // separately.
        CheckDlgButton(GetParent(ui::FindControl(sheet, IDC_USE_PROXY)), IDC_USE_PROXY, BST_UNCHECKED);
        Click(sheet, IDC_USE_PROXY);
      }),
      OnSheet([&](HWND sheet) {
        switchAfterClick = ProxyIni(profile, "proxy");
        CheckDlgButton(GetParent(ui::FindControl(sheet, IDC_USE_BROWSER)), IDC_USE_BROWSER, BST_CHECKED);
        Click(sheet, IDC_USE_BROWSER);
      }),
      OnSheet([&](HWND sheet) {
        dialEnabled = IsWindowEnabled(ui::FindControl(sheet, IDC_USE_DIAL)) != FALSE;
        proxyEnabled = IsWindowEnabled(ui::FindControl(sheet, IDC_USE_PROXY)) != FALSE;
        PostMessage(sheet, WM_COMMAND, IDCANCEL, 0);
      }),
  });
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 16, 0), 0);
  EXPECT_TRUE(script.Done()) << script.At();
  EXPECT_EQ(switchAfterClick, "0");
  EXPECT_EQ(ProxyIni(profile, "proxy"), "0") << "the cancelled sheet keeps it";
  EXPECT_FALSE(dialEnabled);
  EXPECT_FALSE(proxyEnabled);
  qc::ReloadCommonSiteRecord();
  // Read from the file after a cancelled sheet: both the cleared proxy switch and the browser box
  // had been written when they were clicked.
  EXPECT_EQ(qc::Settings().common[qc::CommonUseProxy], 0);
  EXPECT_EQ(qc::Settings().common[qc::CommonUseBrowserSettings], 1);
}

}  // namespace

namespace {

// Copies the lines of a list box in their order. LB_GETTEXT does not know the size of the buffer,
// so a line must be shorter than its 512 bytes.
std::vector<std::string> Lines(HWND list) {
  std::vector<std::string> lines;
  for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
    char text[512] = {0};
    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    lines.push_back(text);
  }
  return lines;
}

// The result lines stay in the order the sites were tried, Slow, Dead, Fast, beginning with the
// current site. The stored sites are put in order of speed, so the two lists differ on purpose of
// the check.
TEST_F(SpeedTest, TheSilentTestTriesTheSitesInTurnUntilTheWrapAndStoresTheConnectedOnesFastestFirst) {
  AddSite("行情-Slow", slow.Port());
  AddSite("行情-Dead", dead);
  AddSite("行情-Fast", fast.Port());
  qc::SetCurrentSite(1, false, "Slow");
  qc::CSpeedTestDlg* test = nullptr;
  // The object enters itself in the slot it is given, so the result of new is not kept. CloseTest
  // empties the slot again, and test must not be used after that.
  new qc::CSpeedTestDlg(&test);
  ASSERT_TRUE(test);
  EXPECT_EQ(test->PrepareSilentTest(10), 3);
  test->SetTestTimeLimit(30);
  test->StartSilentTest();
  // This window runs no modal loop of its own, so the test has to pump the messages until it is
  // done. 30000 is the longest wait, after which the test fails.
  ASSERT_TRUE(PumpUntil([&] { return test->IsTestDone(); }, 30000));
  HWND window = test->GetSafeHwnd();
  EXPECT_EQ(ui::Text(GetDlgItem(window, IDC_SPEED_LABEL)),
            "测试结束!结果查看下面列表.\n成功:2, 失败:0, 错误:0, 未测试:0");
  std::vector<std::string> lines = Lines(GetDlgItem(window, IDC_SPEED_RESULTS));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("行情-Slow", 0), 0u);
  EXPECT_NE(lines[0].find(">>"), std::string::npos);
  EXPECT_EQ(lines[1].rfind("行情-Dead", 0), 0u);
  EXPECT_EQ(lines[2].rfind("行情-Fast", 0), 0u);
  ASSERT_EQ(test->Results().size(), 3u);
  EXPECT_GE(test->Results()[0].ticks, static_cast<uint32_t>(kSlowLoginMs)) << "the slow site's login took its time";
  test->CloseTest();
  EXPECT_EQ(test, nullptr) << "closing clears the owner's slot";
  EXPECT_EQ(SitesOfClass(1), (std::vector<std::string>{"行情-Fast", "行情-Slow", "行情-Dead"}));
  EXPECT_EQ(Current(), "行情-Fast");
}

// With a single site there is no other to go on to. The test is still unfinished right after its
// start, has no results at the end, and is ended by its time limit.
TEST_F(SpeedTest, WithOneSiteTheSilentTestTriesNothingAndEndsAtTheLimit) {
  AddSite("行情-Fast", fast.Port());
  qc::SetCurrentSite(1, false, "Fast");
  qc::CSpeedTestDlg* test = nullptr;
  new qc::CSpeedTestDlg(&test);
  EXPECT_EQ(test->PrepareSilentTest(1), 1);
  test->SetTestTimeLimit(1);
  test->StartSilentTest();
  EXPECT_FALSE(test->IsTestDone());
  ASSERT_TRUE(PumpUntil([&] { return test->IsTestDone(); }, 30000));
  EXPECT_TRUE(test->Results().empty());
  test->CloseTest();
  EXPECT_EQ(test, nullptr);
}

// The automatic test starts with the first login and runs behind the login dialog. The call
// returns only after that test has ended, so the window is gone and the sites are already in their
// new order.
TEST_F(SpeedTest, TheFirstLoginRunsTheAutomaticTestAndWaitsForItBeforeItEnds) {
  AddSite("行情-Slow", slow.Port());
  AddSite("行情-Fast", fast.Port());
  qc::SetCurrentSite(1, false, "Slow");
  qc::Settings().common[qc::CommonAutoSelectFastest] = 1;
  qc::WriteSiteCommonInfo();
  WritePrivateProfileString("通讯测试时间", "自动连接测试最长等待时间", "10", qc::Settings().orionel.c_str());
  // The automatic test runs at the first login only, and an earlier test of the same process may
  // have logged in already.
  qc::ResetFirstLogin();
  bool started = false;
  qc::SiteRecord connect{};
  Script script({[&](HWND modal) {
    if (!Is(modal, "用户登录")) return false;
    // Asked while the dialog is open, since the automatic test's window is closed again by the
    // time the call returns.
    started = qc::AutomaticTestWindow() != nullptr;
    PostMessage(modal, WM_COMMAND, IDOK, 0);
    return true;
  }});
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 1, reinterpret_cast<intptr_t>(&connect)), 1);
  EXPECT_TRUE(started);
  EXPECT_EQ(qc::AutomaticTestWindow(), nullptr);
  EXPECT_EQ(SitesOfClass(1), (std::vector<std::string>{"行情-Fast", "行情-Slow"}));
  EXPECT_STREQ(connect.name, "行情-Slow") << "this login takes the site chosen in the dialog";
  // once per loaded library
  Script again({[&](HWND modal) {
    if (!Is(modal, "用户登录")) return false;
    started = qc::AutomaticTestWindow() != nullptr;
    PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    return true;
  }});
  // started is still true from the first login, so it must be set to false by this second dialog
  // for the next check to pass.
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 1, reinterpret_cast<intptr_t>(&connect)), 0);
  EXPECT_FALSE(started);
}

}  // namespace

namespace {

// Globals, because a window procedure is a plain function and has no fixture to write to. The
// number is set by RegisterWindowMessage in the test before the window exists.
UINT g_tradeMessage = 0;
std::vector<std::vector<uint32_t>> g_tradeNotices;

LRESULT CALLBACK TradeWindow(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == g_tradeMessage && lp) {
    const uint32_t* n = reinterpret_cast<const uint32_t*>(lp);
    // The four values are copied while the message is being handled, as the sender's memory need
    // not outlive it. A message with a null lParam goes on to DefWindowProc.
    g_tradeNotices.push_back({n[0], n[1], n[2], n[3]});
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

// Follows the handle of the trade window on two ways: the notices go to the handle set in memory,
// and the one lying in the file is cleared.
TEST_F(Dialogs, TheTradeWindowIsToldOfTheSheetFromMemoryAndNoHandleIsStored) {
  g_tradeMessage = RegisterWindowMessage("QEL VPK HqjyData");
  WNDCLASS wc{};
  wc.lpfnWndProc = TradeWindow;
  wc.lpszClassName = "TradeQuoteWindow";
  RegisterClass(&wc);
  HWND trade = CreateWindowEx(0, "TradeQuoteWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  qc::SetTradeQuoteWindow(trade);
  WritePrivateProfileString("通讯设置-市场分类开关", "交易", "1", qc::Settings().orionel.c_str());
  // a handle a former version kept in the file is not used, and goes
  uint32_t stale = 0x12345678;
  memcpy(qc::Settings().common + qc::CommonTradeWindow, &stale, 4);
  // Writes the record with the stale handle directly to the file, so that there is an old handle
  // to be removed.
  siteconfig::WriteRecordWithPasswords(siteconfig::SiteSection, qc::Settings().common, qc::CommonSiteRecordSize,
                                       profile.Path().c_str(), siteconfig::SitePasswords, 3);
  qc::SiteRecord site{};
  site.handleSlot = 77;
  site.serverKind = 258;
  g_tradeNotices.clear();
  {
    Script script({OnSheet([](HWND sheet) { PostMessage(sheet, WM_COMMAND, IDOK, 0); })});
    EXPECT_EQ(QelSetCommOptions(1, 0, 0, 2, reinterpret_cast<intptr_t>(&site)), 1);
  }
  // One notice comes for the opening of the sheet and one for its end, told apart by 0x4000 and
  // 0x8000. 77 and 258 are the handleSlot and serverKind of the record passed in.
  EXPECT_EQ(g_tradeNotices, (std::vector<std::vector<uint32_t>>{{16, 77, 0x4000, 258}, {16, 77, 0x8000, 258}}));
  std::vector<uint8_t> stored(qc::CommonSiteRecordSize);
  // Reads the bytes from the file and not from the settings in memory, since only the file shows
  // whether a handle was stored.
  qc::ReadIniBinary("站点公共信息", "站点公共信息", stored.data(), static_cast<int>(stored.size()),
                    profile.Path().c_str());
  uint32_t kept;
  memcpy(&kept, stored.data() + qc::CommonTradeWindow, 4);
  EXPECT_EQ(kept, 0u) << "the file holds no window handle";
  // flag 16 tells nobody
  g_tradeNotices.clear();
  {
    Script script({OnSheet([](HWND sheet) { PostMessage(sheet, WM_COMMAND, IDOK, 0); })});
    EXPECT_EQ(QelSetCommOptions(1, 0, 0, 16, reinterpret_cast<intptr_t>(&site)), 1);
  }
  EXPECT_TRUE(g_tradeNotices.empty());
  // The handle is forgotten before the window is destroyed, so no later notice is sent to a window
  // that is gone.
  qc::SetTradeQuoteWindow(nullptr);
  DestroyWindow(trade);
  WritePrivateProfileString("通讯设置-市场分类开关", "交易", nullptr, qc::Settings().orionel.c_str());
}

TEST_F(Dialogs, TheProxyTypesAreLabelledByWhatTheySend) {
  std::map<int, std::string> labels;
  Script script({[&](HWND modal) {
    if (!Is(modal, "设置代理服务器")) return false;
    for (int id : {IDC_TYPE_SOCKS4, IDC_TYPE_CONNECT, IDC_TYPE_GET, IDC_TYPE_SOCKS4A, IDC_TYPE_SOCKS5})
      labels[id] = ui::Text(ui::FindControl(modal, id));
    PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    return true;
  }});
  qc::CDlgProxySetting dialog(nullptr);
  // Type 5 has to be set before DoModal, and the cancelled dialog must leave it as it was.
  dialog.type = 5;
  dialog.DoModal();
  // type 0 lets the proxy resolve the name (SOCKS4A), type 5 resolves it here
  EXPECT_EQ(labels[IDC_TYPE_SOCKS4], "Socks4A");
  EXPECT_EQ(labels[IDC_TYPE_SOCKS4A], "Socks4");
  EXPECT_EQ(labels[IDC_TYPE_GET], "HTTP<Get>");
  EXPECT_EQ(dialog.type, 5);
}

}  // namespace

namespace {

// The speed test opens on top of the login dialog, and the handler is given whichever window is
// modal at that moment. The steps tell them apart by caption, so the third one runs only when the
// login dialog is in front again with its list refilled.
TEST_F(SpeedTest, TheLoginDialogsTestButtonRefillsItsSitesFastestFirst) {
  AddSite("行情-Slow", slow.Port());
  AddSite("行情-Fast", fast.Port());
  qc::SetCurrentSite(1, false, "Slow");
  std::vector<std::string> entries;
  qc::SiteRecord connect{};
  Script script({
      [](HWND modal) {
        if (!Is(modal, "用户登录")) return false;
        Click(modal, IDC_LOGIN_TEST);
        return true;
      },
      [](HWND modal) {
        if (!Is(modal, "优选服务器")) return false;
        // Lets the speed test close itself, which brings the login dialog back without a click
        // from the script.
        CheckDlgButton(modal, IDC_TEST_CLOSE_DONE, BST_CHECKED);
        return true;
      },
      [&](HWND modal) {
        if (!Is(modal, "用户登录")) return false;
        HWND combo = ui::FindControl(modal, IDC_LOGIN_SITES);
        for (int i = 0; i < SendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
          char text[256] = {0};
          SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
          entries.push_back(text);
        }
        PostMessage(modal, WM_COMMAND, IDOK, 0);
        return true;
      },
  });
  EXPECT_EQ(QelSetCommOptions(1, 0, 0, 1, reinterpret_cast<intptr_t>(&connect)), 1);
  EXPECT_TRUE(script.Done()) << script.At();
  // An entry is the shown name with the address in brackets. Slow was stored first and was
  // current, so this order comes from the test.
  EXPECT_EQ(entries, (std::vector<std::string>{"Fast(127.0.0.1)", "Slow(127.0.0.1)"}));
  EXPECT_STREQ(connect.name, "行情-Fast") << "the first entry, the name before its brackets";
  EXPECT_EQ(connect.port, fast.Port());
}

}  // namespace
