#pragma once
// Recording device contexts: a DC whose drawing calls are logged as records a
// test can read back, so a paint routine can be checked by what it asked for
// (a line from here to there in this pen, this text in that colour) rather
// than by whole images. A recording DC still draws: its bitmap holds the
// pixels as any memory DC's would.
//
// Only the outermost call is logged: DrawText logs one record, not the text
// runs it is made of. Each record carries the DC's state as the call left
// it, so a SetTextColor record shows the new colour and a TextOut record the
// colour the text was drawn in.
#include <string>
#include <vector>

#include "platform/wingdi.h"

struct GdiRecord {
  std::string call;              // the entry point's name, e.g. "LineTo"
  std::vector<int> args;         // its integer arguments as given (logical units; a RECT as four)
  std::string text;              // text calls: the GBK text as given
  COLORREF color = CLR_INVALID;  // the colour the call was handed (a brush's, a pixel's)
  BOOL ok = FALSE;               // the call reported success
  // The DC's state once the call returned.
  COLORREF textColor = 0, bkColor = 0;
  int bkMode = 0, rop2 = 0;
  COLORREF penColor = 0;
  int penStyle = 0, penWidth = 0;
  COLORREF brushColor = 0;
  int brushStyle = 0;
  std::string fontFace;  // GBK, as the font was created
  int fontHeight = 0, fontWeight = 0;
  // "LineTo(10,20)" / "TextOut(1,2,\"abc\")": for messages of failed checks.
  std::string str() const;
};

// A memory DC like CreateCompatibleDC(compatible) whose calls are logged.
HDC PlatformCreateRecordingDC(HDC compatible);
// Starts (on = TRUE, keeping what was logged) or stops logging on any DC.
BOOL PlatformRecordDC(HDC hdc, BOOL on);
// The records logged on the DC so far, oldest first; the log is emptied.
std::vector<GdiRecord> PlatformTakeRecords(HDC hdc);

// Every DC the calling thread creates while this is on (window DCs handed out
// by BeginPaint or GetDC included) logs into one log of the thread, which
// outlives the DCs themselves.
void PlatformRecordThreadDCs(BOOL on);
std::vector<GdiRecord> PlatformTakeThreadRecords();

// The records among `all` of one call.
std::vector<GdiRecord> PlatformRecordsOf(const std::vector<GdiRecord>& all, const char* call);
