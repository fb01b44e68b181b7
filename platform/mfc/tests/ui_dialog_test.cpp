// A dialog from a resource script driven by the keyboard, with its values
// read back through data exchange; validation and cancelling.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>

#include "platform/base/tests/temp_folder.h"
#include "ui_sample_resource.h"

using namespace platform::test;

namespace {
// The members hold the values behind the controls. Their initial values are what the dialog shows
// when it opens, and the tests read them after DoModal, when the window is gone.
class CTradeDlg : public CDialog {
 public:
  CTradeDlg(CWnd* parent = nullptr) : CDialog(IDD_TRADE, parent) {}
  CString m_account = "A";
  int m_qty = 10;
  double m_price = 0;
  int m_metal = 0;
  CString m_market;
  int m_side = 0;
  int m_confirm = 0;
  // -1 means no row is selected, so the first Down key selects row 0 and the second row 1.
  int m_history = -1;
  CComboBox m_metalBox;
  CListBox m_historyList;
  int m_keysSeen = 0;
  int m_initCalls = 0;

 protected:
  // Runs in both directions: members to controls on loading, controls to members on saving. Each
  // DDV check must directly follow the DDX line of its field, because a failed check puts the
  // focus on the control exchanged last and abandons the rest of the exchange.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_METAL, m_metalBox);
    DDX_Control(pDX, IDC_HISTORY, m_historyList);
    DDX_Text(pDX, IDC_ACCOUNT, m_account);
    DDV_MaxChars(pDX, m_account, 8);
    DDX_Text(pDX, IDC_QTY, m_qty);
    DDV_MinMaxInt(pDX, m_qty, 1, 1000);
    DDX_Text(pDX, IDC_PRICE, m_price);
    DDX_CBIndex(pDX, IDC_METAL, m_metal);
    DDX_CBString(pDX, IDC_MARKET, m_market);
    DDX_Radio(pDX, IDC_BUY, m_side);
    DDX_Check(pDX, IDC_CONFIRM, m_confirm);
    DDX_LBIndex(pDX, IDC_HISTORY, m_history);
  }
  BOOL OnInitDialog() override {
    m_initCalls++;
    CDialog::OnInitDialog();  // attaches the controls
    m_metalBox.AddString("黄金");
    m_metalBox.AddString("白银");
    CComboBox* market = (CComboBox*)GetDlgItem(IDC_MARKET);
    market->AddString("上海");
    market->AddString("伦敦");
    for (const char* s : {"买入 黄金 1手", "卖出 白银 2手", "买入 白银 5手"}) m_historyList.AddString(s);
    // The base call already ran one exchange, but the lists were empty then and index 0 had
    // nothing to select. This second pass makes m_metal and m_history take effect.
    UpdateData(FALSE);
    return TRUE;
  }
  // Keys aimed at a child control pass through here too, before dialog navigation consumes Tab,
  // Return or the arrows.
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN) m_keysSeen++;
    return CDialog::PreTranslateMessage(m);
  }
};

std::string pngPath(const char* name) {
  // Static, so the folder is made on the first call and shared by later ones.
  static const suitepaths::TempFolder dir("mfcui");
  return dir / name;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                               nullptr, nullptr));
    Pump();
  }
  void TearDown() override {
    SetModalHandler(nullptr);
    SetMessageBoxHandler(nullptr);
    owner.DestroyWindow();
    // Frees temporary wrappers such as the one GetDlgItem returned for the market box.
    AfxDeleteTempMaps();
  }
  CWnd owner;
};
}  // namespace

TEST_F(DialogTest, KeyboardDrivenDialogReadsBackThroughDataExchange) {
  CTradeDlg dlg(&owner);
  static std::string png;
  png = pngPath("trade_dialog.png");
  // The handler captures nothing and reaches the test through statics. They are assigned
  // separately because a static initializer would run only once.
  static CTradeDlg* d;
  d = &dlg;
  static bool done;
  done = false;
  SetModalHandler([](HWND h) {
    if (done) return;
    // Set before any key is sent, so another call of the handler returns at once.
    done = true;
    EXPECT_EQ(h, d->m_hWnd);
    EXPECT_EQ(Text(h), "白银委托");
    EXPECT_EQ(Text(FindControl(h, IDC_QTY)), "10");  // loaded by OnInitDialog
    EXPECT_EQ(GetFocus(), FindControl(h, IDC_ACCOUNT));
    // Selects the old text so that typing replaces it instead of adding to it.
    Key('A', {VK_CONTROL});
    Type("B007");
    Key(VK_TAB);
    Key('A', {VK_CONTROL});
    Type("25");
    Key(VK_TAB);
    Key('A', {VK_CONTROL});
    Type("4.125");
    Key(VK_TAB);
    Key(VK_DOWN);  // 白银
    Key(VK_TAB);
    Type("纽约");
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), FindControl(h, IDC_BUY));
    Key(VK_DOWN);  // 卖出
    Key(VK_TAB);
    Key(VK_SPACE);
    Key(VK_TAB);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_TRUE(SaveWindowPNG(h, png.c_str()));
    // Return presses the default button, which saves the controls into the members and ends the
    // dialog with IDOK.
    Key(VK_RETURN);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(done);
  EXPECT_EQ(dlg.m_initCalls, 1);
  EXPECT_STREQ(dlg.m_account, "B007");
  EXPECT_EQ(dlg.m_qty, 25);
  // 4.125 is 4 + 1/8, which a double holds exactly.
  EXPECT_DOUBLE_EQ(dlg.m_price, 4.125);
  EXPECT_EQ(dlg.m_metal, 1);
  EXPECT_STREQ(dlg.m_market, "纽约");
  EXPECT_EQ(dlg.m_side, 1);
  EXPECT_EQ(dlg.m_confirm, 1);
  EXPECT_EQ(dlg.m_history, 1);
  EXPECT_GT(dlg.m_keysSeen, 10);   // the dialog saw the keys before the dialog loop
  EXPECT_EQ(dlg.m_hWnd, nullptr);  // the window is gone, the object let go
  EXPECT_EQ(dlg.m_metalBox.m_hWnd, nullptr);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(DialogTest, BadFieldsKeepTheDialogOpenWithFocusOnTheField) {
  // The quantity "0" parses as an integer and fails only the range check, while "12a" fails in the
  // parsing. "ABCDEFGHI" has nine characters, one over the limit.
  struct Case {
    int id;
    const char* text;
    const char* message;
  } cases[] = {
      {IDC_QTY, "12a", "请输入一个整数。"},
      {IDC_QTY, "99999999999", "请输入一个整数。"},  // beyond int
      {IDC_QTY, "0", "请输入一个介于 1 和 1000 之间的整数。"},
      {IDC_PRICE, "1.2.3", "请输入一个数。"},
      {IDC_ACCOUNT, "ABCDEFGHI", "输入的内容不能超过 8 个字符。"},
  };
  for (const Case& c : cases) {
    CTradeDlg dlg(&owner);
    static const Case* cur;
    static int step;
    static std::string seen;
    cur = &c;
    step = 0;
    // Emptied for each case, so a message left from the previous one can't satisfy the check.
    seen.clear();
    SetMessageBoxHandler([](const std::string& text, const std::string&, UINT) {
      seen = text;
      return IDOK;
    });
    SetModalHandler([](HWND h) {
      if (step == 0) {
        step = 1;
        SetDlgItemText(h, cur->id, cur->text);
        Key(VK_RETURN);
        EXPECT_TRUE(IsWindowVisible(h)) << cur->text;  // still open
        EXPECT_EQ(GetFocus(), FindControl(h, cur->id)) << cur->text;
        // A valid value lets the second Return close the dialog; otherwise DoModal would not come
        // back.
        SetDlgItemText(h, cur->id, cur->id == IDC_ACCOUNT ? "OK" : "7");
        Key(VK_RETURN);
      }
    });
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.text;
    EXPECT_EQ(seen, c.message);
    if (c.id == IDC_QTY) {
      EXPECT_EQ(dlg.m_qty, 7);
    }
  }
}

// Cancelling ends the dialog without a saving exchange, so the 55 stays in the control and m_qty
// keeps its 10.
TEST_F(DialogTest, EscapeCancelsWithoutTouchingTheValues) {
  CTradeDlg dlg(&owner);
  SetModalHandler([](HWND h) {
    SetDlgItemText(h, IDC_QTY, "55");
    Key(VK_ESCAPE);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_qty, 10);
}

TEST_F(DialogTest, ModelessDialogDeletesItselfAfterDestroy) {
  static bool gone;
  gone = false;
  // The object must come from new, since it deletes itself once its window is gone. OnCancel is
  // replaced because the base version ends a modal loop and would not destroy this window.
  struct CModeless : CTradeDlg {
    void PostNcDestroy() override { delete this; }
    ~CModeless() override { gone = true; }
    void OnCancel() override { DestroyWindow(); }
  };
  CModeless* m = new CModeless;
  ASSERT_TRUE(m->Create(IDD_TRADE, &owner));
  // Copied now because m dangles after the cancel command.
  HWND h = m->m_hWnd;
  Pump();
  EXPECT_EQ(m->m_initCalls, 1);
  EXPECT_STREQ(Text(FindControl(h, IDC_QTY)).c_str(), "10");
  ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(::IsWindow(h));
}
