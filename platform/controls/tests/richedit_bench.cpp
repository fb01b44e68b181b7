// Appending coloured lines to a rich edit that already holds a long log,
// the load of a chat or report window; each iteration appends one line the
// way those windows do (caret to the end, colour, replace the selection).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/controls.h"
#include "platform/winuser.h"
#include "richedit.h"

namespace {

void appendLine(HWND h, const char* text, COLORREF c) {
  LONG n = (LONG)SendMessage(h, WM_GETTEXTLENGTH, 0, 0);
  CHARRANGE r{n, n};
  SendMessage(h, EM_EXSETSEL, 0, (LPARAM)&r);
  CHARFORMAT2A cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = c;
  SendMessage(h, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
  SendMessage(h, EM_REPLACESEL, FALSE, (LPARAM)text);
  SendMessage(h, EM_SCROLLCARET, 0, 0);
}

void BM_AppendToLongLog(benchmark::State& state) {
  HWND h = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_POPUP | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 500, 400,
                          nullptr, nullptr, nullptr, nullptr);
  SendMessage(h, EM_AUTOURLDETECT, TRUE, 0);
  const char* line = "10:31:07 成交回报 Au(T+D) 买入 10 手 价格 325.40 http://example.com\r\n";
  for (int i = 0; i < state.range(0); ++i) appendLine(h, line, RGB(i % 255, 0, 0));
  int i = 0;
  for (auto _ : state) appendLine(h, line, RGB(0, ++i % 255, 0));
  DestroyWindow(h);
}
BENCHMARK(BM_AppendToLongLog)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
