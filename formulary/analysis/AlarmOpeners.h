#pragma once
// The alarm's openers of the library's requests: 0xE00 shows the alarm
// manager (made once, with the formula manager as parent) and answers its
// window; the family 0x1000 adds the stock of the host's active view to an
// alarm ("没有加入！" when the view has none selected).
void InstallAlarmOpeners();
