// Every dialog template of the folder's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "platform/dialog_fit_test.h"

namespace {

TEST(QuotationToolsTemplates, ShowTheirTextsWhole) {
  EXPECT_EQ("", platform::test::CutTextsReport(
                    {
                        // res/tools.rc
                        {1098, "1098 加入到板块"},
                        {10096, "10096 输入"},
                        {10069, "10069 所属板块"},
                        {10081, "10081 批量操作"},
                        {30843, "30843 板块组合计算"},
                        {10186, "10186 期货计算器"},
                        {10188, "10188 费率设置"},
                        {10301, "10301 修改盈亏止损"},
                        {10090, "10090 现货计算器"},
                        {1099, "1099 选择品种"},
                        {10088, "10088 设置更改"},
                        {10109, "10109 选择日期"},
                        {10015, "10015 提示："},
                        {1244, "1244 用户反馈"},
                        {10162, "10162 经纪信息"},
                        {10064, "10064 预警列表"},
                        {10066, "10066 修改绝对预警条件"},
                        {10072, "10072 预警条件"},
                        {10073, "10073 指定品种"},
                        {102, "102 请等待..."},
                        {30860, "30860 浮动盈亏计算器"},
                        {129, "129 税率(买入卖出税率和)修改"},
                        {10220, "10220 区间统计"},
                        {21039, "21039 区间统计"},
                        {398, "398 阶段排序"},
                        {425, "425 成本分布设置"},
                        {10093, "10093 备忘录浏览器"},
                        {9, "9"},
                        // res/drawobjlist.rc
                        {241, "241 画线列表"},
                    },
                    {
                        // controls of the cost settings the dialog keeps hidden
                        {425, 1935, "hidden in the template, never shown by the dialog"},
                        {425, -1, "hidden in the template, never shown by the dialog", "历史换手衰减系数"},
                        {425, -1, "hidden in the template, never shown by the dialog", "90%成本集中度小于"},
                        {425, -1, "hidden in the template, never shown by the dialog", "则线条加粗显示"},
                    },
                    {
                        // the formats the dialogs give their date pickers
                        {10109, 10268, "yyyy-MM-dd dddd"},
                        {10093, 10259, "yyyy-MM-dd dddd"},
                        {398, 1781, "yyyy年MM月dd日"},
                        {398, 1782, "yyyy年MM月dd日"},
                    }));
}

}  // namespace
