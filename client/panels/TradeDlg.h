#pragma once
// The order-entry panel of the trading panels: the dialog on which the
// customer enters an order. Other windows only ask whether a window object
// is one (its run-time class).
#include <afxwin.h>

class CTradeDlg : public CDialog {
    DECLARE_DYNAMIC(CTradeDlg)

public:
    explicit CTradeDlg(CWnd* parent = nullptr);
};
