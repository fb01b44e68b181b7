/*
 * Supplies three constant tables of chart items: colours with line styles, fonts, and settings.
 * The colour table is assembled on the first call of BuiltInColors: names come from two id lists
 * plus a generated run of line styles, and MakeColor joins each id with its default colour, its
 * listed flag and its pen from separate group tables. The font and setting tables are literal
 * rows. Each table is a function-local static, so callers share one copy by reference. Group
 * tables match on id alone, so a new id must be entered in each one that should affect it.
 */
#include "quotation/chart/BuiltInItems.h"

#include <afxwin.h>

#include <map>

namespace {

// The name pointer is copied as it is into the finished rows, so it must point to text that lives
// as long as the program, as string literals do.
struct NamedId {
  int16_t id;
  const char* name;
};

// Colour items up to the line styles, then the colour items from 120.
const NamedId FirstColors[] = {
    {2, "Velmor菜单文本"},
    {3, "Velmor菜单标题文本"},
    {4, "背景"},
    {5, "固定文本"},
    {6, "名称文本"},
    {7, "代码文本"},
    {8, "图元内顶部标题文本"},
    {9, "上涨"},
    {10, "下跌"},
    {11, "平盘"},
    {12, "总手;手数"},
    {13, "现手"},
    {14, "成交额"},
    {15, "日期/时间"},
    {16, "买卖差值"},
    {17, "横线"},
    {18, "竖线"},
    {19, "分时图，网格横线"},
    {20, "分时图，网格竖线"},
    {21, "图形边框线"},
    {22, "图形坐标刻度线"},
    {23, "日线横坐标文本"},
    {24, "日线纵坐标文本"},
    {25, "成交量纵坐标文本"},
    {26, "量比纵坐标文本"},
    {27, "买卖力道纵坐标文本"},
    {28, "ＡＤＬ纵坐标文本"},
    {29, "多空纵坐标文本"},
    {30, "分时图, 价格线"},
    {31, "分时图, 中间横线"},
    {32, "均线"},
    {33, "成交量跌"},
    {34, "成交量涨"},
    {35, "量比指标"},
    {36, "ＡＤＬ指标线"},
    {37, "多空指标线"},
    {38, "买卖力道之买量"},
    {39, "买卖力道之卖量"},
    {40, "日线顶部横线"},
    {41, "上涨线(阳线)"},
    {42, "下跌线(阴线)"},
    {43, "上涨填充(阳线)"},
    {44, "下跌填充(阴线)"},
    {46, "图形标题"},
    {47, "图形背景"},
    {48, "Tab背景"},
    {49, "Tab文本"},
    {50, "Tab击活背景"},
    {51, "Tab击活文本"},
    {52, "Tab边框"},
    {53, "Tab左右滚动条"},
    {54, "移动标记背景"},
    {55, "移动光标线"},
    {56, "参数修改背景"},
    {57, "对话框背景"},
    {58, "对话框前景"},
    {59, "对话框静态文本背景"},
    {60, "对话框静态文本前景"},
    {61, "编辑框背景"},
    {62, "编辑框前景"},
    {63, "列表框背景"},
    {64, "列表框前景"},
    {65, "滚动条背景"},
    {66, "滚动条前景"},
    {67, "按钮背景"},
    {68, "按钮前景"},
    {69, "列表树背景"},
    {70, "列表树前景"},
    {71, "列表控件背景"},
    {72, "列表控件前景"},
    {73, "Tab菜单背景"},
    {74, "Tab菜单前景"},
    {75, "状态条文本"},
    {76, "进 度 条"},
    {77, "跑马灯文本"},
    {78, "报表横线"},
    {79, "报表竖线"},
    {87, "日线图，网格横线"},
    {88, "日线图，网格竖线"},
    {89, "加亮背景颜色"},
    {90, "加亮前景颜色"},
    {91, "主标题线条"},
    {92, "主标题文本填充"},
    {93, "主标题条主文本"},
    {94, "主标题条副文本"},
    {95, "报表降序加亮"},
    {96, "报表升序加亮"},
};
// Ids may have gaps (128 is followed by 133), so a row's position can't be worked out from its id.
const NamedId LaterColors[] = {
    {120, "状态条背景"},           {121, "tip提示标题背景"},      {122, "tip提示标题前景"}, {123, "tip提示文本背景"},
    {124, "tip提示文本前景"},      {125, "报表表头文本"},         {126, "报表固定文本"},    {127, "报表动态文本"},
    {128, "报表标题条文本"},       {133, "可翻页箭头色"},         {134, "不可翻页箭头色"},  {135, "拆分边框色"},
    {139, "报表动态提示背景颜色"}, {140, "报表动态提示前景颜色"},
};
// The generated ids run from 97 to 97 + 23 - 1 = 119, which exactly fills the space between 96,
// the last of FirstColors, and 120, the first of LaterColors. One more style would collide with id
// 120.
constexpr int16_t FirstLineStyleId = 97;
constexpr int LineStyleCount = 23;

// Stored the other way round from how it is used: one colour with the ids that share it. MakeColor
// inverts this into a map from id to colour.
struct ColourGroup {
  uint32_t colour;
  std::vector<int16_t> ids;
};
// Plain values have blue in the high byte and red in the low one, so 0x3C3CFF for id 9 is blue 3C,
// green 3C, red FF, a light red. Entries with SystemColorTag carry a COLOR_* index in the low bits
// instead and must be resolved before use as a colour. An id should stand in one group only,
// because a later group would overwrite an earlier one.
const ColourGroup DefaultColours[] = {
    {0x000000, {4, 43, 50, 65, 75, 89, 95, 96, 139}},
    {0x000080, {17, 18, 19, 20, 21, 22, 31, 52, 53, 66, 78, 79, 105, 135}},
    {0x0000A8, {23, 24, 40, 87, 88}},
    {0x0000FF, {93, 112, 133}},
    {0x0080FF, {76}},
    {0x008000, {108}},
    {0x008080, {104}},
    {0x00C000, {47}},
    {0x00C4C4, {12, 13, 14}},
    {0x00CCCC, {25, 26, 27, 28, 29}},
    {0x00E600, {10}},
    {0x00EAEA, {98}},
    {0x00FF00, {102, 117}},
    {0x00FFFF, {2, 6, 7, 8, 90, 116, 128, 140}},
    {0x32CD32, {114}},
    {0x3C3CFF, {9, 41, 51}},
    {0x484848, {48}},
    {0x54FFFF, {32, 34, 39}},
    {0x5BADFF, {113}},
    {0x666666, {111}},
    {0x6A240A, {54}},
    {0x71B33C, {115}},
    {0x767676, {134}},
    {0x800000, {107}},
    {0x808000, {106}},
    {0x808080, {55, 103}},
    {0x8B8368, {118}},
    {0xAE00AE, {99}},
    {0xC07B7B, {110}},
    {0xC0C000, {46}},
    {0xC0C0C0, {56, 91}},
    {0xC8D0D4, {92}},
    {0xE5E5E5, {5, 49, 125, 126, 127}},
    {0xE6FF00, {42, 44}},
    {0xFF0000, {73, 94, 101, 109}},
    {0xFF54FF, {16, 77}},
    {0xFFFF00, {3, 33, 100}},
    {0xFFFFFF, {11, 15, 30, 35, 36, 37, 38, 61, 63, 67, 69, 71, 74, 97, 119}},
    {SystemColorTag | COLOR_BTNFACE, {57, 59, 120}},
    {SystemColorTag | COLOR_BTNTEXT, {58, 60, 62, 64, 68, 70, 72}},
    {SystemColorTag | COLOR_INFOBK, {121, 123}},
    {SystemColorTag | COLOR_INFOTEXT, {122, 124}},
};
// Ids here get listed = false in MakeColor; the others keep the default of true.
const int16_t UnlistedColours[] = {2, 3, 8, 46, 47, 54, 57, 58, 59, 60, 61, 62, 63, 64, 67, 68, 69, 70, 71, 72, 77};

struct PenGroup {
  int style;
  int width;
  std::vector<int16_t> ids;
};
// Colour items that also draw lines. In GDI a width of 0 still gives a one pixel pen, and PS_DOT
// needs a width of 1 or less to come out dotted.
const PenGroup Pens[] = {
    {PS_SOLID, 1, {19, 21, 22, 52, 55, 78, 79, 135}},
    {PS_SOLID, 2, {31}},
    {PS_SOLID, 0, {36, 37}},
    {PS_DOT, 0, {87, 88, 89, 90}},
    {PS_DOT, 1, {91}},
};

// Starts from defaults and lets the group tables override them. Id 87, for example, gets colour
// 0x0000A8, stays listed, and takes a PS_DOT pen of width 0 from Pens.
BuiltInColor MakeColor(int16_t id, const char* name, bool lineStyle) {
  // Built once, on the first call, and then reused for the remaining rows. The lambda captures
  // nothing, so its inner id has no connection with the parameter.
  static const std::map<int16_t, uint32_t> colours = [] {
    std::map<int16_t, uint32_t> m;
    for (const ColourGroup& group : DefaultColours)
      for (int16_t id : group.ids) m[id] = group.colour;
    return m;
  }();
  // An id found in no group keeps white, is listed, and has pen style -1 with width 0, which marks
  // an item without a pen of its own.
  BuiltInColor item{id, name, 0xFFFFFF, true, -1, 0, lineStyle};
  auto found = colours.find(id);
  if (found != colours.end()) item.colour = found->second;
  for (int16_t unlisted : UnlistedColours)
    if (unlisted == id) item.listed = false;
  // Line styles start with a solid one pixel pen. This has to come before the scan of Pens, so
  // that an entry there could still replace it.
  if (lineStyle) {
    item.penStyle = PS_SOLID;
    item.penWidth = 1;
  }
  for (const PenGroup& pen : Pens)
    for (int16_t penId : pen.ids)
      if (penId == id) {
        item.penStyle = pen.style;
        item.penWidth = pen.width;
      }
  return item;
}

}  // namespace

// Returns the rows in ascending id order: 2 to 96, then 97 to 119, then 120 to 140. The order is
// made by the three loops, not by a sort, so moving a loop changes the registration order.
const std::vector<BuiltInColor>& BuiltInColors() {
  static const std::vector<BuiltInColor> table = [] {
    // The line-style names outlive the table.
    static char lineNames[LineStyleCount][16];
    std::vector<BuiltInColor> rows;
    for (const NamedId& row : FirstColors) rows.push_back(MakeColor(row.id, row.name, false));
    for (int n = 0; n < LineStyleCount; ++n) {
      // The shown number is one above the index: n = 0 gives id 97 with number 1, and n = 22 gives
      // id 119 with number 23. The row keeps only the pointer, which is why the text is written to
      // the static buffer and not to a local one.
      snprintf(lineNames[n], sizeof lineNames[n], "缺省指标线%d", n + 1);
      rows.push_back(MakeColor(static_cast<int16_t>(FirstLineStyleId + n), lineNames[n], true));
    }
    for (const NamedId& row : LaterColors) rows.push_back(MakeColor(row.id, row.name, false));
    return rows;
  }();
  return table;
}

// Rows are not sorted by id (2002 stands before 2001), and two rows share the id -1, so an id is
// not a unique key here and a search for -1 would meet the F10 row first.
const std::vector<BuiltInFont>& BuiltInFonts() {
  static const std::vector<BuiltInFont> table = {
      {2000, "Velmor菜单体文本", "楷体_GB2312", 14, true, false},
      {2002, "Velmor菜单标题文本", "楷体_GB2312", 35, true, false},
      {2001, "指数条", "宋体", 12, true, true},
      {2003, "固定文本", "宋体", 16, true, true},
      {2004, "名称标题文本", "宋体", 16, true, true},
      {2005, "报表字段文本", "宋体", 16, true, true},
      {2006, "报表固定文本", "宋体", 16, true, true},
      {2007, "报表动态文本", "System", 16, false, true},
      {2008, "Tab标签文本", "宋体", 12, false, true},
      {-1, "F10资讯Tab标签文本", "宋体", 16, false, false},
      {-1, "页面Tab标签文本", "宋体", 14, false, false},
      {2010, "横向坐标", "Arial", 12, false, true},
      {2011, "纵向坐标", "Arial", 12, false, true},
      {2012, "放大倍数", "Arial", 12, false, false},
      {2013, "图元顶部标题", "Arial", 12, false, true},
      {2014, "图元内文本", "Arial", 12, false, true},
      {2015, "浮动小窗口文本", "Arial", 14, false, false},
      {2016, "打印标题文本", "宋体", 14, false, true},
      {2017, "打印页脚文本", "宋体", 12, false, true},
      {2018, "报表动态提示文本", "Arial", 14, false, true},
      {2019, "报价代码字体", "system", 16, true, true},
      {2020, "标题代码字体", "system", 16, true, true},
      {2021, "TIP提示标题字体", "Arial", 12, true, true},
      {2022, "TIP提示文本字体", "Arial", 12, false, true},
      {2023, "右边小图表格字体", "System", 14, true, true},
      {2024, "表格大字报价字体", "Courier New", 19, true, false},
      {2025, "成本分布云文本", "System", 16, true, true},
      {2026, "浮动牌字体", "微软雅黑", 16, true, true},
  };
  return table;
}

// The kind decides how number is read. In kind 1 rows it is a single bit, different for each row,
// so the flags can be combined in one mask: 4002 and 4003 together give 0x1 | 0x2 = 0x3. In kind 2
// rows it is a control number that doesn't follow the id order (4025 has 26177, 4027 has 26171),
// so it can't be computed from the id. Kind 2 defaults are text even when they hold a number, such
// as "500", and some join a number and a label with a comma.
const std::vector<BuiltInSetting>& BuiltInSettings() {
  static const std::vector<BuiltInSetting> table = {
      {4000, "分时图, 横坐标", 1, 0x8, ""},
      {4001, "分时图, 纵坐标", 1, 0x10, ""},
      {4002, "日线图, 最大最小值加亮显示", 1, 0x1, ""},
      {4003, "日线图, 横坐标", 1, 0x2, ""},
      {4004, "日线图, 纵坐标", 1, 0x4, ""},
      {4005, "日线图, 从右边开始缩放", 1, 0x20, ""},
      {4006, "日线图, 纵向从底部开始缩放", 1, 0x40, ""},
      {4007, "分时图, 纵坐标右边显示", 1, 0x800, ""},
      {4008, "日线图, 曲线任意拖放", 1, 0x1000, ""},
      {4009, "日线图, 不同股票图形叠加", 1, 0x2000, ""},
      {4010, "日线图, 可删除副图", 1, 0x4000, ""},
      {4011, "日线图, 纵向年月日星期显示", 1, 0x8000, ""},
      {4012, "日线图, 当前点需要数据提示", 1, 0x10000, ""},
      {4013, "日线图, 显示除权详细文本", 1, 0x20000, ""},
      {4014, "日线图, 自动除权", 1, 0x40000, ""},
      {4015, "日线图, 向后除权", 1, 0x80000, ""},
      {4016, "日线图, 纵坐标右边显示", 1, 0x100000, ""},
      {4017, "行情报价, 有行情更新时高亮显示", 1, 0x4000000, ""},
      {4019, "自动换页时间", 2, 26165, "1"},
      {4020, "涨速比较时间", 2, 26166, ""},
      {4021, "公告新闻保存", 2, 26167, ""},
      {4022, "买入交易费率", 2, 26168, ""},
      {4023, "卖出交易费率", 2, 26169, ""},
      {4024, "多日线天数", 2, 26170, "10"},
      {4025, "主力大单门限", 2, 26177, "500"},
      {4026, "登陆获取最快站点", 2, 26178, "2"},
      {4027, "预警时间间隔", 2, 26171, ""},
      {4028, "多分钟线5分钟数", 2, 26172, "120"},
      {4029, "日线资料存储", 2, 26173, ""},
      {4030, "分笔成交存储", 2, 26174, ""},
      {4031, "默认主图", 2, 26186, "K线"},
      {4032, "多图组合", 2, 26187, "2*2"},
      {4033, "报价分析表格线", 2, 26188, "4,无表格线"},
      {4034, "报表分析表格线", 2, 26189, "4,无表格线"},
      {4035, "财务分析系列表格线", 2, 26190, "1,横向表格线"},
      {4036, "未完成的收益测试", 2, 26191, ""},
      {4037, "多分时组合", 2, 26192, "10"},
      {4038, "中价计算方法", 2, 26193, ""},
      {4039, "计算条件选股, 交易系统时权息校正", 2, 26207, ""},
      {4040, "权息校正时调整成交量成交额", 2, 26208, ""},
      {4041, "自动从本地盘读取数据", 2, 26209, "1"},
      {4042, "开机自动启动预警", 2, 26210, "1"},
      {4043, "关闭系统时候显示提示", 2, 26211, "1"},
      {4044, "系统登录连接后自动更新:系统板块/除权数据/财务数据", 2, 26212, "1"},
      {4045, "快速隐藏时候显示提示", 2, 26213, "1"},
      {4046, "关闭系统时候保存布局", 2, 26217, "1"},
      {4047, "快速隐藏热键", 2, 26228, "131194"},
      {4048, "窗口风格", 2, 26194, "1, 单窗口风格"},
      {4049, "TIP提示文本显示最大行数", 2, 26175, "10"},
      {4050, "TIP提示自动激活等待时间", 2, 26176, "800"},
      {4051, "状态栏使用Windows标准风格", 2, 26214, "0"},
      {4052, "多分时组图中，不使用多图组合", 2, 26215, "1"},
  };
  return table;
}
