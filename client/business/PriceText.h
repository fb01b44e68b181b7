#pragma once
// Price, amount and order texts of the business data layer: price texts with
// as many decimals as the instrument's tick (0.01 for an instrument the table
// does not hold), the "--" of market orders, kilogram texts, lots from a
// weight, and the three order descriptions of confirmations and logs. Texts
// for request fields carry no grouping commas; texts shown carry them.
#include <string>

#include "client/trade/TradeRecords.h"

// The tick of an instrument: the table's, or 0.01 when it does not hold it.
double GetInstTick(const std::string& instId);

// The value with exactly as many decimals as the instrument's tick, grouped
// with ",".
std::string FormatInstPrice(double value, const std::string& instId);
// FormatInstPrice without the grouping commas: the form of request fields.
std::string FormatInstPricePlain(double value, const std::string& instId);
// A price text of an answer: empty stays empty; otherwise normalised, read
// and formatted by FormatInstPrice.
std::string FormatPriceText(const std::string& text, const std::string& instId);
// "--" for trade kinds 8 and 9 and for market instructions (except "3");
// otherwise FormatInstPrice of the order's price.
std::string FormatOrderPrice(const OrderParam& order);
// True within 1e-6 of zero.
bool IsZeroPrice(double value);
// The price moved by a number of ticks of the instrument; unchanged when the
// table does not hold the instrument.
double AddTicksToPrice(double price, int ticks, const std::string& instId);

// Grams as kilograms: at most three decimals, trailing zeros dropped.
std::string FormatGramsAsKg(double grams);
// Whole lots of a weight (integer division by the rounded measure unit); 0
// when the instrument is not held or its unit rounds to 0.
int GetLotsFromWeight(double weight, const std::string& instId);
// The storage key of an instrument's variety: the variety name of its
// variety id, market field 1; an empty code when the table does not hold the
// instrument.
InstKey GetVarietyKeyOfInst(const std::string& instId);

// Fills direction, trade kind, amount and price of an order from the
// customer's storage (spot) or positions (deferred, forward) and the cached
// quote. False when the instrument key is empty or the table does not hold
// the instrument.
bool FillDefaultOrder(OrderParam& order);

// "下单: <inst> <trade type> <n>手[ 价格: <price>]".
std::string FormatOrderSummary(const OrderParam& order);
// The four labelled lines of an order confirmation.
std::string FormatOrderConfirm(const OrderParam& order);
// "<inst>以价格<price> <trade type> <n>手".
std::string FormatOrderLine(const OrderParam& order);
// The text followed by ten times the seconds since today's local midnight.
std::string MakeTimeSerial(const std::string& text);
