// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "formulary/analysis/AlarmResource.h"
#include "formulary/analysis/ExchResource.h"
#include "platform/dialog_fit_test.h"

namespace {

// Hands the dialog templates to a shared check that measures their texts and expects an empty
// report. Each entry gives a template's id and a label, and the last list gives the date formats
// by dialog and control. The list is kept by hand, so a new template is checked only once it is
// entered here, and a picker's format has to be changed here along with its dialog.
TEST(FormularyAnalysisTemplates, ShowTheirTextsWhole) {
  // Comparing with an empty string, instead of testing a flag, makes a failure print the report
  // itself. The picker formats are passed separately because a dialog sets them at run time and
  // the template does not hold them. The weekday of dddd makes the shown date longer, so it must
  // be given where a dialog uses it.
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/select.rc
                        {7007, "7007 设置"},
                        {175, "175 筛选品种"},
                        {7082, "7082 智能选股"},
                        {385, "385 条件组合"},
                        {7077, "7077"},
                        {7081, "7081 指标选股"},
                        {7008, "7008 板块分析 "},
                        {7011, "7011 增加项目"},
                        {7009, "7009 板块图"},
                        {7010, "7010 联动分析"},
                        {7003, "7003 公式选择"},
                        // res/Alarm.rc
                        PLATFORM_DIALOG_TEMPLATE(IDD_ALARM_MAN),
                        PLATFORM_DIALOG_TEMPLATE(IDD_ALARM_SET),
                        PLATFORM_DIALOG_TEMPLATE(IDD_ALARM_PARAM),
                        PLATFORM_DIALOG_TEMPLATE(IDD_ALARM_ADD_STOCK),
                        PLATFORM_DIALOG_TEMPLATE(IDD_ALARM_ANALYSIS),
                        // res/exch.rc
                        {392, "392 系统测试平台"},
                        {134, "134"},
                        {135, "135"},
                        {136, "136"},
                        {137, "137"},
                        {138, "138"},
                        {7121, "7121"},
                        {7120, "7120 评测结果"},
                        {7122, "7122 参数优选设置"},
                        {7124, "7124 交易优选"},
                    },
                    {},
                    {
                        // the formats the dialogs give their date pickers
                        {IDD_ALARM_ANALYSIS, IDC_ANALYSIS_START, "yyyy年MM月dd日 dddd"},
                        {IDD_ALARM_ANALYSIS, IDC_ANALYSIS_END, "yyyy年MM月dd日 dddd"},
                        {7007, 1019, "yyyy年MM月dd日 dddd"},
                        {7007, 1020, "yyyy年MM月dd日 dddd"},
                        {135, 1019, "yyyy年MM月dd日 dddd"},
                        {135, 1020, "yyyy年MM月dd日 dddd"},
                        {7124, 7109, "yyyy年MM月dd日"},
                        {7124, 7110, "yyyy年MM月dd日"},
                    }));
}

}  // namespace
