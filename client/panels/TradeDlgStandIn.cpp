// Stand-in for the order-entry panel: a dialog class with its run-time class
// and no template, controls or behaviour of its own.
#include "client/panels/TradeDlg.h"

IMPLEMENT_DYNAMIC(CTradeDlg, CDialog)

CTradeDlg::CTradeDlg(CWnd* parent) : CDialog(0u, parent) {}
