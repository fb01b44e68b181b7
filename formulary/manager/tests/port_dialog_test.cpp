// The import and export dialog over the manager: ticks, the clash prompt,
// what is merged or written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "formulary/manager/FormulaBlob.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaPortDlg.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/tests/foreign_files.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"
#include "platform/paths.h"

namespace {
namespace pt = platform::test;

// Runs the dialog for real and steers it from inside its modal loop. A handler set with
// SetModalHandler is called with the window in front, tells by its controls which one it is, does
// one step and posts the button that leads on; the code after SendMessage or DoModal then checks
// the outcome. Formulas come in through Add, file names through promptFormulaFile, and message
// boxes are collected in boxes. Step counters keep a handler from acting twice on the same stage,
// since it can be called many times.
class PortDialog : public OwnLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("port"));
    RecordBoxes();
  }
  // A formula put into the manager's trees under a group.
  void Add(const char* name, const char* text, const char* group, const char* password = "") {
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = KIND_TECHNICAL;
    formula->m_strText = text;
    formula->SetPassword(password);
    // The wrapper lives only until Add returns, whereas the entries put into a map elsewhere in
    // these tests are made with new.
    CExpValue outside(formula);
    manager->AddFormulaToManager(&outside, group, KIND_TECHNICAL, 0);
  }
  std::string Text(const char* name) {
    CValue* value = nullptr;
    // "(none)" sets a missing formula apart from one whose source is empty.
    if (!LookupExpression(Library().formulas, name, KIND_TECHNICAL, value)) return "(none)";
    return std::string(AsFormulaValue(value)->GetExpression()->m_strText);
  }
  // The tree control tells this dialog from the password and clash prompts, for which the result
  // is null, as it is for a null window. FromHandlePermanent gives only the object really attached
  // to the window; a temporary CWnd from FromHandle would make the cast wrong.
  static CDlgFormulaImportExport* PortOf(HWND modal) {
    return modal && GetDlgItem(modal, IDC_PORT_TREE)
               ? static_cast<CDlgFormulaImportExport*>(CWnd::FromHandlePermanent(modal))
               : nullptr;
  }
  // Ticks the item of a node text in the dialog's tree.
  static bool Tick(CDlgFormulaImportExport* port, const char* text) {
    // The dialog keeps its nodes in a flat list, and FindNodeItem leads from an index there to the
    // item on screen. Only the first node with the text is toggled; false means there is none.
    const auto& nodes = port->Set().Ticks().tree.Nodes();
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].text == text) return port->ToggleItem(port->Tree().FindNodeItem(static_cast<int>(i)));
    return false;
  }
  std::string Path(const char* name) const { return folder_ + "/" + name; }
};

TEST_F(PortDialog, ExportWritesOnlyTheTickedFormulasWithTheirGroups) {
  Add("KEEP", "C;", "自编");
  Add("SKIP", "O;", "其它");
  const std::string path = Path("out.exp");
  // Stands in for the file dialog. The result says whether a file was chosen, so !open accepts a
  // prompt for saving and refuses one for opening.
  manager->promptFormulaFile = [&](bool open, CString& chosen) {
    chosen = path.c_str();
    return !open;
  };
  int step = 0;
  std::string caption, hint;
  // Step 0 reads the texts and presses OK with nothing ticked, which brings up a box and leaves
  // the dialog open. Step 1 waits until that box has been recorded, then ticks KEEP and presses OK
  // again.
  pt::SetModalHandler([&](HWND modal) {
    CDlgFormulaImportExport* port = PortOf(modal);
    if (!port) return;
    if (step == 0) {
      char text[300] = {};
      ::GetWindowText(modal, text, sizeof text);
      caption = text;
      ::GetDlgItemText(modal, IDC_PORT_STATUS, text, sizeof text);
      hint = text;
      // Counted on before the posted OK is handled, so another call in between does not press it
      // twice.
      ++step;
      ::PostMessage(modal, WM_COMMAND, IDOK, 0);  // nothing ticked yet
    } else if (step == 1 && !boxes.empty()) {
      ++step;
      EXPECT_TRUE(Tick(port, "KEEP"));
      // KEEP is ticked and SKIP under the same root is not, so the root shows the partial state.
      EXPECT_EQ(TICK_PART, port->Set().Ticks().GetTick(0)) << "the root of a partly ticked tree";
      ::PostMessage(modal, WM_COMMAND, IDOK, 0);
    }
  });
  manager->SendMessage(WM_COMMAND, IDC_MAN_EXPORT, 0);
  EXPECT_EQ(" 输出公式 - \" " + path + " \"", caption);
  EXPECT_EQ("请在要输出的公式名前或公式组前打钩。", hint);
  EXPECT_EQ(std::vector<std::string>{"请在要输出的公式名前或公式组前打钩。"}, boxes) << "an empty export says so";

  std::string written;
  ASSERT_TRUE(ReadFileBytes(CString(path.c_str()), written));
  // The callback hands out this one tree whatever name the file asks for, so the file must hold a
  // single tree for the node list below to be meaningful.
  CFormulaKindTree read("", 0);
  CMapVariabile map;
  ASSERT_EQ(1, ReadTreeImage(
                   written, [&](const CString&) { return &read; }, &map, 0));
  std::vector<std::string> texts;
  for (const TreeNodeRecord& node : read.Nodes()) texts.push_back(std::string(node.text));
  // A parent stands before its children. Neither SKIP nor its group 其它 was written, as nothing in
  // that group was ticked.
  EXPECT_EQ((std::vector<std::string>{"技术指标", "自编", "KEEP"}), texts);
  ClearMap(&map, FALSE);
}

// The caption names the export file as a path of this system, in whichever
// form the file dialog gave it.
TEST_F(PortDialog, TheExportCaptionShowsTheFileAsThisSystemWritesItsPath) {
  Add("KEEP", "C;", "自编");
  const std::string native = Path("Out.exp");
  for (const std::string& given : {native, platform::WindowsPath(native)}) {
    std::string caption;
    // Set anew for each path, because it refers to the caption declared inside the loop.
    pt::SetModalHandler([&](HWND modal) {
      if (!PortOf(modal)) return;
      char text[300] = {};
      ::GetWindowText(modal, text, sizeof text);
      caption = text;
      ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    });
    // The dialog is built directly with the path, so the manager's file prompt plays no part here.
    CDlgFormulaImportExport port(manager, CDlgFormulaImportExport::EXPORT, 0, given.c_str());
    port.DoModal();
    EXPECT_EQ(" 输出公式 - \" " + native + " \"", caption) << given;
    EXPECT_EQ(std::string::npos, caption.find('\\')) << given;
  }
  // The last handler refers to a caption that no longer exists, so it must not be called again.
  pt::SetModalHandler({});
}

TEST_F(PortDialog, AClickOnAnItemsTickBoxTicksItsBranch) {
  Add("KEEP", "C;", "自编");
  // The run ends with Cancel, so this name serves only to construct the dialog.
  CDlgFormulaImportExport port(manager, CDlgFormulaImportExport::EXPORT, 0, "x.exp");
  int step = 0;
  std::vector<int> ticks;
  pt::SetModalHandler([&](HWND modal) {
    if (!PortOf(modal)) return;
    const auto& nodes = port.Set().Ticks().tree.Nodes();
    int group = -1;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].text == "自编") group = static_cast<int>(i);
    ASSERT_GE(group, 0);
    if (step == 0) {
      // The box stands just before the label.
      CRect label;
      // TRUE asks for the rectangle of the label alone; with the whole row's rectangle, left - 8
      // would miss the box.
      port.Tree().GetItemRect(port.Tree().FindNodeItem(group), &label, TRUE);
      pt::Click(port.Tree().GetSafeHwnd(), label.left - 8, label.CenterPoint().y);  // pumps the click through
      // Taken while the dialog is still open, by node index, and matched with the texts after it
      // has closed.
      for (size_t i = 0; i < nodes.size(); ++i) ticks.push_back(port.Set().Ticks().GetTick(static_cast<int>(i)));
      ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    }
    ++step;
  });
  EXPECT_EQ(IDCANCEL, port.DoModal());
  std::map<std::string, int> byText;
  const auto& nodes = port.Set().Ticks().tree.Nodes();
  for (size_t i = 0; i < nodes.size() && i < ticks.size(); ++i) byText[std::string(nodes[i].text)] = ticks[i];
  EXPECT_EQ(TICK_ALL, byText["自编"]);
  EXPECT_EQ(TICK_ALL, byText["KEEP"]) << "the group's formula with it";
  EXPECT_EQ(TICK_NONE, byText["五彩Ｋ线"]) << "another tree";
}

TEST_F(PortDialog, AClashAsksHowAndGoingBackKeepsTheDialogWithItsTicks) {
  Add("KEEP", "C;", "自编");
  // The archive: KEEP with another source, and NEW.
  const std::string path = Path("in.exp");
  {
    // The archive is built apart from the library: the map holds the two formulas, and the tree
    // takes them from it and is stored as a file image.
    CFormulaKindTree tree("技术指标", KIND_TECHNICAL);
    CMapVariabile map;
    for (auto [name, text] : {std::pair{"KEEP", "H;"}, std::pair{"NEW", "L;"}}) {
      auto* formula = new CExpression;
      formula->SetName(name);
      formula->m_cKind = KIND_TECHNICAL;
      formula->m_strText = text;
      map.AddValue(formula->GetKey(), new CExpValue(formula));
    }
    tree.AddKindFormulas(&map);
    ASSERT_TRUE(WriteFileBytes(CString(path.c_str()), FormulaFileImage(tree.StoreArchive())));
    // The map is cleared only after the image is written, since the tree was filled from it.
    ClearMap(&map, FALSE);
  }
  // The mirror of the export's prompt: only a request to open a file is accepted.
  manager->promptFormulaFile = [&](bool open, CString& chosen) {
    chosen = path.c_str();
    return open;
  };
  // Each run: tick the root, OK, answer the prompt with `choice`; "返回。"
  // first, then `then`.
  struct Run {
    int choice;
    int then;
    std::string keep, renamed;
  } runs[] = {{IDC_PROMPT_GO_BACK, IDC_PROMPT_OVERWRITE, "H;", "(none)"}, {IDC_PROMPT_RENAME, 0, "H;", "H;"}};
  // The second run builds on the first. Going back and then overwriting leaves KEEP as "H;" with
  // no copy; renaming then keeps that "H;" and adds the archive's formula as KEEP(1). Swapping the
  // runs would break the expected values.
  for (const Run& run : runs) {
    // With "go back" the steps are 0 dialog, 1 prompt, 2 dialog again, 3 prompt, 4 done, which
    // makes two prompts. With "rename" they are 0, 1 and 4, with one prompt.
    int step = 0, prompts = 0, preset = 0;
    bool stillTicked = false;
    pt::SetModalHandler([&](HWND modal) {
      if (CDlgFormulaImportExport* port = PortOf(modal)) {
        if (step == 0) {
          ++step;
          EXPECT_TRUE(Tick(port, "技术指标"));
          ::PostMessage(modal, WM_COMMAND, IDOK, 0);
        } else if (step == 2) {
          ++step;
          // Read before anything is ticked again, so it shows whether the dialog kept its ticks
          // while the prompt was up.
          stillTicked = port->Set().Ticks().GetTick(0) == TICK_ALL;
          ::PostMessage(modal, WM_COMMAND, IDOK, 0);
        }
      } else if (modal && GetDlgItem(modal, IDC_PROMPT_RENAME) && (step == 1 || step == 3)) {
        ++prompts;
        // Looked at before CheckRadioButton changes the choice, so it counts the prompts that came
        // up with renaming already selected.
        if (IsDlgButtonChecked(modal, IDC_PROMPT_RENAME)) ++preset;
        const int button = step == 1 ? run.choice : run.then;
        // Only going back from the first prompt leads to the dialog again; any other answer ends
        // the run, and at step 4 neither branch acts.
        step = step == 1 && run.choice == IDC_PROMPT_GO_BACK ? 2 : 4;
        CheckRadioButton(modal, IDC_PROMPT_OVERWRITE, IDC_PROMPT_GO_BACK, button);
        ::PostMessage(modal, WM_COMMAND, IDOK, 0);
      }
    });
    manager->SendMessage(WM_COMMAND, IDC_MAN_IMPORT, 0);
    // One prompt for a plain answer, and a second one after going back, because the clash is still
    // there on the next OK.
    EXPECT_EQ(run.choice == IDC_PROMPT_GO_BACK ? 2 : 1, prompts) << run.choice;
    EXPECT_EQ(prompts, preset) << "自动命名 is preselected";
    EXPECT_EQ(run.choice == IDC_PROMPT_GO_BACK, stillTicked);
    EXPECT_EQ(run.keep, Text("KEEP")) << run.choice;
    EXPECT_EQ(run.renamed, Text("KEEP(1)")) << run.choice;
    EXPECT_EQ("L;", Text("NEW"));
  }
  // The three bits are masked out together, so one choice left behind by either run would show.
  EXPECT_EQ(0, manager->GetImportOptions() & (ImportOption::Overwrite | ImportOption::Rename | ImportOption::GoBack))
      << "the prompt's answer is the dialog's, not the manager's";
}

TEST_F(PortDialog, AForeignFileShowsItsFormulasByTabAndGroupAndOnlyTickedOnesJoin) {
  using namespace foreignfiles;
  const std::string path = Path("in.fnc");
  ASSERT_TRUE(WriteFileBytes(CString(path.c_str()), ForeignFile({Record(kIndicator), Record(kSelection)})));
  manager->promptFormulaFile = [&](bool open, CString& chosen) {
    chosen = path.c_str();
    return open;
  };
  std::vector<std::string> texts;
  std::string notes;
  // Acts only once: after the first call texts is no longer empty.
  pt::SetModalHandler([&](HWND modal) {
    CDlgFormulaImportExport* port = PortOf(modal);
    if (!port || !texts.empty()) return;
    for (const TreeNodeRecord& node : port->Set().Ticks().tree.Nodes()) texts.push_back(std::string(node.text));
    EXPECT_TRUE(Tick(port, "MYMA"));
    // Node 2 is MYMA, behind its root at 0 and its group at 1. Selecting it is what fills the
    // notes read next.
    port->Tree().SelectItem(port->Tree().FindNodeItem(2));
    char text[100] = {};
    ::GetDlgItemText(modal, IDC_PORT_NOTES, text, sizeof text);
    notes = text;
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  manager->SendMessage(WM_COMMAND, IDC_MAN_IMPORT, 0);
  // The two records belong to different kinds, so each gets a root, a group and a formula of its
  // own.
  EXPECT_EQ((std::vector<std::string>{"技术指标", "均线", "MYMA", "条件选股", "其它", "PICK"}), texts);
  EXPECT_EQ("用法", notes) << "the selected formula's notes";
  EXPECT_EQ("MA1:MA(CLOSE,N1);", Text("MYMA"));
  CValue* value = nullptr;
  // Looked up under its own kind; asking for KIND_TECHNICAL would find nothing even if PICK had
  // been imported.
  EXPECT_FALSE(LookupExpression(Library().formulas, "PICK", KIND_SELECTION, value)) << "not ticked";
}

TEST_F(PortDialog, TickingAProtectedFormulaAsksItsPasswordAndCancelLeavesItUnticked) {
  Add("OPEN", "C;", "自编");
  Add("LOCK", "O;", "自编", "abc");
  CDlgFormulaImportExport port(manager, CDlgFormulaImportExport::EXPORT, 0, "x.exp");
  // Empty makes the handler cancel the password prompt, while any text is entered and confirmed.
  std::string answer;
  int asked = 0, step = 0;
  std::vector<int> lockTicks, groupTicks;
  auto index = [&](const char* text) {
    const auto& nodes = port.Set().Ticks().tree.Nodes();
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].text == text) return static_cast<int>(i);
    return -1;
  };
  // The space key ticks the selected item; the password asked runs in the
  // dialog's own loop.
  auto space = [&](HWND modal) {
    // The key goes to the tree by PostMessage, so the handler returns first and the password
    // prompt does not run nested inside it.
    port.Tree().SelectItem(port.Tree().FindNodeItem(index("LOCK")));
    ::PostMessage(port.Tree().GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 0);
  };
  pt::SetModalHandler([&](HWND modal) {
    // Control 1000 is the password prompt's input field, and its presence tells that prompt from
    // the port dialog.
    if (modal && GetDlgItem(modal, 1000)) {
      ++asked;
      if (!answer.empty()) ::SetDlgItemText(modal, 1000, answer.c_str());
      ::PostMessage(modal, WM_COMMAND, answer.empty() ? IDCANCEL : IDOK, 0);
      return;
    }
    // Waits until the prompt raised by the previous step has been answered. At step 1, for
    // example, nothing happens until asked is 1 and the port dialog is in front again.
    if (!PortOf(modal) || asked != step) return;
    auto& ticks = port.Set().Ticks();
    if (step > 0) {
      // First seen after the cancelled prompt: LOCK is unticked and the group, holding the ticked
      // OPEN, is partial. After the right password both are fully ticked.
      lockTicks.push_back(ticks.GetTick(index("LOCK")));
      groupTicks.push_back(ticks.GetTick(index("自编")));
    }
    if (step == 0) {
      EXPECT_TRUE(Tick(&port, "OPEN"));
      space(modal);
    } else if (step == 1) {
      answer = "abc";
      space(modal);
    } else {
      // asked stays at 2 through this toggle, which is how the test knows that unticking raises no
      // prompt.
      EXPECT_TRUE(Tick(&port, "LOCK")) << "unticking asks nothing";
      lockTicks.push_back(ticks.GetTick(index("LOCK")));
      ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    }
    ++step;
  });
  EXPECT_EQ(IDCANCEL, port.DoModal());
  EXPECT_EQ(2, asked);
  EXPECT_EQ((std::vector<int>{TICK_NONE, TICK_ALL, TICK_NONE}), lockTicks) << "cancelled, entered, unticked";
  EXPECT_EQ((std::vector<int>{TICK_PART, TICK_ALL}), groupTicks);
}

// A formula file that cannot be read, or is damaged, is refused with a box
// naming it; the library keeps its formulas as they were.
TEST_F(PortDialog, AnUnreadableOrDamagedFileIsNamedInABoxAndNothingIsLost) {
  Add("KEEP", "C;", "自编");
  // Forty formulas with one source give the archive a long body for the cuts below to fall into.
  for (int i = 0; i < 40; ++i) Add(("FILL" + std::to_string(i)).c_str(), "MA(CLOSE,5)+MA(CLOSE,10);", "自编");
  const std::string good = Path("good.exp");
  ASSERT_TRUE(manager->ExportFormulaFile(good.c_str()));
  std::string image;
  ASSERT_TRUE(ReadFileBytes(CString(good.c_str()), image));
  ASSERT_TRUE(IsFormulaBlob(image.data(), image.size())) << "the export packs its formulas";
  std::string plain;
  // Gives the unpacked archive, so that a cut can be made in plain data as well as in the packed
  // file.
  ASSERT_TRUE(ReadFormulaFileImage(image, plain));
  // The written flag keeps a missing file apart from an empty one, as both have no bytes. Three
  // cases cut a file short: two the packed image, one the plain archive.
  struct Case {
    const char* name;
    std::string bytes;  // none: no file
    bool written;
  } cases[] = {
      {"missing.exp", "", false},
      {"empty.exp", "", true},
      {"cut.exp", image.substr(0, image.size() / 2), true},
      {"header.exp", image.substr(0, 300), true},
      {"plaincut.exp", plain.substr(0, plain.size() / 3), true},
  };
  int dialogs = 0;
  // Presses OK without ticking anything. On an import this closes the dialog with no box, unlike
  // the export, which asks for ticks and stays open.
  pt::SetModalHandler([&](HWND modal) {
    if (!PortOf(modal)) return;
    ++dialogs;
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  // Taken once before the loop, so a formula added or lost by one case would show in the following
  // ones as well.
  const int before = Library().formulas->GetCount();
  for (const Case& c : cases) {
    const std::string path = Path(c.name);
    if (c.written) ASSERT_TRUE(WriteFileBytes(CString(path.c_str()), c.bytes));
    // Set again for each case, since it refers to the path declared inside the loop.
    manager->promptFormulaFile = [&](bool open, CString& chosen) {
      chosen = path.c_str();
      return open;
    };
    boxes.clear();
    dialogs = 0;
    manager->SendMessage(WM_COMMAND, IDC_MAN_IMPORT, 0);
    // The std::string makes this a comparison of text; two char pointers would be compared by
    // address. This is the one damaged file that still opens the dialog, and with nothing ticked
    // it adds nothing.
    if (c.name == std::string("plaincut.exp")) {
      EXPECT_TRUE(boxes.empty()) << "what could be read is offered";
      EXPECT_EQ(1, dialogs);
    } else {
      // The whole vector is compared, so a second box would fail the test as well as a different
      // text.
      EXPECT_EQ(std::vector<std::string>{"公式文件 \"" + path + "\" 无法读取或已损坏，没有引入任何公式"}, boxes)
          << c.name;
      EXPECT_EQ(0, dialogs) << c.name;
    }
    EXPECT_EQ(before, Library().formulas->GetCount()) << c.name;
    EXPECT_EQ("C;", Text("KEEP")) << c.name;
  }
  // The handler refers to the local counter, so it is removed before the test returns.
  pt::SetModalHandler({});
}

}  // namespace

namespace {

// A formula with every field of its record set: a protected one, one with a
// parameter and its notes, and a plain one in a group of its own.
struct FullFormula {
  // Plain data that can be compared field by field after an import; password, description, notes
  // and eidolon are empty strings where a formula has none, not null.
  const char* name;
  const char* group;
  const char* password;
  const char* text;
  const char* description;
  const char* notes;
  const char* eidolon;
  WORD disabled, period;
  DWORD style;
  bool parameter;
};
// PortEverything answers any password prompt with "pw1", so a further protected entry must use the
// same one. The entries cover filled and empty strings, zero and nonzero words, and a source with
// a line break.
const FullFormula kFullFormulas[] = {
    {"LOCKED", "自编", "pw1", "X:MA(CLOSE,N);", "锁定的均线", "收盘价的N日平均", "N日:Param#1", 0x3, 0x40,
     0x20000000 | 0x10, true},
    {"OPENED", "自编", "", "Y:C-O;", "", "", "", 0, 0, 0x10000000 | 0x8, false},
    {"GROUPED", "其它", "", "Z:HIGH;\r\nW:LOW;", "高低", "两行", "", 0x200, 0x100, 0x10, true},
};

// Adds the means to send whole formulas through the dialog in both directions; the fixture's own
// Add sets only name, kind, source and password.
class PortRoundTrip : public PortDialog {
 protected:
  void AddFull(const FullFormula& f) {
    auto* formula = new CExpression;
    formula->SetName(f.name);
    formula->m_cKind = KIND_TECHNICAL;
    formula->m_strText = f.text;
    formula->SetPassword(f.password);
    formula->SetDescription(f.description);
    formula->SetNotes(f.notes);
    formula->SetEidolon(f.eidolon);
    formula->m_wDisabledPeriods = f.disabled;
    formula->m_wDefaultPeriod = f.period;
    // All style bits are cleared first, so that the style compared later is exactly the one in the
    // table, with nothing left from construction.
    formula->RemoveStyle(0xFFFFFFFF);
    formula->AddStyle(f.style);
    if (f.parameter) {
      // The current value 7 lies between the limits 2 and 60, and the four numbers differ, so two
      // fields swapped on the way would change the written file.
      auto* n = new CNumericValue;
      n->SetMin(2);
      n->SetMax(60);
      n->SetValue(7);
      n->SetStep(1);
      formula->AddParam("N", n);
    }
    CExpValue outside(formula);
    manager->AddFormulaToManager(&outside, f.group, KIND_TECHNICAL, 0);
  }
  // The manager's 输出 or 引入 on `path` with every root of the dialog's tree
  // ticked, a protected formula's password answered.
  void PortEverything(UINT button, const std::string& path) {
    // Path and button are captured by value because the manager keeps this callback after the
    // function has returned. An import accepts only a prompt to open, an export only one to save.
    manager->promptFormulaFile = [path, button](bool open, CString& chosen) {
      chosen = path.c_str();
      return open == (button == IDC_MAN_IMPORT);
    };
    // The space key ticks the selected root, one at each idle of the
    // dialog's loop (the password asked runs in that loop), then OK.
    HWND done = nullptr;
    pt::SetModalHandler([&](HWND modal) {
      // The password prompt has control 1000 but no tree. It is answered while the space key that
      // raised it is still being handled.
      if (modal && GetDlgItem(modal, 1000) && !GetDlgItem(modal, IDC_PORT_TREE)) {
        ::SetDlgItemText(modal, 1000, "pw1");
        ::PostMessage(modal, WM_COMMAND, IDOK, 0);
        return;
      }
      CDlgFormulaImportExport* port = PortOf(modal);
      // Once OK is posted the dialog is remembered in done, so a further call before it closes
      // does not post OK again.
      if (!port || modal == done) return;
      const auto& ticks = port->Set().Ticks();
      const auto& nodes = ticks.tree.Nodes();
      // Looks for the first root not fully ticked, sends it one space and returns; the next call
      // finds the next one. OK is posted only when all roots read TICK_ALL, so a root that never
      // got there would keep the dialog open.
      for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent < 0 && ticks.GetTick(static_cast<int>(i)) != TICK_ALL) {
          port->Tree().SelectItem(port->Tree().FindNodeItem(static_cast<int>(i)));
          ::PostMessage(port->Tree().GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 0);
          return;
        }
      done = modal;
      ::PostMessage(modal, WM_COMMAND, IDOK, 0);
    });
    manager->SendMessage(WM_COMMAND, button, 0);
    // The handler refers to the local done, so it must be gone before this function returns.
    pt::SetModalHandler({});
  }
};

// A file the export wrote, imported into a library that has none of its
// formulas, gives each formula back with every field, and exported again
// gives the same file byte for byte.
TEST_F(PortRoundTrip, AnExportedFileImportedAndExportedAgainIsTheSameByteForByte) {
  for (const FullFormula& f : kFullFormulas) AddFull(f);
  std::string first;
  PortEverything(IDC_MAN_EXPORT, Path("first.exp"));
  // Kept in memory, because releasing the library removes the folder the file is in.
  ASSERT_TRUE(ReadFileBytes(CString(Path("first.exp").c_str()), first));

  // a library of its own, as on another installation
  CloseOwnLibrary();
  // Closing comes before releasing, the same order as in TearDown, which later does this for the
  // second library.
  ReleaseOwnLibrary();
  // Sets folder_ to a new scratch folder, so from here on Path points there and the file has to be
  // written again.
  ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("port2"));
  // Closing the library dropped the message box handler, so it is installed anew.
  RecordBoxes();
  for (const FullFormula& f : kFullFormulas) {
    CValue* value = nullptr;
    // Makes sure that the formulas found after the import came from the file and not from the
    // first library.
    ASSERT_FALSE(LookupExpression(Library().formulas, f.name, KIND_TECHNICAL, value)) << f.name;
  }
  ASSERT_TRUE(WriteFileBytes(CString(Path("first.exp").c_str()), first));
  PortEverything(IDC_MAN_IMPORT, Path("first.exp"));
  // boxes is not cleared between the two libraries, so this covers the first export too. The
  // message is built only on failure, when front() has an element to give.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  for (const FullFormula& f : kFullFormulas) {
    CValue* value = nullptr;
    ASSERT_TRUE(LookupExpression(Library().formulas, f.name, KIND_TECHNICAL, value)) << f.name;
    CExpression* formula = AsFormulaValue(value)->GetExpression();
    EXPECT_STREQ(f.password, formula->GetPassword()) << f.name;
    EXPECT_STREQ(f.text, formula->GetText()) << f.name;
    EXPECT_STREQ(f.description, formula->GetDescription()) << f.name;
    EXPECT_STREQ(f.notes, formula->GetNotes()) << f.name;
    EXPECT_STREQ(f.eidolon, formula->GetEidolon()) << f.name;
    EXPECT_EQ(f.disabled, formula->m_wDisabledPeriods) << f.name;
    EXPECT_EQ(f.period, formula->m_wDefaultPeriod) << f.name;
    EXPECT_EQ(f.style, formula->GetStyle()) << f.name;
    CMapVariabile* params = formula->GetParamVar();
    // GetParamVar may be null for a formula without parameters, which counts as 0 here.
    EXPECT_EQ(f.parameter ? 1 : 0, params ? static_cast<int>(params->GetCount()) : 0) << f.name;
  }
  std::string second;
  PortEverything(IDC_MAN_EXPORT, Path("second.exp"));
  ASSERT_TRUE(ReadFileBytes(CString(Path("second.exp").c_str()), second));
  EXPECT_EQ(first.size(), second.size());
  // EXPECT_TRUE on the comparison prints one sentence on failure instead of two long binary
  // strings.
  EXPECT_TRUE(first == second) << "the second export differs from the first";
  std::string plainFirst, plainSecond;
  // The unpacked archives are compared as well, because a position in them says more about which
  // field differs than one in the packed bytes.
  ASSERT_TRUE(ReadFormulaFileImage(first, plainFirst));
  ASSERT_TRUE(ReadFormulaFileImage(second, plainSecond));
  // Ends as the index of the first difference, or the length of the shorter archive if there is
  // none: archives that part at byte 120 give 120, equal ones their full size.
  size_t at = 0;
  while (at < plainFirst.size() && at < plainSecond.size() && plainFirst[at] == plainSecond[at]) ++at;
  EXPECT_EQ(plainFirst.size(), at) << "the archives part at byte " << at << " of " << plainFirst.size() << " and "
                                   << plainSecond.size();
}

}  // namespace
