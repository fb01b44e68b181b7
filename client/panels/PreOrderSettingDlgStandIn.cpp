// Stand-in for the pre-order dialog: it keeps the order and answers Cancel.
#include "client/panels/PreOrderSettingDlg.h"

namespace {
OrderParam g_lastOrder;
int g_openCount = 0;
}  // namespace

CPreOrderSettingDlg::CPreOrderSettingDlg(const OrderParam& order, CWnd*) : m_order(order) {}

int CPreOrderSettingDlg::DoModal() {
  g_lastOrder = m_order;
  ++g_openCount;
  return IDCANCEL;
}

const OrderParam& CPreOrderSettingDlg::LastOrder() { return g_lastOrder; }
int CPreOrderSettingDlg::OpenCount() { return g_openCount; }
