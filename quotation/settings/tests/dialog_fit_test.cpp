// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "platform/dialog_fit_test.h"

namespace {

// All the templates go through one call and one comparison, so a single test result stands for the
// whole table. Each entry pairs a numeric id with a label that begins with the same number, as in
// 107 with "107 生成数据"; 10264 and 30864 have the number alone. The two are separate literals, so an
// id that changes has to be changed in its label too.
TEST(QuotationSettingsTemplates, ShowTheirTextsWhole) {
  // The expected value is the empty string, so any text in the returned report fails the test, and
  // gtest prints that text beside the failure.
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/settings.rc
                        {7109, "7109 请输入分析周期"},
                        {10104, "10104 大单级别设置"},
                        {10101, "10101 参数设置"},
                        {294, "294 基本参数设置"},
                        {10102, "10102 高级参数设置"},
                        {130, "130 色彩设置"},
                        {30853, "30853 字体设置"},
                        {30849, "30849 定义常用指标"},
                        {10091, "10091 指标组合设置"},
                        {309, "309 数据下载/维护(通讯只要配置主服务器即可)"},
                        {464, "464 导出文件"},
                        {229, "229 财务/除权数据"},
                        {195, "195 除权数据"},
                        {196, "196 数据维护 （鼠标双击后面选中指定日期K线）"},
                        {10166, "10166 指数条设置"},
                        {107, "107 生成数据"},
                        {108, "108 安装数据"},
                        {10098, "10098 设置线条风格"},
                        {203, "203 线条风格"},
                        {205, "205 直线状态"},
                        {30842, "30842 显示字段"},
                        {30850, "30850 设定关联页面"},
                        {10138, "10138 选项"},
                        {10263, "10263 板块向导"},
                        {10264, "10264"},
                        {30864, "30864"},
                        {10003, "10003 设置列格式"},
                        {10002, "10002 显示字段"},
                        {10144, "10144 江恩正方参数设置"},
                        {10146, "10146 江恩六角参数设置"},
                    },
                    {}));
}

}  // namespace
