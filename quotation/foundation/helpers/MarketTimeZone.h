#pragma once
// The time zone of the market side. The quote servers count time in Beijing
// time (UTC+8), and so do the market data and the files the market program
// keeps, so the market program and the quote library read local time in
// that zone: a process whose environment names a zone (TZ, even an empty
// one) keeps it, any other gets Beijing time.
//
// The zone is the process's own. Changing the environment while another
// thread reads it (every local-time conversion does) is a data race, so the
// zone is settled once, on the main thread, before any other thread runs:
// the market program at the start of `main`, the quote library when it is
// loaded (for hosts that did not settle it). A process whose zone is
// settled already is left as it is: nothing is written then.

// The Beijing time zone in the form of TZ.
constexpr char MarketTimeZone[] = "CST-8";

// Settles the process's zone as above and makes the C run time use it.
void UseMarketTimeZone();
