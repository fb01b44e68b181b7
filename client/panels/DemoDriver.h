#pragma once
// The demonstration run of the trading client: when the environment names a
// screenshot file (CORVANE_DEMO_SCREENSHOT), the client logs in by itself
// with synthesised keyboard and mouse input (account, password and
// verification code from CORVANE_DEMO_USER, CORVANE_DEMO_PASSWORD and
// CORVANE_DEMO_CODE), answers its message boxes, writes a picture of the
// main window to that file, prints the file's path and ends as a user would
// (Esc, then Yes). With CORVANE_DEMO_TRADE naming an instrument it first
// orders one lot of it at the ask through the order panel, confirms, waits
// for the match (30 s, or CORVANE_DEMO_MATCH_WAIT seconds) and the
// position's change, prints what happened and takes the picture with the
// order flow in front. With CORVANE_DEMO_FOLLOW=N it
// then keeps the main window for N seconds, measures the largest delay of
// a 10 ms timer of the UI thread meanwhile and prints it. With
// CORVANE_DEMO_STATEMENT=1 it opens the daily statement query from its menu
// command, queries, prints the statement window's title and whether it
// offers the confirmation, writes its picture beside the main window's
// ("<file>.statement.png") and confirms it. With CORVANE_DEMO_WINDOWS=ID,ID,...
// (or "menu": every command of the main window's menus, in menu order) it
// sends each command to the main window in turn, prints the title, size and place
// of the window it opened ("command N window ...", or "command N opened no
// window") and writes its picture ("<file>.N.png"); the questions a command
// asks as it opens are declined (no exit, no logout, no clearing), and a
// modal window it runs is reported as its window and closed (the lock
// screen with the password); with CORVANE_DEMO_PLACES=1 it then prints the
// size and place of each of their windows still open ("command N window at
// last ..."). With CORVANE_DEMO_PAGES=1 it brings every page
// of the main window's tab panels to the front in turn, prints its kind and
// title ("page N ...") and pictures the main window ("<file>.pageN.png").
// With CORVANE_DEMO_ORDERS=ITEM;ITEM;... it walks orders as the customer
// enters them, each in turn once the one before was answered, and prints
// each outcome ("walk N: ..."): the new order's state, kind and side, the
// failed order's prompt, the message boxes met, and the holdings after it.
// An item is "INST,SIDE,KIND,PRICE,LOTS" in the order panel (side b or s;
// kind open, close, today, delivery, neutral, defer or several joined by
// "+", "-" for the instrument's own; price ask+N, bid-N, up+N or down-N
// ticks, a number, or "-" for what the panel shows), the same after "pre:"
// through the pre-order button (kept locally, sent by hand) or after
// "brisk:" in the quick order panel; "sendpre" double-clicks the newest
// pre-order, "cancelall" presses the order flow's cancel-all, "defermode"
// shows the order panel's delivery kinds as the trade options do,
// "page:N" reports and pictures page N ("<file>.walkN.png") and "dbl:N,ROW"
// double-clicks a row of list page N. In the conditional-order window
// (shown over the main window when the layout lacks it):
// "timed:INST,SIDE,KIND,PRICE,LOTS,SECONDS" an order of the timed page due
// SECONDS from now, "stop:INST,long|short,PROFIT,LOSS,LOTS" the take-profit
// and stop-loss orders of a held position ("-" for a price not set); each
// reports the pre-orders it added and the order one of them sent.
// "stopsetting:INST,LOSS,PROFIT,server|local" saves the stop settings of an
// instrument (ticks from the opening price) as their option page does.
// "tab:KIND" clicks the tab of page KIND and reports whether the page came
// to the front and whether the click began a drag.
// "answer" waits until a change of the server's conditional orders has
// reached their page, then asks the main window its caption and reports
// the answer.
// "vane:PRODUCT" reports the product's wind vane in the top strip (its
// shares, whether every part shows whole in its box with its text, a
// label's, a button's or a bar's share, whole in it) and the details its
// long side's button opens. "bars" reports the main window's state and
// place and the sizes of its splitter's bars, "bar:DY" drags the first bar
// DY pixels by the mouse and "restore" and "maximise" change the window's
// state, each reported the same way. "risk" waits for the pop-up of a risk
// notice, clicks its "查看" and reports the notice's window; "prompts"
// reports the prompts kept, the unread ones and the status bar's counts.
// An item of the walk it cannot enter in time is told as given up ("walk
// N: gave up, ...") and the walk goes on. A run that cannot go on tells
// why ("gave up: ...") and ends the program in order, a forced end of the
// main window or the login cancelled, with a status of its own (3 the run
// as a whole, 4 the statement, 5 the server's conditional orders, 6 the
// quote-driven market); it never ends the process under its windows.
// With CORVANE_DEMO_HOTKEY_TAKEN=1 Ctrl+P is held before the main window
// starts, as another program of the desktop may hold it.
// Without CORVANE_DEMO_SCREENSHOT the driver does nothing.
#include <string>

class CDemoDriver {
 public:
  CDemoDriver();
  ~CDemoDriver();
  bool IsActive() const { return m_active; }

 private:
  bool m_active = false;
};
