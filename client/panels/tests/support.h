#pragma once
// Helpers of the trading panels' tests: a recorder in place of the trade
// handler's order and cancel calls, answers for the confirmation boxes and
// message boxes, the options the panels read set to known values, and an
// instrument with a quote.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <afxwin.h>

#include "client/business/QuoteCache.h"
#include "client/trade/TradeRecords.h"
#include "client/controls/ListControl.h"
#include "client/messages/MsgOrder.h"

namespace panelstest {

// Records every order and cancellation instead of sending it; answers with
// the result and return code set.
class OrderRecorder {
 public:
  OrderRecorder();
  ~OrderRecorder();
  struct Sent {
    OrderParam order;
    int mode;
  };
  std::vector<Sent> orders;
  std::vector<std::string> cancels;  // the order numbers
  std::vector<int> cancelModes;
  int result = 0;
  std::string code = "00000000";
  int cancelResult = 0;
};

// Answers each modal dialog (not message boxes) as it comes: OK, Cancel, or
// OK with "下次不再提醒" ticked; the titles and bodies of the dialogs seen.
class DialogAnswers {
 public:
  enum Answer { kOk, kCancel, kOkNoAsk };
  explicit DialogAnswers(std::vector<Answer> answers);
  ~DialogAnswers();
  std::vector<std::string> titles;
  std::vector<std::string> bodies;
  std::vector<Answer> answers;
  size_t next = 0;
};

// The options the panels read, at known values (every confirmation off, no
// risk limits); the configuration's paths point into a folder of the test.
void ResetOptions();
// An instrument of the table (deferred, tick 0.01, 1000 g a lot) with a quote.
void AddInstWithQuote(const std::string& id, double last, double bid, double ask, double lower, double upper,
                      int marketKind = 1);
// The user settings file's value of a key of section [System].
std::string UserOption(const std::string& key);

// A cell's text by column key, and the text colour given to a row's first
// cell (0 when none was given).
std::string Cell(CListControl& list, int row, const char* key);
COLORREF RowTextColor(CListControl& list, int row);
// Selects exactly the rows.
void SelectRows(CListCtrl& list, std::initializer_list<int> rows);

// Keeps a copy of every order proposal of group 54 (3092) and its lParam.
class ProposalCatcher : public CWnd {
 public:
  ProposalCatcher();
  ~ProposalCatcher() override;
  std::vector<std::pair<OrderParam, LPARAM>> proposals;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace panelstest
