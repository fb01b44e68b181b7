#pragma once
// The fixture of tests that drive the manager linked in: the library opened
// with maps of its own over a scratch Setting folder, message boxes answered
// OK and kept, and everything released again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/tests/support.h"

class OwnLibraryTest : public ::testing::Test {
 protected:
  // Call from SetUp through ASSERT_NO_FATAL_FAILURE.
  void OpenOwnLibrary(const char* tag) {
    folder_ = UseScratchSettingFolder(tag);
    ASSERT_FALSE(folder_.empty());
    ASSERT_TRUE(MarkSettingFolderStarted(folder_ + "/"));
    QelOpenCompile(0, 0, 2);  // no host table: maps of the library's own
    manager = Library().manager;
    ASSERT_NE(nullptr, manager);
  }
  // A technical formula "C;" of the library's own map, with a password
  // (empty for none).
  CExpValue* AddFormula(const char* name, const char* password) {
    CExpression* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = KIND_TECHNICAL;
    formula->m_strText = "C;";
    formula->SetPassword(password);
    CExpValue* value = new CExpValue(formula);
    Library().formulas->AddValue(formula->GetKey(), value);
    return value;
  }
  // Every message box answers OK; its text goes to `boxes`.
  void RecordBoxes() {
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
  }
  // Drops the test's handlers and closes the library.
  void CloseOwnLibrary() {
    platform::test::SetModalHandler({});
    platform::test::SetMessageBoxHandler({});
    QelCloseCompile(0);
  }
  // Frees the library's own maps, resets its state and removes the folder.
  void ReleaseOwnLibrary() {
    ReleaseOwnMaps();
    Library() = FormularyLibrary();
    RemoveScratchFolder(folder_);
  }
  void TearDown() override {
    CloseOwnLibrary();
    ReleaseOwnLibrary();
  }

  CDlgFormulaMan* manager = nullptr;
  std::vector<std::string> boxes;
  std::string folder_;
};
