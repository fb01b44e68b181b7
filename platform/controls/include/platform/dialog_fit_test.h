#pragma once
// The test interface's check of dialog templates: it opens a template the
// way a program does (headless, the controls painting into images) and
// measures the text of each static, push button, check box, radio button,
// group box and date picker in the dialog's font against the room its
// control gives it, as the control draws it (a date picker showing the
// widest date and time of its format, the template's or the one the program
// sets: 2028-12-28 23:58:58). A one-line
// control must show its text on one line; a static that wraps may take as
// many lines as its height holds.
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "platform/winuser.h"

namespace platform {
namespace test {

// A text its control cuts: the control's id, its text (GBK, as the template
// gives it) and what it needs against what it has.
struct CutText {
  int control;
  std::string text;
  std::string shortfall;  // "needs 86 px, has 72" or "takes 3 lines, has room for 2"
};

namespace dialog_fit {

inline INT_PTR CALLBACK Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// How a control lays out its text: the DrawText flags, the room (pixels)
// left to the text beside box and margins. False for a control that shows
// no text of its own (an image, a frame, one its owner draws).
struct Layout {
  UINT format;
  int width, height;
};

inline bool LayoutOf(HWND control, Layout& layout) {
  char cls[64] = {};
  ::GetClassName(control, cls, sizeof cls);
  const LONG style = ::GetWindowLong(control, GWL_STYLE);
  RECT client{};
  ::GetClientRect(control, &client);
  layout.width = client.right;
  layout.height = client.bottom;
  if (strcasecmp(cls, "Static") == 0) {
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
      case SS_LEFT:
      case SS_CENTER:
      case SS_RIGHT:
        format |= DT_WORDBREAK;
        break;
      case SS_SIMPLE:
        format = DT_SINGLELINE;
        break;
      case SS_LEFTNOWORDWRAP:
        break;
      default:
        return false;
    }
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE;
    layout.format = format;
    return true;
  }
  if (strcasecmp(cls, DATETIMEPICK_CLASS) == 0) {
    SYSTEMTIME widest{2028, 12, 4, 28, 23, 58, 58, 0};
    ::SendMessage(control, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&widest));
    // the fields start past the margin and the check box, and end at the
    // drop or spin button
    const int button = (style & DTS_UPDOWN) ? std::min<int>(client.bottom, ::GetSystemMetrics(SM_CXVSCROLL))
                                            : ::GetSystemMetrics(SM_CXVSCROLL);
    layout = Layout{DT_SINGLELINE | DT_NOPREFIX, client.right - button - 2 - ((style & DTS_SHOWNONE) ? 18 : 0),
                    client.bottom};
    return true;
  }
  if (strcasecmp(cls, "Button") != 0 || (style & (BS_ICON | BS_BITMAP))) return false;
  const UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      layout = Layout{lines, client.right - 8, client.bottom - 6};
      return true;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
      // a push-like one shows its label as a push button does
      if (style & BS_PUSHLIKE) layout = Layout{lines, client.right - 8, client.bottom - 6};
      else layout = Layout{lines, client.right - (13 + 4), client.bottom};
      return true;
    case BS_GROUPBOX:
      // the label sits in the top edge, inset from both corners
      layout = Layout{DT_SINGLELINE, client.right - 16, client.bottom};
      return true;
    default:
      return false;
  }
}

}  // namespace dialog_fit

// The texts the controls of `dialog` cut, in the order of the controls.
inline std::vector<CutText> CutTexts(HWND dialog) {
  std::vector<CutText> cuts;
  for (HWND control = ::GetWindow(dialog, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
    dialog_fit::Layout layout{};
    if (!dialog_fit::LayoutOf(control, layout)) continue;
    char buffer[1024] = {};
    ::GetWindowText(control, buffer, sizeof buffer);
    const std::string text = buffer;
    if (text.empty()) continue;
    HDC dc = ::GetDC(control);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessage(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC metrics{};
    ::GetTextMetrics(dc, &metrics);
    const int lineHeight = std::max<int>(1, metrics.tmHeight);
    RECT laid{0, 0, std::max(0, layout.width), 0};
    ::DrawText(dc, text.c_str(), -1, &laid, layout.format | DT_CALCRECT);
    RECT oneLine{0, 0, 0, 0};
    ::DrawText(dc, text.c_str(), -1, &oneLine, (layout.format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    const int lines = laid.bottom / lineHeight;
    // however short the control, its one line shows
    const int roomLines = std::max(1, layout.height / lineHeight);
    std::string shortfall;
    if (laid.right > layout.width)
      shortfall = "needs " + std::to_string(oneLine.right) + " px, has " + std::to_string(layout.width);
    else if (lines > roomLines)
      shortfall = "takes " + std::to_string(lines) + " lines, has room for " + std::to_string(roomLines) + " (needs " +
                  std::to_string(oneLine.right) + " px on one line, has " + std::to_string(layout.width) + ")";
    // an unnamed label is -1 whether its template kept the id in 16 bits or 32
    const int id = ::GetDlgCtrlID(control) == 0xFFFF ? -1 : ::GetDlgCtrlID(control);
    if (!shortfall.empty()) cuts.push_back(CutText{id, text, shortfall});
  }
  return cuts;
}

// Opens the dialog template `name` of the program's resources with a dialog
// procedure that does nothing, so that the controls show the template's
// texts, inside or owned by `host`. A control of a class the program
// registers at run time is left out rather than failing the dialog.
inline HWND OpenTemplate(LPCSTR name, HWND host) {
  HRSRC found = ::FindResource(nullptr, name, RT_DIALOG);
  if (!found) return nullptr;
  const BYTE* data = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, found)));
  const DWORD size = ::SizeofResource(nullptr, found);
  if (!data || size < 16) return nullptr;
  std::vector<BYTE> copy(data, data + size);
  // the extended layout keeps its style after version, signature, help id
  // and extended style
  const bool extended = copy[0] == 1 && copy[1] == 0 && copy[2] == 0xFF && copy[3] == 0xFF;
  DWORD style = 0;
  BYTE* at = copy.data() + (extended ? 12 : 0);
  std::memcpy(&style, at, sizeof style);
  style = (style | DS_NOFAILCREATE) & ~WS_VISIBLE;
  std::memcpy(at, &style, sizeof style);
  return ::CreateDialogIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(copy.data()), host, &dialog_fit::Plain,
                                     0);
}

// A template a test checks, by id and by the name the program knows it by.
struct DialogTemplate {
  int id;
  const char* name;
};
#define PLATFORM_DIALOG_TEMPLATE(id) \
  ::platform::test::DialogTemplate { id, #id }

// A text a template may cut, with the reason: one the program replaces
// before the dialog shows, say. Where several controls share an id (the
// labels of id -1), `text` (GBK) names the one meant.
struct AllowedCut {
  int templateId;
  int control;
  const char* reason;
  const char* text = nullptr;
};

// The format (GBK) the program gives a date picker of a template when the
// dialog opens, which the check measures in place of the template's own.
struct PickerFormat {
  int templateId;
  int control;
  const char* format;
};

// What is wrong with `templates`, a line each: a text its control cuts
// (unless `allowed` names it), a template that does not open, an allowance
// that matches no cut text, a format of `formats` for a control that is no
// date picker of its template. Empty when every text shows whole.
inline std::string CutTextsReport(std::initializer_list<DialogTemplate> templates,
                                  std::initializer_list<AllowedCut> allowed = {},
                                  std::initializer_list<PickerFormat> formats = {}) {
  std::string report;
  std::vector<const AllowedCut*> used;
  std::vector<const PickerFormat*> applied;
  HWND host = ::CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  for (const DialogTemplate& checked : templates) {
    HWND dialog = OpenTemplate(MAKEINTRESOURCE(checked.id), host);
    if (!dialog) {
      report += platform::GbkToUtf8(checked.name) + ": does not open\n";
      continue;
    }
    for (const PickerFormat& f : formats) {
      HWND picker = f.templateId == checked.id ? ::GetDlgItem(dialog, f.control) : nullptr;
      char cls[64] = {};
      if (picker) ::GetClassName(picker, cls, sizeof cls);
      if (!picker || strcasecmp(cls, DATETIMEPICK_CLASS) != 0) continue;
      ::SendMessage(picker, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(f.format));
      applied.push_back(&f);
    }
    for (const CutText& cut : CutTexts(dialog)) {
      const AllowedCut* allowance = nullptr;
      for (const AllowedCut& a : allowed)
        if (a.templateId == checked.id && a.control == cut.control && (!a.text || cut.text == a.text)) allowance = &a;
      if (allowance) {
        used.push_back(allowance);
        continue;
      }
      report += platform::GbkToUtf8(checked.name) + ": control " + std::to_string(cut.control) + " \"" +
                platform::GbkToUtf8(cut.text) + "\" " + cut.shortfall + "\n";
    }
    ::DestroyWindow(dialog);
  }
  ::DestroyWindow(host);
  for (const AllowedCut& a : allowed)
    if (std::find(used.begin(), used.end(), &a) == used.end())
      report += "allowed cut of template " + std::to_string(a.templateId) + ", control " + std::to_string(a.control) +
                (a.text ? " \"" + platform::GbkToUtf8(a.text) + "\"" : std::string()) + " matches no cut text\n";
  for (const PickerFormat& f : formats)
    if (std::find(applied.begin(), applied.end(), &f) == applied.end())
      report += "picker format of template " + std::to_string(f.templateId) + ", control " + std::to_string(f.control) +
                " matches no date picker\n";
  return report;
}

}  // namespace test
}  // namespace platform
