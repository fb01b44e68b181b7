// Every dialog template of the library's resources shows the texts of its
// labels, buttons, check boxes, radio buttons, group boxes and date pickers
// whole in the dialog's font.
#include <gtest/gtest.h>

#include "platform/dialog_fit_test.h"

namespace {

TEST(QuoteCommTemplates, ShowTheirTextsWhole) {
  EXPECT_EQ("",
            platform::test::CutTextsReport(
                {
                    // res/comm.rc
                    {11001, "11001 行情地址"}, {11004, "11004 期货地址"},        {11003, "11003 资讯地址"},
                    {11005, "11005 外汇地址"}, {11006, "11006 港股地址"},        {11008, "11008 外盘地址"},
                    {11019, "11019 交易地址"}, {11025, "11025 黄金地址"},        {137, "137 添加信息"},
                    {11002, "11002 高级设置"}, {11020, "11020 代理服务器"},      {130, "130 设置代理服务器"},
                    {11009, "11009 用户登录"}, {11016, "11016 优选服务器"},      {11012, "11012 服务器连接速度测试"},
                    {1000, "1000 连接到"},     {1050, "1050 正在与 %s 连接..."}, {129, "129 拨号网络"},
                    {102, "102 数据处理中心"},
                },
                {}));
}

}  // namespace
