// The index strip settings: the safe archive file under its header, and
// the dialog's lists of the strip's groups, its focus rule and what OK
// stores.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/foundation/tests/test_market.h"
#include "quotation/reports/IndexStrip.h"
#include "quotation/settings/IndexStripDialog.h"

namespace index_strip_dialog_tests {

namespace t = platform::test;

CodeInfo Code(uint16_t type, const char* text) {
  CodeInfo code{};
  code.type = static_cast<short>(type);
  memcpy(code.code, text, strlen(text));
  return code;
}

std::string Bytes(std::initializer_list<uint32_t> words) {
  std::string bytes;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(w >> (8 * i) & 0xFF);
  return bytes;
}

}  // namespace index_strip_dialog_tests

using namespace index_strip_dialog_tests;

// A store writes the header and the object and replaces the file only when
// the object was written whole; a load reads the header (any version) and
// the object, and deletes a file that does not read whole.
TEST(SafeArchiveFiles, AFailedStoreKeepsTheFileAndAFailedLoadDeletesIt) {
  TempProgramFolder folder;
  const CString path = folder.Windows("UserDefineIndex.dat");
  ASSERT_EQ(1, indexstrip::SafeArchiveFile([](CArchive&) {}, path, indexstrip::StoreMode));
  EXPECT_EQ(Bytes({0, 1, 0, 0}), ReadFileBytes(folder.Native("UserDefineIndex.dat")));

  ASSERT_EQ(1, indexstrip::SafeArchiveFile([](CArchive& a) { a << uint16_t(0x1000) << int32_t(0); }, path,
                                           indexstrip::StoreMode));
  const std::string stored = ReadFileBytes(folder.Native("UserDefineIndex.dat"));
  EXPECT_EQ(22u, stored.size());
  EXPECT_EQ(0, indexstrip::SafeArchiveFile(
                   [](CArchive& a) {
                     a << int32_t(7);
                     AfxThrowArchiveException(0);
                   },
                   path, indexstrip::StoreMode));
  EXPECT_EQ(stored, ReadFileBytes(folder.Native("UserDefineIndex.dat"))) << "the target is untouched";

  uint16_t market = 0;
  int32_t count = -1;
  WriteFileBytes(folder.Native("UserDefineIndex.dat"),
                 Bytes({0, 7, 0, 0}) + std::string("\x00\x40\x02\x00\x00\x00", 6));
  ASSERT_EQ(1, indexstrip::SafeArchiveFile([&](CArchive& a) { a >> market >> count; }, path, indexstrip::LoadMode))
      << "any version loads";
  EXPECT_EQ(0x4000, market);
  EXPECT_EQ(2, count);
  WriteFileBytes(folder.Native("UserDefineIndex.dat"), Bytes({0, 1, 0}) + std::string("\x00", 1));
  EXPECT_EQ(0, indexstrip::SafeArchiveFile([&](CArchive& a) { a >> market >> count; }, path, indexstrip::LoadMode));
  EXPECT_FALSE(FileExists(folder.Native("UserDefineIndex.dat"))) << "a file cut short is deleted";
  EXPECT_EQ(0, indexstrip::SafeArchiveFile([&](CArchive& a) { a >> market; }, path, indexstrip::LoadMode)) << "no file";
}

// The lists show the strip's groups; "添加" and "删除" act on the list that
// last had the focus (none once the interval edit took it); OK writes the
// lists back into the groups and stores the file.
TEST(IndexStripDialog, ListsTheStripsGroupsAndStoresTheEditedListsOnOK) {
  TempProgramFolder folder;
  IndexStripSet strips;
  strips.SetFile(folder.Windows("UserDefineIndex.dat"));
  IndexStripGroup* stocks = strips.GetGroup(0x1000);
  stocks->stocks[0].codeInfo = Code(0x1100, "000001");
  stocks->stocks[1].codeInfo = Code(0x1200, "399001");
  CDlgIndexUserDef dialog(nullptr, &strips);
  std::vector<int> rows;
  int focusAfterEdit = 0;
  t::SetModalHandler([&](HWND modal) {
    for (int id : indexstrip::Lists) rows.push_back(int(::SendDlgItemMessage(modal, id, LB_GETCOUNT, 0, 0)));
    auto focus = [&](int id, int code) { ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(id, code), 0); };
    focus(indexstrip::Lists[1], LBN_SETFOCUS);
    dialog.AddToFocusedList(Code(0x4100, "CU2601"));
    dialog.AddToFocusedList(Code(0x4100, "CU2601"));  // held already
    focus(indexstrip::Lists[0], LBN_SETFOCUS);
    ::SendDlgItemMessage(modal, indexstrip::Lists[0], LB_SETCURSEL, 0, 0);
    focus(indexstrip::IntervalEdit, EN_SETFOCUS);
    focusAfterEdit = dialog.FocusedList();
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(indexstrip::DeleteButton, BN_CLICKED), 0);  // no list has the focus
    focus(indexstrip::Lists[0], LBN_SETFOCUS);
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(indexstrip::DeleteButton, BN_CLICKED), 0);
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog));
  t::SetModalHandler(nullptr);
  EXPECT_EQ((std::vector<int>{2, 0, 0, 0}), rows);
  EXPECT_EQ(-1, focusAfterEdit);
  ASSERT_EQ(1u, dialog.ListCodes(0).size());
  EXPECT_EQ(0, memcmp(&dialog.ListCodes(0)[0],
                      "\x00\x12"
                      "399001",
                      8));
  EXPECT_EQ(1u, dialog.ListCodes(1).size());

  IndexStripSet again;
  again.SetFile(folder.Windows("UserDefineIndex.dat"));
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(std::string("399001"), std::string(again.GetGroup(0x1000)->stocks[0].GetCode()));
  EXPECT_EQ(0, again.GetGroup(0x1000)->stocks[1].codeInfo.type) << "the deleted row's slot is empty";
  EXPECT_EQ(std::string("CU2601"), std::string(again.GetGroup(0x4000)->stocks[0].GetCode()));
}

// A group stored with one instrument in each of its slots (as the strip
// once kept a placeholder) lists that instrument once; a row shows the
// code and the name, whole within its list.
TEST(IndexStripDialog, AnInstrumentHeldInSeveralSlotsIsListedOnceAndWhole) {
  TempProgramFolder folder;
  quotetests::TestMarket indexes{0x1100, {"1A0001"}};
  CodeInfo shanghai = Code(0x1100, "1A0001");
  StockUserInfo* index = GetStockByCodeInfo(&shanghai, 0);
  ASSERT_NE(nullptr, index);
  SetFixedText(index->name, sizeof index->name, "上证指数");
  IndexStripSet strips;
  strips.SetFile(folder.Windows("UserDefineIndex.dat"));
  IndexStripGroup* stocks = strips.GetGroup(0x1000);
  for (StockUserInfo& slot : stocks->stocks) slot.codeInfo = shanghai;
  strips.GetGroup(0x4000)->stocks[2].codeInfo = Code(0x4100, "CU2601");
  CDlgIndexUserDef dialog(nullptr, &strips);
  std::vector<int> rows;
  std::vector<std::string> texts;
  int textWidth = 0, listWidth = 0;
  t::SetModalHandler([&](HWND modal) {
    for (int id : indexstrip::Lists) rows.push_back(int(::SendDlgItemMessage(modal, id, LB_GETCOUNT, 0, 0)));
    for (int list : {0, 1}) {
      char text[64] = {};
      ::SendDlgItemMessage(modal, indexstrip::Lists[list], LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
      texts.push_back(text);
    }
    HWND list = ::GetDlgItem(modal, indexstrip::Lists[0]);
    RECT client{};
    ::GetClientRect(list, &client);
    listWidth = client.right;
    HDC dc = ::GetDC(list);
    HGDIOBJ font = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessage(list, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32(dc, texts[0].c_str(), static_cast<int>(texts[0].size()), &size);
    ::SelectObject(dc, font);
    ::ReleaseDC(list, dc);
    textWidth = size.cx;
    ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, quotetests::RunModalInHandler(dialog));
  t::SetModalHandler(nullptr);
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0}), rows);
  EXPECT_EQ((std::vector<std::string>{"1A0001 上证指数", "CU2601"}), texts);
  EXPECT_GT(textWidth, 0);
  EXPECT_LE(textWidth, listWidth) << "the row is clipped";
  EXPECT_EQ(1u, dialog.ListCodes(0).size());
}
