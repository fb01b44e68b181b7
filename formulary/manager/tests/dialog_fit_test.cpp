// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "formulary/manager/FormularyResource.h"
#include "platform/dialog_fit_test.h"

namespace {

TEST(FormularyManagerTemplates, ShowTheirTextsWhole) {
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/formulary.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_FORMULA_MAN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_COMPILE_ERRORS),
                        PLATFORM_DIALOG_TEMPLATE(IDD_INPUT_PASSWORD),
                        PLATFORM_DIALOG_TEMPLATE(IDD_ESTOP_PERIOD),
                        PLATFORM_DIALOG_TEMPLATE(IDD_NOTES_EIDOLON),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FUNCTION_MAN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FORMULA_EDIT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_IMPORT_EXPORT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_IMPORT_PROMPT),
                        PLATFORM_DIALOG_TEMPLATE(IDD_FORMULA_FIND),
                        PLATFORM_DIALOG_TEMPLATE(IDD_STOCK_LIST),
                        PLATFORM_DIALOG_TEMPLATE(IDD_SELECT_UNION),
                        PLATFORM_DIALOG_TEMPLATE(IDD_UNION_NAME),
                    },
                    {
                        // the editor's buttons the template keeps hidden at the corner (the
                        // menu gives most of their commands)
                        {IDD_FORMULA_EDIT, IDC_EDIT_NOTES, "hidden, never shown by the editor"},
                        {IDD_FORMULA_EDIT, IDC_EDIT_EIDOLON, "hidden, never shown by the editor"},
                        {IDD_FORMULA_EDIT, IDOK, "hidden, never shown by the editor"},
                        {IDD_FORMULA_EDIT, IDCANCEL, "hidden, never shown by the editor"},
                        {IDD_FORMULA_EDIT, IDC_EDIT_RESTORE, "hidden, never shown by the editor"},
                        {IDD_FORMULA_EDIT, IDC_EDIT_INSERT_FUNCTION, "hidden, never shown by the editor"},
                        {IDD_FORMULA_EDIT, IDC_EDIT_INSERT_FORMULA, "hidden, never shown by the editor"},
                        {IDD_FORMULA_EDIT, IDC_EDIT_FUNCTIONS, "hidden, never shown by the editor"},
                        {IDD_FORMULA_EDIT, IDC_EDIT_PERIODS, "hidden, never shown by the editor"},
                    }));
}

}  // namespace
