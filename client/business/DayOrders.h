#pragma once
// The customer's orders and matches of the day from the server's paged lists
// of today's orders and matches; the settling of the pre-orders whose sending
// was in flight when the client last ended; and the order book's catching up
// with what the broadcasts did not bring while the long link was away.
#include <vector>

#include "client/business/PreOrderMgr.h"
#include "client/trade/BroadcastRecords.h"

// Rows asked for a page of the lists.
constexpr int kDayOrderPageSize = 50;

// Every page of the list, in order; false when a page did not come (a
// failed exchange, or a page other than the one asked for), and then `out`
// holds only what came.
bool QueryDayOrders(std::vector<DayOrder>& out, int pageSize = kDayOrderPageSize);
// The same list as the order book's records: instrument, trade type (from
// the order's transaction code, else its market and offset flag), price,
// lots, remaining lots, local and exchange order numbers, status, apply
// time and order type.
bool QueryDayOrderRecords(std::vector<OrderRecord>& out, int pageSize = kDayOrderPageSize);
// The list of the day's matches as the order book's records.
bool QueryDayMatchRecords(std::vector<MatchRecord>& out, int pageSize = kDayOrderPageSize);

// After the login: when records of the store wait with their outcome
// unknown, asks for the day's orders and settles the records once the whole
// list has come; on part of the list nothing is settled. The number of
// records marked failed, or -1 when the list did not come whole.
int SettleUnknownPreOrdersWithDayOrders(CPreOrderMgr& store, int pageSize = kDayOrderPageSize);

// What a catching up brought into the order book.
struct BookCatchUp {
  bool whole = false;  // both lists came to their last page
  int orders = 0;      // orders added or brought forward
  int matches = 0;     // matches added
};
// Asks for the day's orders, then the day's matches, and merges them into
// the order book as their broadcasts would have: an order the book holds
// is brought forward only where a broadcast could bring it (an ended order
// stays as it is), a match the book holds is not added again, and every
// change is told to the order and match windows. Orders go first, in the
// list's order, so the windows list a match under its order. What a list cut
// short brought is merged all the same.
BookCatchUp CatchUpOrderBook(int pageSize = kDayOrderPageSize);
