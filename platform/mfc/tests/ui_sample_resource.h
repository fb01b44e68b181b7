// Ids of the framework tests' sample dialog.
#define IDD_TRADE 2101
#define IDC_ACCOUNT 2001
#define IDC_QTY 2002
#define IDC_PRICE 2003
#define IDC_METAL 2004
#define IDC_MARKET 2005
#define IDC_BUY 2006
#define IDC_SELL 2007
#define IDC_CONFIRM 2008
#define IDC_HISTORY 2009
#define IDS_APP 2200
// Property pages of the sheet tests.
#define IDD_PAGE_ACCOUNT 2110
#define IDD_PAGE_LIMITS 2111
#define IDD_PAGE_DONE 2112
#define IDC_PAGE_NAME 2120
#define IDC_PAGE_FLAG 2121
#define IDC_PAGE_LIMIT 2122
#define IDB_MARKS 2300
