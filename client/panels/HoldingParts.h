#pragma once
// What the holdings and quote panels share: their column files (written
// with every column of the list when the program folder has none yet), a
// cell written by column key and the order tip of a single order.
#include <string>
#include <utility>
#include <vector>

#include <afxwin.h>

#include "client/trade/TradeRecords.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/ListControl.h"
#include "client/shell/MainPanels.h"

// A window's notification groups given up once: nothing when `registered`
// is null, which it is afterwards.
void UnregisterGroups(HWND& registered, const std::vector<int>& groups);

// The scheme's price table font, the quote lists' font, attached to
// `holder` (which never owns it); null where the scheme names none.
CFont* PriceTableFont(CFont& holder);

// Notification groups and messages of the holdings and quote panels.
constexpr int kGroupListSettings = 8;
constexpr int kGroupFavourites = 10;
constexpr int kGroupFunds = 23;
constexpr int kGroupInstState = 28;
constexpr int kGroupFloatPL = 50;
constexpr int kGroupAccountInfo = 49;
constexpr UINT kMsgFundsUpdated = 3123;
constexpr UINT kMsgFundsRefill = 3116;
constexpr UINT kMsgTotalFloatPL = 3117;
constexpr UINT kMsgPosiFloatPL = 3150;
constexpr UINT kMsgInstState = 3059;
constexpr UINT kMsgFavouritesSaved = 3074;
// Messages to the main window (and kMsgOpenCloseTrial of the shell).
constexpr UINT kCommandFundTransfer = 1034;
constexpr UINT kCommandTakeDelivery = 1035;

// The column file of the list name; written with the columns given (key,
// caption) when it names no columns yet.
std::string HoldingColumnFile(const std::string& listName,
                              const std::vector<std::pair<const char*, const char*>>& columns);
// The same, for a list whose columns have widths of their own (one a
// column): a file the program writes gets them, and so does one it wrote
// before with the columns and plain default widths of its generator (a list
// without a column settings page, whose widths no user set); a file with
// other columns or widths is the user's and stays as it is.
std::string FittedColumnFile(const std::string& listName,
                             const std::vector<std::pair<const char*, const char*>>& columns,
                             const std::vector<int>& widths);
// Writes the text into the row's cell of the keyed column; a key without a
// column is skipped.
void SetCellByKey(CListControl& list, int row, const char* key, const std::string& text);
// A text of the language section "Tips" or "Custom".
std::string TipsText(const char* key, const char* text);
std::string CustomText(const char* key, const char* text);
// The result tip of one order (kind 4, popped up) when the tip mode lets
// a result of that outcome show: the order line, "提示信息" and the answer.
// A failure the mode does not show is kept unread without popping up.
void ShowOrderResultTip(const OrderParam& order, int result, const std::string& answer, int tipMode);
// Whether a tip mode shows successes (0, 1) or failures (0, 2).
bool TipModeShowsSuccess(int mode);
bool TipModeShowsFailure(int mode);
