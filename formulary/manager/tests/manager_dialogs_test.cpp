// The test-stock list, the choice of a combined condition and its name, run
// modally as the analysis tools run them, against a host that answers the
// stock lookups and takes keys for its keyboard wizard.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/ManagerDialogs.h"
#include "formulary/manager/ManagerLists.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {
namespace pt = platform::test;
using namespace formulary_test;

// The host: stocks by their code record, and the keys offered to its wizard.
class StockHost : public CWnd {
 public:
  StockHost() { CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  ~StockHost() override { DestroyWindow(); }
  std::map<std::string, StockUserInfo*> stocks;  // by the 8 bytes of the key
  struct Offer {
    UINT message;
    WPARAM key;
    HWND window;
  };
  std::vector<Offer> offers;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::CompileData) && wParam == kCompileDataStockOfCode) {
      // lParam points to a code record. Its raw bytes serve as the key, with an explicit length
      // because they may contain zeros. A code that is not in the map is answered with 0, meaning
      // unknown.
      auto found = stocks.find(std::string(reinterpret_cast<const char*>(lParam), sizeof(CodeInfo)));
      return found == stocks.end() ? 0 : reinterpret_cast<LRESULT>(found->second);
    }
    if (message == RegisteredMessage(MessageId::CompileData) && wParam == kCompileDataKeyboardWizard) {
      const auto* offer = reinterpret_cast<const KeyboardWizardOffer*>(lParam);
      // The values are copied out of the offer, because its pointers lead to the sender's
      // structures, which need not outlive this call.
      offers.push_back({offer->message->message, offer->message->wParam, offer->window});
      // Like the program's wizard: a letter or a digit only.
      return isalnum((int)offer->message->wParam) ? 1 : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Exactly six characters of the code are copied, without a terminator, so the caller must pass a
// code of at least six. The name goes through SetFixedText, which is given the size of the field.
StockUserInfo MakeStock(short type, const char* code, const char* name) {
  StockUserInfo stock;
  stock.codeInfo.type = type;
  memcpy(stock.codeInfo.code, code, 6);
  SetFixedText(stock.name, sizeof stock.name, name);
  return stock;
}

// This must yield the same bytes that the host's window procedure cuts from lParam, otherwise a
// registered stock is not found.
std::string KeyOf(const StockUserInfo& stock) {
  return std::string(reinterpret_cast<const char*>(&stock.codeInfo), sizeof(CodeInfo));
}

// Runs the steps at the modal loop's idle times, one each; a step that
// leaves the dialog open posts WM_NULL so that the next one comes.
void Steps(std::vector<std::function<void(HWND)>> steps) {
  // The counter is shared because the handler is kept and called after this function has returned.
  // A local variable captured by reference would be gone by then.
  auto next = std::make_shared<size_t>(0);
  pt::SetModalHandler([steps, next](HWND modal) {
    if (!modal || *next >= steps.size()) return;
    // The counter advances before the step runs. If a step lets the handler be entered again, the
    // next step is taken and not the same one twice.
    steps[(*next)++](modal);
    if (IsWindow(modal)) PostMessage(modal, WM_NULL, 0, 0);
  });
}

class ManagerDialogs : public OwnLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("dialogs"));
    RecordBoxes();
    // The dialogs find their host through the library, so this window must be set before a dialog
    // looks up a stock or offers a key.
    Library().hostWindow = host.GetSafeHwnd();
  }
  void TearDown() override {
    // The host is taken out of the library first, so the base class's clean-up no longer reaches a
    // window that is about to be destroyed with the fixture.
    Library().hostWindow = nullptr;
    OwnLibraryTest::TearDown();
  }
  // This imitates a stock dropped on the dialog: the code record is laid over the drag data's
  // values and sent synchronously, so the local variable lives long enough. The dialog answers -1
  // for a stock the host does not know and 0 otherwise, even when it refuses a repeat.
  LRESULT Drop(HWND dialog, const StockUserInfo& stock) {
    CompileDragData drag;
    memcpy(drag.m_nValues, &stock.codeInfo, sizeof(CodeInfo));
    return SendMessage(dialog, RegisteredMessage(MessageId::CompileDragData), 0, reinterpret_cast<LPARAM>(&drag));
  }
  // Selection, focus and selection mark are all set to the same row, so the row counts as chosen
  // whichever of them the dialog asks for.
  static void Mark(HWND list, int row) {
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetSelectionMark(list, row);
  }
  StockHost host;
};

TEST_F(ManagerDialogs, TheStockListKeepsItsFixedStockAndRefusesRepeats) {
  StockUserInfo fixed = MakeStock(0x1101, "600000", "浦发银行");
  StockUserInfo first = MakeStock(0x1101, "600001", "邯郸钢铁");
  StockUserInfo second = MakeStock(0x1201, "000002", "万科A");
  StockUserInfo added = MakeStock(0x1201, "000003", "新股");
  StockUserInfo twin = MakeStock(0x1201, "600000", "同码");  // the fixed code in another market
  StockUserInfo unknown = MakeStock(0x1201, "999999", "");
  // Only these two can be looked up. The stock named unknown is left out on purpose, so that the
  // host answers 0 for it.
  for (StockUserInfo* stock : {&added, &twin}) host.stocks[KeyOf(*stock)] = stock;

  CDlgStockList dialog;
  dialog.SetStocks(&fixed, {&first, &second});
  std::vector<std::string> rows;
  LRESULT refused = 0, unknownResult = 0;
  HWND window = nullptr;
  Steps({
      [&](HWND h) {
        window = h;
        EXPECT_EQ("测试股票", WindowText(h));
        HWND list = pt::FindControl(h, IDC_STOCK_LIST);
        // The twin shares the code 600000 with the fixed stock but has another type, so repeats
        // are judged by the code alone. The drop still answers 0, and the refusal shows in the row
        // count and in the message box.
        EXPECT_EQ(0, Drop(h, twin));
        refused = (LRESULT)ListLines(list).size();
        unknownResult = Drop(h, unknown);
        EXPECT_EQ(0, Drop(h, added));
        // Row 0 is the fixed stock, which stands in front of the others and cannot be deleted.
        Mark(list, 0);
        // 删除's press and double click delete nothing (nor does 取消's
        // press close), its click deletes
        const std::vector<std::string> before = ListLines(list);
        // The refused repeat has already produced one box, so the comparison is with this count
        // and not with zero.
        const size_t told = boxes.size();
        for (UINT id : {IDC_STOCK_DELETE, IDC_STOCK_CANCEL})
          for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
            SendMessage(h, WM_COMMAND, MAKEWPARAM(id, notice), (LPARAM)pt::FindControl(h, id));
        EXPECT_EQ(before, ListLines(list));
        EXPECT_TRUE(IsWindowVisible(h));
        EXPECT_EQ(told, boxes.size()) << "the fixed stock's refusal comes once, on the click";
        SendMessage(h, WM_COMMAND, IDC_STOCK_DELETE, 0);
        // Row 1 is the first ordinary stock. Deleting it from the four rows leaves the fixed
        // stock, 万科A and 新股.
        Mark(list, 1);
        SendMessage(h, WM_COMMAND, IDC_STOCK_DELETE, 0);
        rows = ListLines(list);
        // Typed keys go to the focused window, so the list needs the focus before the character is
        // sent.
        SetFocus(list);
        pt::Type("6");
      },
      [&](HWND h) {
        pt::Key(VK_ESCAPE);  // like 加入
      },
      [&](HWND h) { PostMessage(h, WM_COMMAND, IDOK, 0); },
  });
  EXPECT_EQ(IDOK, dialog.DoModal());
  // The handler refers to local variables of this test through the steps, so it is removed as soon
  // as the dialog has closed.
  pt::SetModalHandler({});
  EXPECT_EQ(3, refused) << "a repeated code is not added";
  EXPECT_EQ(-1, unknownResult) << "a stock the host does not know";
  EXPECT_EQ((std::vector<std::string>{"重复加入", "固定股票，不能删除!"}), boxes);
  EXPECT_EQ((std::vector<std::string>{"浦发银行", "万科A", "新股"}), rows);
  std::vector<StockUserInfo*> stocks;
  // The result consists of pointers and not copies. For the dropped stock it is the pointer the
  // host returned from its map, which is why the caller's stocks must outlive the dialog.
  dialog.GetStocks(stocks);
  EXPECT_EQ((std::vector<StockUserInfo*>{&second, &added}), stocks) << "without the fixed stock";

  // The typed character went to the host's wizard, and Esc offered an
  // empty one; both name the dialog as the wizard's target.
  ASSERT_GE(host.offers.size(), 2u);
  // The host is offered other messages besides the character, so the list is searched for it
  // instead of being checked at a fixed position.
  bool typed = false;
  for (const auto& offer : host.offers) typed = typed || (offer.message == WM_CHAR && offer.key == '6');
  EXPECT_TRUE(typed);
  EXPECT_EQ((UINT)WM_CHAR, host.offers.back().message);
  EXPECT_EQ(0u, host.offers.back().key);
  for (const auto& offer : host.offers) EXPECT_EQ(window, offer.window);

  // Without a fixed stock, row 0 is the first stock; 取消 closes with Cancel.
  CDlgStockList plain;
  plain.SetStocks(nullptr, {&first, &second});
  Steps({
      [&](HWND h) {
        Mark(pt::FindControl(h, IDC_STOCK_LIST), 0);
        SendMessage(h, WM_COMMAND, IDC_STOCK_DELETE, 0);
      },
      [&](HWND h) { SendMessage(h, WM_COMMAND, IDC_STOCK_CANCEL, 0); },
  });
  EXPECT_EQ(IDCANCEL, plain.DoModal());
  pt::SetModalHandler({});
  plain.GetStocks(stocks);
  // The deletion took effect in the dialog's list at once, and 取消 does not bring the stock back. A
  // caller has to look at the result of DoModal before using this list.
  EXPECT_EQ((std::vector<StockUserInfo*>{&second}), stocks);
}

// The records are separate allocations, so that each condition has an address of its own that
// identifies it. The object owns them, and names and records have to stay equally long and in the
// same order.
struct Conditions : ICombinedConditions {
  std::vector<std::string> names{"放量", "缩量", "突破"};
  std::vector<int*> records{new int(0), new int(1), new int(2)};
  std::vector<std::string> log;
  ~Conditions() override {
    // A deleted condition has already been erased from the vector, so this loop frees only the
    // remaining records and none of them twice.
    for (int* record : records) delete record;
  }
  int ConditionCount() const override { return (int)names.size(); }
  CString ConditionName(int index) const override { return names[(size_t)index].c_str(); }
  void* ConditionAt(int index) const override { return records[(size_t)index]; }
  void DeleteCondition(int index) override {
    // The log entry is written first, because the name is gone once the entry has been erased.
    log.push_back("delete " + names[(size_t)index]);
    delete records[(size_t)index];
    names.erase(names.begin() + index);
    records.erase(records.begin() + index);
  }
  void ApplyCondition(int index) override { log.push_back("apply " + names[(size_t)index]); }
};

TEST_F(ManagerDialogs, CombinedConditionsAreChosenDeletedAndNamed) {
  Conditions conditions;
  CSelUnionDlg choose(&conditions, nullptr);
  std::vector<std::string> listed;
  Steps({
      [&](HWND h) {
        EXPECT_EQ("请选择组合条件", WindowText(h));
        HWND list = pt::FindControl(h, IDC_UNION_LIST);
        EXPECT_EQ(0, (int)SendMessage(list, LB_GETCURSEL, 0, 0)) << "the first is selected";
        SendMessage(list, LB_SETCURSEL, 1, 0);
        // 删除's press and double click delete nothing, its click deletes
        HWND remove = pt::FindControl(h, IDC_UNION_DELETE);
        for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
          SendMessage(h, WM_COMMAND, MAKEWPARAM(IDC_UNION_DELETE, notice), (LPARAM)remove);
        EXPECT_EQ(3, (int)SendMessage(list, LB_GETCOUNT, 0, 0));
        SendMessage(h, WM_COMMAND, MAKEWPARAM(IDC_UNION_DELETE, BN_CLICKED), (LPARAM)remove);
        int count = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
          char text[32] = {};
          SendMessage(list, LB_GETTEXT, i, (LPARAM)text);
          listed.push_back(text);
        }
        // Nothing selected: OK does nothing.
        SendMessage(list, LB_SETCURSEL, (WPARAM)-1, 0);
        // The second step shows that this OK did not close the dialog: it runs on the same modal
        // loop and still finds the list.
        SendMessage(h, WM_COMMAND, IDOK, 0);
      },
      [&](HWND h) {
        HWND list = pt::FindControl(h, IDC_UNION_LIST);
        // After the deletion of 缩量, row 1 is 突破. The double click both applies this condition and
        // ends the dialog with OK, so no separate press of the button follows.
        SendMessage(list, LB_SETCURSEL, 1, 0);
        SendMessage(h, WM_COMMAND, MAKEWPARAM(IDC_UNION_LIST, LBN_DBLCLK), (LPARAM)list);
      },
  });
  EXPECT_EQ(IDOK, choose.DoModal());
  pt::SetModalHandler({});
  EXPECT_EQ((std::vector<std::string>{"放量", "突破"}), listed);
  EXPECT_EQ((std::vector<std::string>{"delete 缩量", "apply 突破"}), conditions.log);

  CDlgInputUnionName name;
  Steps({
      [&](HWND h) {
        EXPECT_EQ("保存组合条件", WindowText(h));
        SetDlgItemText(h, IDC_UNION_NAME, "我的组合");
        SendMessage(h, WM_COMMAND, IDOK, 0);
      },
  });
  EXPECT_EQ(IDOK, name.DoModal());
  pt::SetModalHandler({});
  // The name is read after DoModal has returned, when the edit box no longer exists, so the dialog
  // must have moved the text into its member on OK.
  EXPECT_EQ("我的组合", std::string(name.m_strName.GetString()));
}

}  // namespace
