// The in-place editor over a cell: how the opening key starts the text,
// how keys end the edit, what the grid stores and where the focus goes.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "quotation/grid/InPlaceEdit.h"
#include "quotation/grid/QVGridCtrl.h"
#include "support.h"

namespace {

// A grid whose cells are edited as derived tables do: an editor with id 8
// over the cell; later edit starts are recorded.
class EditGrid : public CQVGridCtrl {
 public:
  EditGrid() : CQVGridCtrl(6, 3, 1, 1) {}
  CWnd* editor = nullptr;
  std::vector<std::pair<CCellID, UINT>> continued;
  // Opens the editor as a table would, over the cell's rectangle and with its present text; key is
  // the key or mouse button that caused the edit and decides how the text starts.
  void Open(int row, int col, UINT key) {
    CRect rect;
    GetCellRect(row, col, &rect);
    editor = CreateInPlaceEditor(rect, 0, kCellEditorId, row, col, GetItemText(row, col), key);
  }
  // Records the request and opens nothing, so a test can see where editing would go on without a
  // second editor appearing.
  void OnEditCell(int row, int col, UINT key) override { continued.emplace_back(CCellID(row, col), key); }
};

class CellEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = new EditGrid;
    ASSERT_NE(0u, grid->Create(CRect(0, 0, 300, 200), &host, 0));
    grid->SetItemText(2, 1, "12");
    grid->SetFocusCell(2, 1);
    // Setting up the cell must not count as an edit, so the flag is cleared last and Modified then
    // speaks for the editor.
    grid->ClearStyleBits(GridStyle::Modified);
  }
  CString EditorText() {
    CString text;
    grid->editor->GetWindowText(text);
    return text;
  }
  // Equal start and end mean a bare caret at that position, with nothing selected.
  std::pair<int, int> Selection() {
    DWORD start = 0, end = 0;
    grid->editor->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
  }
  // The key press may already have ended the edit and destroyed the window, so the release is sent
  // only while there is one.
  void Key(UINT key) {
    grid->editor->SendMessage(WM_KEYDOWN, key, 1);
    if (grid->editor->GetSafeHwnd()) grid->editor->SendMessage(WM_KEYUP, key, 1);
  }
  // WM_KEYDOWN sent straight to the window brings no WM_CHAR with it, so typed characters need
  // this call and control keys need Key.
  void Char(UINT ch) { grid->editor->SendMessage(WM_CHAR, ch, 1); }
  // The editor closes itself after its end.
  bool EditorClosed() {
    // The handle is taken before pumping, because the pump may destroy the editor; after that the
    // handle alone is asked.
    HWND hwnd = grid->editor->GetSafeHwnd();
    platform::test::Pump();
    return !hwnd || !::IsWindow(hwnd);
  }
  bool Modified() { return (grid->GetGridStyle() & GridStyle::Modified) != 0; }

  TestLook look;
  HostWindow host;
  EditGrid* grid = nullptr;
};

TEST_F(CellEdit, TheOpeningKeyStartsTheText) {
  // The cell holds "12" each time. Backspace leaves "1" with the caret at 1, while {0, 2} means
  // both characters are selected, so typing would replace them.
  struct Case {
    const char* name;
    UINT key;
    const char* text;
    std::pair<int, int> selection;
  } cases[] = {
      {"a digit replaces the text", '5', "5", {1, 1}},
      {"Backspace deletes the last character", VK_BACK, "1", {1, 1}},
      {"a click puts the caret at the end", VK_LBUTTON, "12", {2, 2}},
      {"Enter puts the caret at the end", VK_RETURN, "12", {2, 2}},
      {"an arrow selects the whole text", VK_DOWN, "12", {0, 2}},
  };
  // Escape ends each case without storing, so the next one opens on "12" again.
  for (const Case& c : cases) {
    grid->Open(2, 1, c.key);
    ASSERT_NE(nullptr, grid->editor->GetSafeHwnd()) << c.name;
    EXPECT_STREQ(c.text, EditorText()) << c.name;
    EXPECT_EQ(c.selection, Selection()) << c.name;
    Key(VK_ESCAPE);
    EXPECT_TRUE(EditorClosed()) << c.name;
    EXPECT_STREQ("12", grid->GetItemText(2, 1)) << c.name << ": Escape keeps the text";
    EXPECT_FALSE(Modified()) << c.name;
  }
}

// '7' replaces "12" and '5' follows it, giving "75". Down then stores the text, moves the focus
// from row 2 to 3 and asks for an edit there, passing VK_DOWN on as the opening key.
TEST_F(CellEdit, DownStoresTheTextAndEditingGoesOnInTheNextRow) {
  grid->Open(2, 1, '7');
  Char('5');
  Key(VK_DOWN);
  EXPECT_TRUE(EditorClosed());
  EXPECT_STREQ("75", grid->GetItemText(2, 1));
  EXPECT_TRUE(Modified());
  EXPECT_EQ(3, grid->GetFocusCell().row);
  ASSERT_EQ(1u, grid->continued.size());
  EXPECT_EQ(CCellID(3, 1), grid->continued[0].first);
  EXPECT_EQ(static_cast<UINT>(VK_DOWN), grid->continued[0].second);
}

// The click leaves the caret behind "12"; Left puts it between the digits, so '9' makes "192".
// Opened by a key such as a digit, the editor would treat an arrow as the end of the edit.
TEST_F(CellEdit, OpenedByAClickArrowsMoveTheCaretAndEnterEnds) {
  grid->Open(2, 1, VK_LBUTTON);
  Key(VK_LEFT);
  ASSERT_FALSE(EditorClosed()) << "an arrow moves the caret";
  Char('9');
  EXPECT_STREQ("192", EditorText());
  Key(VK_RETURN);
  EXPECT_TRUE(EditorClosed());
  EXPECT_STREQ("192", grid->GetItemText(2, 1));
  EXPECT_EQ(2, grid->GetFocusCell().row) << "Enter does not move the focus";
  EXPECT_TRUE(grid->continued.empty());
}

// The grid opens no editor by itself: a character typed on it goes to OnEditCell with the focus
// cell and the character as key.
TEST_F(CellEdit, TypingOnTheGridAsksToEditTheFocusCell) {
  grid->SendMessage(WM_CHAR, '5', 1);
  ASSERT_EQ(1u, grid->continued.size());
  EXPECT_EQ(CCellID(2, 1), grid->continued[0].first);
  EXPECT_EQ(static_cast<UINT>('5'), grid->continued[0].second);
  grid->ClearStyleBits(0x800);  // the grid leaves Tab to its dialog
  EXPECT_EQ(static_cast<LRESULT>(DLGC_WANTARROWS | DLGC_WANTCHARS), grid->SendMessage(WM_GETDLGCODE));
  grid->SetStyleBits(0x800, 0);
  EXPECT_EQ(static_cast<LRESULT>(DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB), grid->SendMessage(WM_GETDLGCODE));
  grid->SendMessage(WM_CHAR, VK_TAB, 1);
  // The count is still 1 from the '5' above.
  EXPECT_EQ(1u, grid->continued.size()) << "a Tab the grid takes starts no edit";
}

// Enter opens with the caret at the end, so the 80 characters are appended to "12" and 82 are
// stored.
TEST_F(CellEdit, LongTextsWidenTheEditorToTheGridsEdge) {
  grid->Open(2, 1, VK_RETURN);
  CRect before;
  grid->editor->GetWindowRect(&before);
  for (int i = 0; i < 80; ++i) Char('8');
  CRect after;
  grid->editor->GetWindowRect(&after);
  // Only after is turned into client coordinates, to compare its right edge with the grid's;
  // before serves for its width alone, which does not depend on the origin.
  grid->ScreenToClient(&after);
  CRect client;
  grid->GetClientRect(&client);
  EXPECT_GT(after.Width(), before.Width());
  EXPECT_EQ(client.right, after.right) << "never past the grid's client area";
  // Losing the focus ends the edit like Enter.
  host.SetFocus();
  EXPECT_TRUE(EditorClosed());
  EXPECT_EQ(80 + 2, grid->GetItemText(2, 1).GetLength());
}

}  // namespace
