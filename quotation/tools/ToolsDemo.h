#pragma once
// For the program's demonstration: QUOTATION_BLOCK_DEMO=NAME,CODE has the
// block manager, once it is open, make the user block NAME (新建板块 with
// the name typed into the input), take the instrument CODE as the keyboard
// wizard hands it over (twice), print the block's instruments as its file holds
// them ("Quotation: block NAME holds AU9999") and end with 确定.
// QUOTATION_PROFIT_DEMO=CODE has the profit calculator, once open, buy 100
// of CODE at 1.00, total up and print the row and the result once the
// server's price has given the floating result.
// QUOTATION_ALARM_DEMO=CODE has the alarm settings sheet, once open, watch
// CODE with an upper break price of 0 and the pop-up box ticked, and
// confirm; the alarm list then prints the alarms it raises. Main thread
// only.
void InstallToolDemonstration();
