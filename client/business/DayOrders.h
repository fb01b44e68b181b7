#pragma once
// The customer's orders of the day from the server's paged list of today's
// orders, and the settling of the pre-orders whose sending was in flight
// when the client last ended.
#include <vector>

#include "client/business/PreOrderMgr.h"

// Rows asked for a page of the list.
constexpr int kDayOrderPageSize = 50;

// Every page of the list, in order; false when a page did not come (a
// failed exchange, or a page other than the one asked for), and then `out`
// holds only what came.
bool QueryDayOrders(std::vector<DayOrder>& out, int pageSize = kDayOrderPageSize);

// After the login: when records of the store wait with their outcome
// unknown, asks for the day's orders and settles the records once the whole
// list has come; on part of the list nothing is settled. The number of
// records marked failed, or -1 when the list did not come whole.
int SettleUnknownPreOrdersWithDayOrders(CPreOrderMgr& store, int pageSize = kDayOrderPageSize);
