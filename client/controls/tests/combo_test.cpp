// Combo boxes: the drop button and its triangle in the scheme colours, the
// width of the dropped list, and the auto-complete combo typing GBK and
// Latin text through the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "client/controls/BaseComboBox.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "support.h"

namespace {
constexpr COLORREF kButton = RGB(0, 90, 180);
constexpr COLORREF kArrow = RGB(250, 250, 0);

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Instruments by code: a candidate contains the typed text, in any case.
class CodeCombo : public CAutoComplete {
 public:
  std::vector<std::string> codes{"Au99.99", "Au(T+D)", "Ag(T+D)", "黄金延期", "黄金9999", "白银延期"};
  int reloads = 0;
  int selectionChanges = 0;
  void CollectCandidates(std::vector<ComboCandidate>& out, const std::string& typed) override {
    for (size_t i = 0; i < codes.size(); ++i)
      if (Lower(codes[i]).find(Lower(typed)) != std::string::npos) out.emplace_back(codes[i], int(i));
  }
  void ReloadItems(bool) override {
    ++reloads;
    ResetContent();
    for (size_t i = 0; i < codes.size(); ++i) InsertItemData(int(i), codes[i].c_str(), int(i));
  }

 protected:
  BOOL OnSelChange() {
    ++selectionChanges;
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CodeCombo, CAutoComplete)
ON_CONTROL_REFLECT_EX(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

DWORD EditSelection(HWND combo) { return DWORD(::SendMessage(combo, CB_GETEDITSEL, 0, 0)); }
}  // namespace

TEST(ComboArrow, TriangleSizeFromTheButtonWidth) {
  struct Case {
    int width, cx, cy;
  } cases[] = {{10, 5, 3}, {20, 9, 5}, {17, 7, 4}, {0, 1, 1}};
  for (const Case& c : cases) {
    const SIZE s = ComboArrowSize(c.width);
    EXPECT_EQ(s.cx, c.cx) << c.width;
    EXPECT_EQ(s.cy, c.cy) << c.width;
  }
}

TEST(BaseComboBox, DropButtonInSchemeColoursRecolouredLive) {
  SchemeColors scheme(
      {{"BtnStartBk", kButton}, {"BtnText", kArrow}, {"clrbk", RGB(1, 1, 1)}, {"clrEditBorder", RGB(2, 2, 2)}});
  ParentWindow parent;
  CBaseComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 170, 200), &parent, 31));
  COMBOBOXINFO info{sizeof(COMBOBOXINFO)};
  ASSERT_TRUE(::GetComboBoxInfo(combo.m_hWnd, &info));
  const RECT& b = info.rcButton;
  const SIZE arrow = ComboArrowSize(b.right - b.left);
  const int x = (b.right - b.left - arrow.cx) / 2 + b.left, y = (b.bottom - b.top - arrow.cy) / 2 + b.top;
  // The combo has no non-client edge: window and client coordinates agree.
  EXPECT_EQ(PixelAt(combo.m_hWnd, b.left, b.top), kButton);
  EXPECT_EQ(PixelAt(combo.m_hWnd, x + arrow.cx / 2, y + 1), kArrow);  // inside the triangle
  EXPECT_EQ(PixelAt(combo.m_hWnd, x - 1, y + arrow.cy - 1), kButton);
  EXPECT_EQ(PixelAt(combo.m_hWnd, 0, 0), RGB(1, 1, 1));
  EXPECT_EQ(PixelAt(combo.m_hWnd, 1, 1), RGB(2, 2, 2));

  scheme.Set("BtnStartBk", RGB(200, 0, 0));
  CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0);
  EXPECT_EQ(PixelAt(combo.m_hWnd, b.left, b.top), RGB(200, 0, 0));
  combo.DestroyWindow();
}

TEST(BaseComboBox, DroppedListAtLeastAsWideAsTheCombo) {
  ParentWindow parent;
  CBaseComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 130, 200), &parent, 32));
  combo.AdjustDroppedWidth();
  EXPECT_EQ(combo.SendMessage(CB_GETDROPPEDWIDTH), 120);
  combo.AddString("黄金延期交收合约（上海黄金交易所）");
  combo.AdjustDroppedWidth();
  const int wide = int(combo.SendMessage(CB_GETDROPPEDWIDTH));
  EXPECT_GT(wide, 120);
  combo.ResetContent();
  combo.AddString("Au");
  combo.AdjustDroppedWidth();  // needs less than the current width
  EXPECT_EQ(combo.SendMessage(CB_GETDROPPEDWIDTH), 120);
  // Dropping the list by the keyboard widens it too.
  combo.AddString("黄金延期交收合约（上海黄金交易所）");
  combo.SetFocus();
  platform::test::Key(VK_F4);
  EXPECT_EQ(combo.SendMessage(CB_GETDROPPEDWIDTH), wide);
  combo.ShowDropDown(FALSE);
  EXPECT_EQ(combo.InsertItemData(0, "x", 42), 0);
  combo.SetCurSel(0);
  EXPECT_EQ(combo.GetCurItemData(), 42);
  combo.SetCurSel(-1);
  EXPECT_EQ(combo.GetCurItemData(), 0);
  EXPECT_EQ(combo.InsertCodeItem(0, 1), 0);
  CString text;
  combo.GetLBText(0, text);
  EXPECT_STREQ(text.GetString(), ">=");
  combo.DestroyWindow();
}

TEST(AutoComplete, CompletesGbkAndLatinTextTyped) {
  ParentWindow parent;
  CodeCombo combo;
  ASSERT_TRUE(
      combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(10, 10, 170, 200), &parent, 33));
  combo.ReloadItems(false);
  combo.SetFocus();
  PumpTranslated(parent.m_hWnd);

  // The lower-case beginning of a code stored in upper case selects it and
  // leaves the untyped rest selected.
  KeyTranslated(parent.m_hWnd, 'A');  // arms the completion; the letter arrives as typed text below
  combo.SetWindowText("");
  TypeTranslated(parent.m_hWnd, "a");
  TypeTranslated(parent.m_hWnd, "u");
  EXPECT_TRUE(combo.IsListRebuilt());
  EXPECT_EQ(combo.GetCount(), 2);
  EXPECT_EQ(combo.GetCurSel(), 0);
  EXPECT_EQ(TextOf(combo.m_hWnd), "Au99.99");
  EXPECT_EQ(LOWORD(EditSelection(combo.m_hWnd)), 2);
  EXPECT_EQ(HIWORD(EditSelection(combo.m_hWnd)), 7);

  // GBK text: the double-byte characters complete whole.
  combo.SetWindowText("");
  TypeTranslated(parent.m_hWnd, "黄");
  EXPECT_EQ(combo.GetCount(), 2);
  EXPECT_EQ(TextOf(combo.m_hWnd), "黄金延期");
  EXPECT_EQ(LOWORD(EditSelection(combo.m_hWnd)), 2);

  // Text found only inside candidates stays as typed, nothing selected.
  combo.SetWindowText("");
  TypeTranslated(parent.m_hWnd, "延期");
  EXPECT_EQ(combo.GetCount(), 2);
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(TextOf(combo.m_hWnd), "延期");
}

TEST(AutoComplete, DeletingNeverCompletesEnterSelectsExactMatchesClickRestores) {
  ParentWindow parent;
  CodeCombo combo;
  ASSERT_TRUE(
      combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(10, 10, 170, 200), &parent, 34));
  combo.ReloadItems(false);
  combo.SetFocus();
  KeyTranslated(parent.m_hWnd, VK_END);
  TypeTranslated(parent.m_hWnd, "ag");
  EXPECT_EQ(combo.GetCount(), 1);
  KeyTranslated(parent.m_hWnd, VK_END);
  KeyTranslated(parent.m_hWnd, VK_BACK);
  EXPECT_EQ(combo.GetCount(), 1);  // no rebuild on Backspace
  EXPECT_EQ(TextOf(combo.m_hWnd), "Ag(T+D");

  // Enter selects only a whole, case-sensitive match. (Delete disarms the
  // completion, so that setting the text does not rebuild the list.)
  combo.ShowDropDown(FALSE);
  combo.ReloadItems(false);
  KeyTranslated(parent.m_hWnd, VK_DELETE);
  combo.SetWindowText("au(t+d)");
  int before = combo.selectionChanges;
  KeyTranslated(parent.m_hWnd, VK_RETURN);
  EXPECT_EQ(combo.selectionChanges, before);
  EXPECT_EQ(combo.GetCurSel(), -1);
  KeyTranslated(parent.m_hWnd, VK_DELETE);
  combo.SetWindowText("Au(T+D)");
  before = combo.selectionChanges;
  KeyTranslated(parent.m_hWnd, VK_RETURN);
  EXPECT_EQ(combo.selectionChanges, before + 1);
  EXPECT_EQ(combo.GetCurSel(), 1);

  // A click after a completion restores the full list.
  combo.SetWindowText("");
  KeyTranslated(parent.m_hWnd, 'X');
  TypeTranslated(parent.m_hWnd, "白");
  ASSERT_TRUE(combo.IsListRebuilt());
  combo.ShowDropDown(FALSE);
  const int reloads = combo.reloads;
  COMBOBOXINFO info{sizeof(COMBOBOXINFO)};
  ::GetComboBoxInfo(combo.m_hWnd, &info);
  platform::test::Click(combo.m_hWnd, info.rcButton.left + 2, info.rcButton.top + 2);
  EXPECT_EQ(combo.reloads, reloads + 1);
  EXPECT_FALSE(combo.IsListRebuilt());
  EXPECT_EQ(combo.GetCount(), 6);
  combo.ShowDropDown(FALSE);
  combo.DestroyWindow();
}
