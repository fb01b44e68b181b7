// Dialogs from the compiled sample script: a test drives the order dialog
// headless (tab, type, pick, Enter) and reads the values back; the dialog
// manager's keys; message boxes; the life of a modal dialog.
#include <gtest/gtest.h>

#include "platform/base/tests/suite_paths.h"
#include "platform/controls.h"
#include "platform/user_dlgtemplate.h"
#include "platform/winuser.h"
#include "test_util.h"
#include "tests/sample_resource.h"

using namespace testutil;
using namespace platform::test;

namespace {

struct Values {
  std::string account, price, metal, market, note;
  bool buy = false, sell = false, confirm = false;
  int history = -1;
  std::vector<UINT> life;
};
Values g_v;

INT_PTR CALLBACK orderProc(HWND dlg, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_INITDIALOG: {
      g_v.life.push_back(m);
      for (const char* s : {"黄金", "白银", "铂金"}) SendDlgItemMessage(dlg, IDC_METAL, CB_ADDSTRING, 0, (LPARAM)s);
      SendDlgItemMessage(dlg, IDC_METAL, CB_SETCURSEL, 0, 0);
      for (const char* s : {"上海", "香港"}) SendDlgItemMessage(dlg, IDC_MARKET, CB_ADDSTRING, 0, (LPARAM)s);
      for (const char* s : {"09:30 买入 黄金 100克", "10:05 卖出 白银 2千克", "13:40 买入 铂金 50克"})
        SendDlgItemMessage(dlg, IDC_HISTORY, LB_ADDSTRING, 0, (LPARAM)s);
      CheckRadioButton(dlg, IDC_BUY, IDC_SELL, IDC_BUY);
      SetDlgItemText(dlg, IDC_NOTE, "备注");
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        char b[256];
        GetDlgItemText(dlg, IDC_ACCOUNT, b, sizeof b), g_v.account = b;
        GetDlgItemText(dlg, IDC_PRICE, b, sizeof b), g_v.price = b;
        GetDlgItemText(dlg, IDC_METAL, b, sizeof b), g_v.metal = b;
        GetDlgItemText(dlg, IDC_MARKET, b, sizeof b), g_v.market = b;
        GetDlgItemText(dlg, IDC_NOTE, b, sizeof b), g_v.note = b;
        g_v.buy = IsDlgButtonChecked(dlg, IDC_BUY) == BST_CHECKED;
        g_v.sell = IsDlgButtonChecked(dlg, IDC_SELL) == BST_CHECKED;
        g_v.confirm = IsDlgButtonChecked(dlg, IDC_CONFIRM) == BST_CHECKED;
        g_v.history = (int)SendDlgItemMessage(dlg, IDC_HISTORY, LB_GETCURSEL, 0, 0);
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_SHOWWINDOW:
      g_v.life.push_back(m);
      return FALSE;
  }
  return FALSE;
}

std::string pngPath(const char* name) { return suitepaths::BinaryDir() + "/" + name; }

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_v = Values{};
    recorderClass();
    clear();
  }
  void TearDown() override {
    SetModalHandler(nullptr);
    SetMessageBoxHandler(nullptr);
    for (HWND h : TopLevelWindows()) DestroyWindow(h);
    Pump();
  }
};

TEST_F(DialogTest, SampleOrderDialogDrivenByKeyboard) {
  HWND owner = makeTop("主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480);
  Pump();
  static std::string png;
  static HWND seen;
  png = pngPath("order_dialog.png");
  seen = nullptr;
  SetModalHandler([](HWND dlg) {
    if (seen) return;
    seen = dlg;
    EXPECT_EQ(Text(dlg), "黄金下单");
    HWND account = FindControl(dlg, IDC_ACCOUNT);
    EXPECT_EQ(GetFocus(), account);  // the first tab stop
    Type("A001");
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), FindControl(dlg, IDC_PRICE));
    Type("12x34");  // a number field drops the letter
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), FindControl(dlg, IDC_METAL));
    Key(VK_DOWN);  // 白银
    Key(VK_TAB);
    EXPECT_EQ(GetParent(GetFocus()), FindControl(dlg, IDC_MARKET));  // the edit field of the combo
    Type("上海金");
    EXPECT_EQ(Text(FindControl(dlg, IDC_MARKET)), "上海金");
    Key(VK_TAB);
    EXPECT_EQ(Text(FindControl(dlg, IDC_MARKET)), "上海金");
    EXPECT_EQ(GetFocus(), FindControl(dlg, IDC_BUY));  // the checked radio of the group
    Key(VK_DOWN);                                      // moves to 卖出 and checks it
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), FindControl(dlg, IDC_CONFIRM));
    Key(VK_SPACE);
    Key(VK_TAB);
    Key(VK_DOWN);  // the list gets its first selection
    Key(VK_DOWN);
    // a click on the first history line
    RECT r;
    SendMessage(FindControl(dlg, IDC_HISTORY), LB_GETITEMRECT, 2, (LPARAM)&r);
    Click(FindControl(dlg, IDC_HISTORY), r.left + 5, r.top + 2);
    EXPECT_TRUE(SaveWindowPNG(dlg, png.c_str()));
    Key(VK_RETURN);  // the default button
  });
  INT_PTR r = DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ORDER), owner, orderProc, 0);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(g_v.account, "A001");
  EXPECT_EQ(g_v.price, "1234");
  EXPECT_EQ(g_v.metal, "白银");
  EXPECT_EQ(g_v.market, "上海金");
  EXPECT_FALSE(g_v.buy);
  EXPECT_TRUE(g_v.sell);
  EXPECT_TRUE(g_v.confirm);
  EXPECT_EQ(g_v.history, 2);
  EXPECT_EQ(g_v.note, "备注");
  EXPECT_TRUE(IsWindowEnabled(owner));  // given back after the modal loop
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_FALSE(IsWindow(seen));
  FILE* f = fopen(png.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[8];
  EXPECT_EQ(fread(sig, 1, 8, f), 8u);
  fclose(f);
  EXPECT_EQ(sig[1], 'P');
}

TEST_F(DialogTest, ModalLifeAndTheOwner) {
  HWND owner = makeTop("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  Pump();
  static HWND ownerWnd;
  static bool ownerDisabled;
  ownerWnd = owner;
  SetModalHandler([](HWND dlg) {
    ownerDisabled = !IsWindowEnabled(ownerWnd);
    EXPECT_EQ(GetActiveWindow(), dlg);
    Key(VK_ESCAPE);
  });
  clear();
  INT_PTR r = DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ORDER), owner, orderProc, 0);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_EQ(names(g_v.life), "INITDIALOG SHOWWINDOW SHOWWINDOW DESTROY NCDESTROY");
  // the owner saw WM_ENTERIDLE while the dialog waited, and got disabled and enabled
  EXPECT_FALSE(messages(owner, {WM_ENTERIDLE}).empty());
  EXPECT_EQ(names(messages(owner, {WM_ENABLE})), "ENABLE ENABLE");
  // a template that does not exist
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(9999), owner, orderProc, 0), -1);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
}

static int g_filterCalls;
static LRESULT CALLBACK msgFilter(int code, WPARAM wp, LPARAM lp) {
  if (code == MSGF_DIALOGBOX) {
    ++g_filterCalls;
    auto m = (MSG*)lp;
    // the filter sees the dialog's messages first and may take them
    if (m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) return TRUE;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(DialogTest, MessageFilterHookSeesTheModalLoop) {
  g_filterCalls = 0;
  HHOOK hk = SetWindowsHookEx(WH_MSGFILTER, msgFilter, nullptr, GetCurrentThreadId());
  SetModalHandler([](HWND dlg) {
    Key(VK_ESCAPE);  // taken by the filter: the dialog stays
    EXPECT_TRUE(IsWindowVisible(dlg));
    Key(VK_RETURN);
  });
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ORDER), nullptr, orderProc, 0), IDOK);
  EXPECT_GT(g_filterCalls, 0);
  UnhookWindowsHookEx(hk);
}

TEST_F(DialogTest, ModelessDialogAndDialogUnits) {
  HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_ORDER), nullptr, orderProc, 0);
  ASSERT_NE(dlg, nullptr);
  Pump();
  RECT r{0, 0, 4, 8};
  MapDialogRect(dlg, &r);
  // the base units come from the 9-point dialog font
  EXPECT_GT(r.right, 3);
  EXPECT_GT(r.bottom, 9);
  RECT c;
  GetClientRect(dlg, &c);
  RECT want{0, 0, 240, 196};
  MapDialogRect(dlg, &want);
  EXPECT_EQ(c.right, want.right);
  EXPECT_EQ(c.bottom, want.bottom);
  HWND ok = GetDlgItem(dlg, IDOK);
  // a generic control is a visible child unless its statement says NOT WS_VISIBLE
  EXPECT_EQ(GetWindowLong(GetDlgItem(dlg, IDC_BUY), GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
  EXPECT_EQ(GetWindowLong(GetDlgItem(dlg, IDC_HIDDEN_TIP), GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD);
  EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  EXPECT_TRUE(SendMessage(ok, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  // focus on another push button makes it the default one for the moment
  SendMessage(dlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dlg, IDCANCEL), TRUE);
  EXPECT_TRUE(SendMessage(GetDlgItem(dlg, IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  EXPECT_FALSE(SendMessage(ok, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  // tab order wraps; shift-tab goes back
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  EXPECT_EQ(GetDlgCtrlID(first), IDC_ACCOUNT);
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dlg, first, TRUE)), IDCANCEL);
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, IDC_SELL), FALSE)), IDC_BUY);
  BOOL ok2;
  SetDlgItemInt(dlg, IDC_PRICE, 4321, FALSE);
  EXPECT_EQ(GetDlgItemInt(dlg, IDC_PRICE, &ok2, FALSE), 4321u);
  EXPECT_TRUE(ok2);
  SetDlgItemText(dlg, IDC_ACCOUNT, "99999999999");
  EXPECT_EQ(GetDlgItemInt(dlg, IDC_ACCOUNT, &ok2, TRUE), 0u);
  EXPECT_FALSE(ok2);  // out of range is an error, not a wrapped number
  DestroyWindow(dlg);
}

TEST_F(DialogTest, MessageBoxes) {
  // answered by a handler
  SetMessageBoxHandler([](const std::string& t, const std::string& c, UINT type) {
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
  });
  ClearMessageBoxes();
  EXPECT_EQ(MessageBox(nullptr, "确认下单?", "提示", MB_YESNO | MB_ICONQUESTION), IDNO);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].caption, "提示");
  SetMessageBoxHandler(nullptr);
  // shown as a real dialog, its buttons clicked by a modal handler
  static std::string png;
  png = pngPath("message_box.png");
  struct Case {
    UINT type;
    UINT key;
    int want;
  } cases[] = {
      {MB_OKCANCEL, VK_RETURN, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, VK_RETURN, IDCANCEL},
      {MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
      {MB_OK, VK_ESCAPE, IDOK},
      {MB_YESNO, 'N', IDNO},
  };
  for (auto& c : cases) {
    static UINT key;
    key = c.key;
    SetModalHandler([](HWND box) {
      SaveWindowPNG(box, png.c_str());
      if (key == 'N') {
        KeyDown(VK_MENU);
        Pump();
        Key('N');
        KeyUp(VK_MENU);
        Pump();
      } else {
        Key(key);
      }
    });
    EXPECT_EQ(MessageBox(nullptr, "价格已变动,是否继续?", "行情", c.type | MB_ICONWARNING), c.want) << c.type;
  }
  // nobody to answer: the default button
  SetModalHandler(nullptr);
  EXPECT_EQ(MessageBox(nullptr, "x", "y", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

}  // namespace

namespace {

// Commands each dialog of a nested pair received.
std::vector<int> g_outerCommands, g_innerCommands;

INT_PTR CALLBACK outerProc(HWND, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_COMMAND) g_outerCommands.push_back(LOWORD(wp));
  return m == WM_INITDIALOG || m == WM_COMMAND;
}
INT_PTR CALLBACK innerProc(HWND, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_COMMAND) g_innerCommands.push_back(LOWORD(wp));
  return m == WM_INITDIALOG || m == WM_COMMAND;
}

constexpr WORD ButtonAtom = 0x80, EditAtom = 0x81;
constexpr WORD OuterOther = 300, InnerEdit = 301, InnerOk = 302;

// A child dialog inside a dialog, with an edit box (the focus) and its own
// OK and Cancel buttons, and a dialog inside that one.
struct NestedDialogs {
  HWND outer = nullptr, inner = nullptr, innermost = nullptr, edit = nullptr;
  explicit NestedDialogs(DWORD innerStyle) {
    platform::ui::DialogTemplateBuilder o;
    o.begin(WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 200, 120, "外层", 9, "宋体");
    o.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 90, 50, 14, IDOK, ButtonAtom, "确定");
    o.item(BS_PUSHBUTTON | WS_TABSTOP, 70, 90, 50, 14, IDCANCEL, ButtonAtom, "取消");
    o.item(BS_PUSHBUTTON | WS_TABSTOP, 130, 90, 50, 14, OuterOther, ButtonAtom, "其他");
    outer = CreateDialogIndirectParam(nullptr, (LPCDLGTEMPLATE)o.b.data(), nullptr, outerProc, 0);
    platform::ui::DialogTemplateBuilder i;
    i.begin(innerStyle | WS_CHILD | WS_VISIBLE | DS_SETFONT, 0, 0, 180, 80, "", 9, "宋体");
    i.item(ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 10, 10, 100, 14, InnerEdit, EditAtom, "");
    i.item(BS_PUSHBUTTON | WS_TABSTOP, 10, 40, 50, 14, InnerOk, ButtonAtom, "内层确定");
    i.item(BS_PUSHBUTTON | WS_TABSTOP, 70, 40, 50, 14, IDCANCEL, ButtonAtom, "内层取消");
    inner = CreateDialogIndirectParam(nullptr, (LPCDLGTEMPLATE)i.b.data(), outer, innerProc, 0);
    platform::ui::DialogTemplateBuilder d;
    d.begin(innerStyle | WS_CHILD | WS_VISIBLE | DS_SETFONT, 0, 60, 100, 20, "", 9, "宋体");
    d.item(ES_AUTOHSCROLL | WS_TABSTOP, 0, 0, 80, 14, InnerEdit, EditAtom, "");
    innermost = CreateDialogIndirectParam(nullptr, (LPCDLGTEMPLATE)d.b.data(), inner, innerProc, 0);
    edit = GetDlgItem(inner, InnerEdit);
    ShowWindow(outer, SW_SHOW);
    SetFocus(edit);
    g_outerCommands.clear();
    g_innerCommands.clear();
  }
  ~NestedDialogs() { DestroyWindow(outer); }
  // A key handed to `dialog`'s manager, as a frame hands keys first to the
  // dialog nearest the focus.
  BOOL Key(HWND dialog, HWND target, UINT vk) {
    MSG m{target, WM_KEYDOWN, vk, 0, 0, {0, 0}};
    return IsDialogMessage(dialog, &m);
  }
};

// Esc and Enter in a dialog nested as a child window are the outermost
// dialog's: its Cancel and its default button answer them, never the nested
// dialog's own buttons.
TEST_F(DialogTest, EscapeAndEnterInANestedDialogReachTheOuterDialog) {
  struct Case {
    const char* name;
    DWORD innerStyle;
    bool fromInnermost;
    UINT key;
    int outerGets;
  } cases[] = {
      {"control child, Esc", DS_CONTROL, false, VK_ESCAPE, IDCANCEL},
      {"plain child, Esc", 0, false, VK_ESCAPE, IDCANCEL},
      {"control child, Enter", DS_CONTROL, false, VK_RETURN, IDOK},
      {"plain child, Enter", 0, false, VK_RETURN, IDOK},
      {"two levels down, Esc", 0, true, VK_ESCAPE, IDCANCEL},
      {"two levels down, Enter", DS_CONTROL, true, VK_RETURN, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NestedDialogs n(c.innerStyle);
    ASSERT_TRUE(n.outer && n.inner && n.innermost && n.edit);
    HWND dialog = c.fromInnermost ? n.innermost : n.inner;
    HWND target = c.fromInnermost ? GetDlgItem(n.innermost, InnerEdit) : n.edit;
    EXPECT_TRUE(n.Key(dialog, target, c.key));
    EXPECT_EQ(g_outerCommands, std::vector<int>{c.outerGets});
    EXPECT_TRUE(g_innerCommands.empty());
  }
}

// The outer dialog's own choices hold: its default id, a disabled Cancel.
TEST_F(DialogTest, TheOuterDialogsDefaultAndDisabledCancelGovernNestedKeys) {
  NestedDialogs n(DS_CONTROL);
  SendMessage(n.outer, DM_SETDEFID, OuterOther, 0);
  EXPECT_TRUE(n.Key(n.inner, n.edit, VK_RETURN));
  EXPECT_EQ(g_outerCommands, std::vector<int>{OuterOther});
  g_outerCommands.clear();
  EnableWindow(GetDlgItem(n.outer, IDCANCEL), FALSE);
  EXPECT_TRUE(n.Key(n.inner, n.edit, VK_ESCAPE));
  EXPECT_TRUE(g_outerCommands.empty()) << "a disabled Cancel takes no Esc";
  EXPECT_TRUE(g_innerCommands.empty()) << "and the nested dialog's Cancel does not stand in";
}

}  // namespace

// A loop of the program's own nested in the layer's modal dialog, as a
// dialog page's button opens a name box that runs its own loop: while that
// loop waits, the modal handler is called for the window in front (the
// name box), as a user answers it; once it ended the dialog's own loop
// calls the handler again for the dialog.
namespace {
struct NestedBox {
  HWND box = nullptr;
  bool asked = false, ended = false, timedOut = false;
  int boxIdles = 0;
};
NestedBox g_nested;
constexpr WPARAM SaveAsButton = 4321;

// The name box: a window in front with a loop of its own, until the modal
// handler or the guard ends it.
void RunNameBox(HWND owner) {
  g_nested.box = CreateWindowEx(0, recorderClass(), "另存为", WS_POPUP | WS_VISIBLE, 40, 40, 120, 60, owner, nullptr,
                                nullptr, nullptr);
  SetActiveWindow(g_nested.box);
  const UINT_PTR guard = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_nested.timedOut = g_nested.ended = true;
  });
  MSG m;
  while (!g_nested.ended) {
    while (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && !g_nested.ended) WaitMessage();
    if (g_nested.ended || !GetMessage(&m, nullptr, 0, 0)) break;
    DispatchMessage(&m);
  }
  KillTimer(nullptr, guard);
  DestroyWindow(g_nested.box);
}

INT_PTR CALLBACK sheetPageProc(HWND dlg, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m != WM_COMMAND) return FALSE;
  if (LOWORD(wp) == SaveAsButton) RunNameBox(dlg);
  else if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(dlg, LOWORD(wp));
  return TRUE;
}
}  // namespace

TEST_F(DialogTest, AnOwnLoopNestedInAModalDialogIsDrivenByTheModalHandler) {
  g_nested = NestedBox{};
  static std::vector<std::string> fronts;
  fronts.clear();
  SetModalHandler([](HWND front) {
    fronts.push_back(front == g_nested.box && g_nested.box ? "box" : Text(front));
    if (front == g_nested.box && g_nested.box) {
      ++g_nested.boxIdles;
      g_nested.ended = true;  // the user answers the name box
    } else if (!g_nested.asked) {
      g_nested.asked = true;
      PostMessage(front, WM_COMMAND, SaveAsButton, 0);  // the click on 另存为
    } else if (g_nested.ended) {
      Key(VK_ESCAPE);
    }
  });
  EXPECT_EQ(IDCANCEL, DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ORDER), nullptr, sheetPageProc, 0));
  EXPECT_FALSE(g_nested.timedOut) << "the name box's loop was never driven";
  EXPECT_EQ(1, g_nested.boxIdles);
  ASSERT_GE(fronts.size(), 3u);
  EXPECT_EQ((std::vector<std::string>{"黄金下单", "box", "黄金下单"}),
            std::vector<std::string>(fronts.begin(), fronts.begin() + 3))
      << "the handler answers the window in front, the dialog again once the box is gone";
}
