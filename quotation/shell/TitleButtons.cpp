/*
 * Turns the title-button section of an ini profile into flat text buttons on a strip inside a
 * parent window, and runs the text of a clicked one. ReadTitleButtons parses the section,
 * CreateTitleButtons builds the strip from the result, and PlaceTitleButtons sets its position
 * from the parent's client width at that moment. Clicks come back through RunTitleButtonText,
 * which hands the text to the active page frame.
 */
#include "quotation/shell/TitleButtons.h"

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>

#include "quotation/controls/bars/FloatToolBar.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"

namespace qshell {

// Digits are taken as a COLORREF written backwards: "123456" grows as 0x60, 0x650 and so on to
// 0x6543210, and the last shift gives 0x654321, that is blue 0x65, green 0x43, red 0x21.
COLORREF ParseTitleButtonColour(const CString& field, COLORREF fallback) {
  if (field.GetLength() != 6) return fallback;
  CString text = field;
  text.MakeLower();
  uint32_t colour = 0;
  // read from the last character: the first becomes the lowest digit
  for (int i = text.GetLength() - 1; i >= 0; --i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return colour;
    // Six digits plus the extra shift use 28 bits, so nothing is lost from the 32.
    colour = (colour + static_cast<uint32_t>(digit)) << 4;
  }
  return colour >> 4;
}

std::vector<TitleButton> ReadTitleButtons(const CString& profile, const std::function<void(const CString&)>& log) {
  std::vector<TitleButton> buttons;
  CStringArray keys;
  ReadIniKeys(TitleButtonSection, keys, profile);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    CString value;
    // A key without a value is passed over without a log line, unlike a value with too few fields.
    if (!ReadIniString(TitleButtonSection, keys[i], value, profile) || value.IsEmpty()) continue;
    std::vector<CString> fields;
    // Empty fields are kept, so the colour stays at index 3: "1;abc;;0000ff" gives "1", "abc", ""
    // and "0000ff".
    for (int start = 0;;) {
      const int semicolon = value.Find(';', start);
      fields.push_back(semicolon < 0 ? value.Mid(start) : value.Mid(start, semicolon - start));
      if (semicolon < 0) break;
      start = semicolon + 1;
    }
    if (fields.size() < 2) {
      CString line;
      line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", "MainFrm", 4594, value.GetString());
      if (log) log(line);
      continue;
    }
    TitleButton button;
    button.caption = keys[i];
    button.command = static_cast<UINT>(strtoul(fields[0], nullptr, 10));
    button.text = fields[1];
    // No separator is put before the folder name, so the program path has to end with one.
    if (button.command == TitleButtonOrderFile) button.text = GetProgramPath() + "XiaDan\\" + button.text;
    if (fields.size() >= 4) button.colour = ParseTitleButtonColour(fields[3], TitleButtonColour);
    buttons.push_back(button);
  }
  return buttons;
}

bool CreateTitleButtons(CFloatToolBar& strip, CWnd* parent, CWnd* owner, const std::vector<TitleButton>& buttons) {
  if (strip.GetSafeHwnd() || buttons.empty() || !parent || !parent->GetSafeHwnd()) return false;
  strip.SetButtonSize(TitleButtonWidth, TitleButtonHeight);
  if (!strip.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, TitleButtonWidth, TitleButtonHeight), parent, TitleButtonsId))
    return false;
  strip.SetTextFont(TitleButtonFontHeight, "Arial");
  for (const TitleButton& button : buttons)
    strip.AddButton(button.command, button.colour, TitleButtonBack, button.caption, button.text, 0, 0);
  strip.SetOwner(owner);
  // The strip must have its final width before it is placed, since the position is counted from
  // its right end.
  strip.FitToButtons(0);
  PlaceTitleButtons(strip, parent);
  return true;
}

// A parent 1000 wide and a strip 200 wide give x = 1000 - 130 - 200 = 670; a parent too narrow
// gives 0. The result holds until the parent's width changes.
void PlaceTitleButtons(CFloatToolBar& strip, CWnd* parent) {
  if (!strip.GetSafeHwnd() || !parent || !parent->GetSafeHwnd()) return;
  CRect area, own;
  parent->GetClientRect(&area);
  strip.GetWindowRect(&own);
  // left of the parent's right edge (the system buttons' place)
  const int x = std::max(0, area.Width() - TitleButtonsRightGap - own.Width());
  strip.SetWindowPos(nullptr, x, TitleButtonsTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The text is read through the pointer in the message, so it has to stay valid until this returns.
// Without an active page of the expected class nothing runs.
LRESULT RunTitleButtonText(CFrameWnd* frame, WPARAM command, LPARAM text) {
  if (command != TitleButtonRunText || !text) return 0;
  auto* page = dynamic_cast<CQVChildFrame*>(GetActiveChildFrame(frame));
  if (page) page->RunExternalEntry(reinterpret_cast<const char*>(text), "", "", "0");
  return 0;
}

}  // namespace qshell
