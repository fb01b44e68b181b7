/*
 * Maps command ids to the way they are handled and supplies the plain window that stands in for a
 * command's own. The lookup is a binary search over a constant table, so it depends on the order
 * of the rows. The window never destroys itself: OK, Cancel and WM_CLOSE all lead to OnCancel,
 * which sends the main window a message carrying the window object and leaves the destruction to
 * it.
 */
#include "client/shell/CommandWindows.h"

#include <algorithm>

#include "client/shell/ShellResource.h"

namespace {
using K = CommandKind;
// Rows must stay in ascending id order, or FindCommand misses entries. Ids may have gaps, and
// several commands may share a template and differ by mode: 1026, 1027 and 1124 all use 123, with
// modes 0, 1 and 3.
constexpr CommandEntry kCommands[] = {
    {1025, K::kLockScreen, 0, 0, "锁屏"},
    {1026, K::kOpen, 0, 123, "修改登录密码"},
    {1027, K::kOpen, 1, 123, "修改资金密码"},
    {1028, K::kOpen, -1, 124, "客户信息"},
    {1029, K::kExit, -1, 0, ""},
    {1030, K::kOpen, -1, 125, "平仓试算"},
    {1031, K::kDeliveryQuotes, -1, 120, "交收行情"},
    {1032, K::kOpen, -1, 126, "交易状态"},
    {1033, K::kOpen, -1, 127, "合约代码详情"},
    {1034, K::kOpen, -1, 128, "银行转账"},
    {1035, K::kOpen, -1, 129, "提货"},
    {1036, K::kOpen, -1, 130, "资金库存及持仓明细"},
    {1037, K::kOpen, -1, 131, "日结单查询"},
    {1038, K::kOpen, -1, 132, "月结单查询"},
    {1039, K::kOpen, -1, 133, "强平单查询"},
    {1040, K::kOpen, -1, 134, "会员公告"},
    {1041, K::kOpen, -1, 136, "当日委托流水"},
    {1042, K::kOpen, -1, 137, "当日成交流水"},
    {1044, K::kOpen, -1, 138, "当日持仓明细"},
    {1045, K::kOpen, -1, 139, "出入金明细"},
    {1046, K::kOpen, -1, 140, "历史委托流水"},
    {1047, K::kOpen, -1, 141, "历史成交流水"},
    {1048, K::kOpen, -1, 142, "历史持仓明细"},
    {1049, K::kOpen, -1, 143, "历史库存明细"},
    {1050, K::kOpen, -1, 144, "历史资金变动流水"},
    {1051, K::kOpen, -1, 145, "历史资金查询"},
    {1052, K::kOpen, -1, 146, "费用明细查询"},
    {1053, K::kOpenIfMade, -1, 147, "清除缓存数据"},
    {1054, K::kOpen, -1, 151, "选项设置"},
    {1056, K::kHelp, -1, 0, ""},
    {1057, K::kOpen, -1, 153, "测试"},
    {1071, K::kLogout, -1, 0, ""},
    {1076, K::kOpen, -1, 194, "质押申请"},
    {1077, K::kOpen, -1, 196, "租借申请"},
    {1078, K::kOpen, -1, 199, "质押注销申请"},
    {1079, K::kOpen, -1, 197, "租借还金申请"},
    {1080, K::kOpen, -1, 201, "租借提货申请"},
    {1081, K::kOpen, -1, 203, "ETF交易"},
    {1082, K::kOpen, -1, 204, "ETF绑定"},
    {1094, K::kOpen, -1, 217, "定价交易"},
    {1095, K::kOpen, -1, 215, "参考价录入"},
    {1096, K::kOpen, -1, 225, "充抵物参数查询"},
    {1097, K::kOpen, -1, 223, "已生效冲抵流水查询"},
    {1098, K::kOpen, -1, 224, "历史申请流水查询"},
    {1111, K::kOpen, -1, 15010, "充抵品质押申请"},
    {1112, K::kOpen, -1, 15011, "充抵品质押注销申请"},
    {1114, K::kOpen, -1, 15012, "本外币结售汇"},
    {1116, K::kCustomerInfo, -1, 15018, "客户信息对话框"},
    {1117, K::kOpen, -1, 15014, "资金账户"},
    {1118, K::kOpen, -1, 15016, "第三方机构"},
    {1119, K::kOpen, -1, 15021, "操作员管理"},
    {1120, K::kOpen, -1, 15024, "业务类型"},
    {1121, K::kLegalDocs, 0, 15025, "未签订法律文本"},
    {1122, K::kOpen, -1, 15027, "已签订法律文本查询"},
    {1123, K::kSeatSwitch, 1, 15020, "切换登陆席位"},
    {1124, K::kOpen, 3, 123, "修改操作员密码"},
    {1125, K::kOpen, -1, 15028, "实际费率查询"},
    {1126, K::kOpen, -1, 15029, "活动查询"},
    {1139, K::kOpen, -1, 15031, "积分兑换"},
    {1140, K::kOpen, -1, 15030, "客户积分查询"},
    {1141, K::kLegalDocsToSign, 2, 15025, "未签订法律文本"},
    {1146, K::kOpen, 0, 258, "销户"},
    {1147, K::kOpen, -1, 259, "信息变更"},
    {1148, K::kOpen, 1, 258, "销户"},
    {1149, K::kOpen, 0, 270, "出入金账户维护"},
    {1150, K::kOpen, 1, 270, "出入金账户维护"},
    {1151, K::kOpen, 2, 270, "出入金账户维护"},
    {1152, K::kOpen, 2, 258, "销户"},
    {1153, K::kOpen, -1, 272, "重置资金密码"},
    {1154, K::kOpen, -1, 273, "大边占用保证金查询"},
    {1155, K::kDeliveryContacts, -1, 274, "提货联系人维护"},
    {1156, K::kOpen, -1, 281, "白银定价交易"},
    {1157, K::kOpen, -1, 284, "白银参考价录入"},
};
// Has static storage like the table, so the reference FindCommand returns stays valid in either
// case.
constexpr CommandEntry kNoCommand = {0, K::kNone, -1, 0, ""};
}  // namespace

// lower_bound gives the first row whose id is not below the one asked for, so the id must still be
// compared. For 1043 it stops at 1044 and the answer is kNoCommand; for an id above 1157 it gives
// the end, which is tested before the row is read.
const CommandEntry& FindCommand(int id) {
  const auto* end = kCommands + sizeof kCommands / sizeof kCommands[0];
  const auto* it = std::lower_bound(kCommands, end, id, [](const CommandEntry& e, int value) { return e.id < value; });
  return it != end && it->id == id ? *it : kNoCommand;
}

const CommandEntry* CommandTable(size_t* count) {
  *count = sizeof kCommands / sizeof kCommands[0];
  // The caller gets the table itself, not a copy; count is written without a test and must not be
  // null.
  return kCommands;
}

BEGIN_MESSAGE_MAP(CCommandWindow, CBaseDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CCommandWindow::CCommandWindow(CWnd* mainWindow, const std::string& caption, int commandId)
    : CBaseDialog(IDD_COMMAND_WINDOW, mainWindow, false),
      m_mainWindow(mainWindow),
      m_caption(caption),
      m_commandId(commandId) {}

// Makes the window modeless, so the call returns at once and the object must outlive it.
BOOL CCommandWindow::Create() { return CDialog::Create(IDD_COMMAND_WINDOW, m_mainWindow); }

BOOL CCommandWindow::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetWindowText(m_caption.c_str());
  // With the caption 平仓试算 the text reads “平仓试算”功能将在后续版本中提供。
  SetDlgItemText(IDC_COMMAND_TEXT, ("“" + m_caption + "”功能将在后续版本中提供。").c_str());
  return TRUE;
}

// The base class's OnOK would call EndDialog, which only hides a modeless dialog and leaves the
// window and its object behind.
void CCommandWindow::OnOK() { OnCancel(); }

// SendMessage returns only after the main window has handled the request, and this object may be
// deleted by then, so no member may be touched after it. Without a live main window nothing is
// sent and the window stays.
void CCommandWindow::OnCancel() {
  // A modeless window is destroyed by the main window, which forgets it.
  if (m_mainWindow && m_mainWindow->GetSafeHwnd())
    m_mainWindow->SendMessage(kMsgCommandWindowClosing, reinterpret_cast<WPARAM>(this), 0);
}

void CCommandWindow::OnClose() { OnCancel(); }
