// Compile-and-store of the formula editor: names, duplicates, errors, the
// map, the tree and the host's notice.
#include <gtest/gtest.h>

#include <string>

#include "formulary/engine/Expression.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaSave.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/tests/support.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

// Saves formulas through SaveEditedFormula and checks what reaches the formula map, the kind tree
// and the host window. The fixture points the library at a scratch folder, opens it without a host
// table and creates a window whose procedure records update notices in two globals. Each save
// takes an edit session that it may change, so the order of saves within a test matters: a session
// that has stored a formula afterwards edits that formula.
int g_updates = 0;
LPARAM g_updated = 0;
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only notices with a wParam of 0 are recorded; other messages get default handling, so the
  // counter reflects announced saves alone.
  if (msg == RegisteredMessage(MessageId::CompileUpdateData) && wParam == 0) {
    ++g_updates;
    g_updated = lParam;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to be set before the library is opened below, so that it works there and not
    // in the program's Setting folder.
    folder_ = UseScratchSettingFolder("save");
    ASSERT_FALSE(folder_.empty());
    static WNDCLASS wc = {};
    // A window class can be registered only once per process, and SetUp runs for each test; the
    // static's class name doubles as the flag for that.
    if (!wc.lpszClassName) {
      wc.lpfnWndProc = HostProc;
      wc.lpszClassName = "FormularySaveHost";
      RegisterClass(&wc);
    }
    host_ = CreateWindowEx(0, "FormularySaveHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                           nullptr, nullptr);
    g_updates = 0;
    QelOpenCompile(0, 0, 2);  // no host table: maps of the library's own
    ASSERT_NE(nullptr, Library().manager);
  }
  void TearDown() override {
    // The library is closed and its maps released before its state is overwritten with a default
    // one, which leaves the next test a fresh start.
    QelCloseCompile(0);
    ReleaseOwnMaps();
    Library() = FormularyLibrary();
    DestroyWindow(host_);
    RemoveScratchFolder(folder_);
  }
  HWND host_ = nullptr;
  std::string folder_;
};

TEST_F(SaveTest, NewFormulaIsStoredTreedAndAnnounced) {
  EditSession session;
  FormulaSaveInput input;
  input.text = "MA(CLOSE,5);";
  // Blanks and lower case are deliberate: the formula must be found under "1NAME", the trimmed
  // upper-case name behind a leading 1.
  input.name = "  name ";
  input.description = "mine";
  input.hasPeriods = true;
  input.disabledPeriods = 0x41;
  input.defaultPeriod = 0x80;
  FormulaSaveResult saved = SaveEditedFormula(session, input, Library().manager, host_);
  ASSERT_NE(nullptr, saved.formula);
  CValue* value = nullptr;
  ASSERT_TRUE(Library().formulas->Lookup("1NAME", value));
  EXPECT_EQ(saved.formula, static_cast<CExpValue*>(value)->GetExpression());
  EXPECT_EQ("mine", std::string(saved.formula->GetDescription()));
  EXPECT_EQ(0x41, saved.formula->m_wDisabledPeriods);
  EXPECT_EQ(0x80, saved.formula->m_wDefaultPeriod);
  EXPECT_TRUE(saved.formula->IsStyle(STYLE_OWN_PANE | STYLE_EDITOR_SAVED));
  EXPECT_EQ(1, g_updates);
  EXPECT_EQ(reinterpret_cast<LPARAM>(saved.formula), g_updated);
  // A successful compile also reports one line, so an empty list isn't the sign of success; the
  // formula pointer is.
  ASSERT_EQ(1u, saved.errorLines.size());
  EXPECT_EQ("公式编译（测试）通过!", std::string(saved.errorLines[0]));
  const CFormulaKindTree* tree = Library().manager->GetKindPage(1);
  EXPECT_GE(tree->FindValue(value), 0);

  // The session is now the stored formula's: a second save replaces it.
  EXPECT_EQ(kEditExisting, session.mode);
  input.text = "MA(CLOSE,10);";
  FormulaSaveResult again = SaveEditedFormula(session, input, Library().manager, host_);
  // Saving under its own name must not count as a duplicate, hence the empty message.
  ASSERT_NE(nullptr, again.formula);
  EXPECT_TRUE(again.message.IsEmpty());
  // The value looked up before the second save is used again on purpose: the map's node stays and
  // now holds the new expression.
  EXPECT_EQ(again.formula, static_cast<CExpValue*>(value)->GetExpression());
  EXPECT_EQ(2, g_updates);
  // Counts tree nodes that refer to this value; a save that added a node instead of reusing it
  // would give 2.
  size_t items = 0;
  for (const TreeNodeRecord& node : tree->Nodes()) items += node.value == value;
  EXPECT_EQ(1u, items);
}

TEST_F(SaveTest, BadInputStoresNothing) {
  EditSession first;
  FormulaSaveInput input;
  input.text = "C>O;";
  input.name = "TAKEN";
  ASSERT_NE(nullptr, SaveEditedFormula(first, input, Library().manager, host_).formula);
  // Taken after the first store, so the count already includes TAKEN and whatever the library held
  // on opening.
  int count = Library().formulas->GetCount();

  struct Case {
    const char* text;
    const char* name;
    int mode;
    const char* message;
  } cases[] = {
      {"C>O;", "   ", kEditNew, "请输入名称！"},
      {"C>O;", "taken", kEditNew, "公式 \"TAKEN\" 已经存在，请改名保存"},
  };
  // Each case gets a new session, so none inherits the existing-formula mode of an earlier save.
  // The blank name trims to nothing, and "taken" collides with TAKEN because case is ignored.
  for (const Case& c : cases) {
    EditSession session;
    session.mode = c.mode;
    input.text = c.text;
    input.name = c.name;
    FormulaSaveResult r = SaveEditedFormula(session, input, Library().manager, host_);
    EXPECT_EQ(nullptr, r.formula) << c.name;
    EXPECT_EQ(std::string(c.message), std::string(r.message)) << c.name;
  }
  // Renaming an existing formula onto a taken name is refused too.
  EditSession other;
  input.text = "C<O;";
  input.name = "OTHER";
  ASSERT_NE(nullptr, SaveEditedFormula(other, input, Library().manager, host_).formula);
  // The successful save has tied this session to OTHER, so changing the name now makes the next
  // save a rename.
  input.name = "Taken";
  EXPECT_EQ(nullptr, SaveEditedFormula(other, input, Library().manager, host_).formula);
  // Accounts for OTHER, the only formula added since the count was taken.
  ++count;

  EditSession session;
  input.text = "";
  input.name = "EMPTY";
  EXPECT_TRUE(SaveEditedFormula(session, input, Library().manager, host_).empty);
  // The first line fills offsets 0 to 4 and the line break 5 and 6, so B stands at 7; a caret of
  // at least 7 therefore lies in the broken second line.
  input.text = "A:=1;\r\nB:MA(CLOSE,;";
  FormulaSaveResult broken = SaveEditedFormula(session, input, Library().manager, host_);
  EXPECT_EQ(nullptr, broken.formula);
  ASSERT_FALSE(broken.errorLines.empty());
  // A find result of 0 means that the line begins with this prefix.
  EXPECT_EQ(0u, std::string(broken.errorLines[0]).find("错误号:"));
  EXPECT_GE(broken.caret, 7);
  EXPECT_EQ(count, Library().formulas->GetCount());
  // The two notices belong to TAKEN and OTHER; refused, empty and broken saves must stay silent.
  EXPECT_EQ(2, g_updates);
}

}  // namespace
