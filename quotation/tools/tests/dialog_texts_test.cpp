// Every dialog template of the test program that runs this (the tool
// dialogs' and the settings' tests, with the templates linked beside
// theirs): the label of each check box and radio button
// and the text of each one-line static fit beside their box or in their
// field, so that no word is cut off or wrapped out of sight.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialog_texts_tests {

// The box of a check box or radio button and the gap before its label.
constexpr int CheckBoxAndGap = 13 + 4;

INT_PTR CALLBACK Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

BOOL CALLBACK AddTemplate(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
  if (IS_INTRESOURCE(name))
    reinterpret_cast<std::vector<int>*>(ids)->push_back(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
  return TRUE;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  ::GetClassName(window, name, sizeof name);
  return name;
}

// The text as drawn: without the mnemonic marks.
std::string Shown(HWND window) {
  char text[512] = {};
  ::GetWindowText(window, text, sizeof text);
  std::string shown;
  for (const char* c = text; *c; ++c)
    if (*c != '&') shown += *c;
  return shown;
}

SIZE Extent(HWND window, const std::string& text) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessage(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return size;
}

bool IsCheckOrRadio(LONG style) {
  switch (style & 0xF) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return true;
    default:
      return false;
  }
}

TEST(DialogTexts, TheLabelsAndOneLineTextsOfEveryTemplateFitTheirControls) {
  std::vector<int> templates;
  ::EnumResourceNames(nullptr, RT_DIALOG, &AddTemplate, reinterpret_cast<LONG_PTR>(&templates));
  ASSERT_FALSE(templates.empty());
  int checked = 0;
  for (int id : templates) {
    HWND dialog = ::CreateDialogParam(nullptr, MAKEINTRESOURCE(id), nullptr, &Plain, 0);
    if (!dialog) continue;  // a child template of a window that is no dialog
    for (HWND control = ::GetWindow(dialog, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
      const LONG style = ::GetWindowLong(control, GWL_STYLE);
      const std::string text = Shown(control);
      // what the template hides, its code shows in a place of its own
      if (!(style & WS_VISIBLE) || text.empty() || text.find('\n') != std::string::npos) continue;
      const std::string kind = ClassOf(control);
      const SIZE size = Extent(control, text);
      RECT client{};
      ::GetClientRect(control, &client);
      int needed = 0;
      if (kind == "Button" && IsCheckOrRadio(style)) {
        needed = size.cx + CheckBoxAndGap;
      } else if (kind == "Static" && (style & SS_TYPEMASK) <= SS_RIGHT && client.bottom < 2 * size.cy) {
        needed = size.cx;  // a one-line static wraps what does not fit out of sight
      } else {
        continue;
      }
      ++checked;
      EXPECT_LE(needed, client.right) << "template " << id << ": \"" << text << "\"";
    }
    ::DestroyWindow(dialog);
  }
  EXPECT_GT(checked, 50) << "the labels of the templates were found";
}

}  // namespace dialog_texts_tests
