#pragma once
// The rules of the pledge and lending windows that need no window: the
// weight check of one detail line against its variety, the hint of a
// variety's minimum and step, the checks of the pledge application form in
// their order, the request's detail list with its total, and the test for
// repeated lines. Weights and their sums are grams in 64 bits.
#include <cstdint>
#include <string>
#include <vector>

#include "tradeapi/NestedMsg.h"

struct VarietyInfo;

// One detail line of an application, as the detail editor fills it.
struct ImpawnLendDetailInfo {
  std::string variety_id;
  std::string acct_no;
  std::int64_t weight = 0;
  std::string stor_id;
};

// Kinds of detail line: what the line means selects the editor's caption
// and the word of its hint and messages.
enum DetailKind { kDetailImpawn = 0, kDetailLend, kDetailImpawnCancel, kDetailLendReturn, kDetailLendTake };
const char* DetailKindWord(int kind);
const char* DetailKindCaptionKey(int kind);

// A variety's minimum weight and weight step, each truncated to whole grams.
struct WeightRule {
  std::int64_t minimum = 0;
  std::int64_t step = 0;
};
WeightRule WeightRuleOf(const VarietyInfo& variety);

// "最小提货重量:1000  提货步长:100  提货单位:克" for the variety.
std::string WeightHint(const VarietyInfo& variety, int kind);

// Reads a weight text as the edit holds it: leading blanks, an optional
// sign, then digits; 0 when it does not start with a number. Values beyond
// 64 bits are clamped.
std::int64_t ReadWeight(const std::string& text);

// The weight check of the detail editor (the text as typed): empty when it
// passes, else the message to show. A step of 0 or below means "no step
// rule" and is logged.
std::string CheckDetailWeight(const std::string& text, const VarietyInfo& variety, int kind);

// The application form of the pledge window as its checks read it; dates
// are "%Y%m%d" texts.
struct ImpawnForm {
  int detailRows = 0;
  std::string contactNo, loanNo;
  std::string applyDate, startDate, dueDate;
  std::string days;
  std::string impawnFlag;  // empty when no declaring party is selected
  std::string inSeat, outSeat, inCustId, outCustId, outAcct, inAcct;
  std::string loanBal;
};
// The first failing check: its message and the control that takes the
// focus; an empty message when the form passes.
struct FormFault {
  std::string message;
  int focusId = 0;
};
FormFault CheckImpawnForm(const ImpawnForm& form);

// Whole days from one "%Y%m%d" date to another (negative when the second is
// earlier); 0 when either is no date.
long DaysBetween(const std::string& from, const std::string& to);

// One line of a detail list as the list shows it.
struct DetailRow {
  std::string acctNo, storName, varietyName, weight;
};
// The request's nested list of the lines: per line the registration
// number, the customer number, the warehouse and variety ids (from their
// names through the caches) and the weight as shown.
struct DetailList {
  ArrayListMsg list;
  int count = 0;
  std::int64_t total = 0;
  std::string varietyId, storId;  // only for a single line
};
DetailList BuildDetailList(const std::vector<DetailRow>& rows, const std::string& registrationNo);
// True when no two lines share customer number, variety and warehouse.
bool DetailsAreDistinct(const std::vector<DetailRow>& rows);
// What refuses a detail list before it is sent, asked in this order: no
// line (`noLines`), two lines alike (`alike`), a total beyond the request's
// 32 bits; null when nothing does.
const char* RefusedDetails(const std::vector<DetailRow>& rows, const DetailList& details, const char* noLines,
                           const char* alike);

// A list cell's date ("2015-03-02" or "20150302") as "%Y%m%d"; empty when
// it is no calendar date.
std::string CellDate(const std::string& text);

// The customer's own customer number in every window of the folder: the
// account number of the customer information, the login user id while that
// is not known.
std::string OwnCustomerNumber();

// The lending application form as its checks read it.
struct LendForm {
  int detailRows = 0;
  std::string contactNo;
  bool principalShown = true;
  std::string principal;
  std::string applyDate, dueDate;
  std::string days, rate;
  std::string lendFlag;
  bool inSeatShown = true, outSeatShown = true;
  std::string inSeat, outSeat, inCustId, outCustId, outAcct, inAcct;
};
FormFault CheckLendForm(const LendForm& form);
