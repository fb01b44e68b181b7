#pragma once
// Message boxes built as in-memory dialog templates, with the system box's
// button sets and icons, a Continue/Abort set, an optional Help button and
// a "do not ask again" / "do not show again" check box whose answer is kept
// in "again.ini" of the Setting folder; and a system message box that
// closes itself after a timeout, counting the seconds down in its text.
#include <afxwin.h>

#include <string>
#include <vector>

constexpr UINT QelMbAskAgain = 0x01000000;   // "下次不再询问!"
constexpr UINT QelMbShowAgain = 0x02000000;  // "下次不再提示!"
constexpr UINT QelMbHelp = 0x4000;
constexpr UINT QelMbSysModal = 0x1000;
constexpr int QelMbContinue = 11;
constexpr int QelMbHelpId = 300, QelMbCheckId = 5555, QelMbTextId = 1001, QelMbIconId = 1000;

struct QelDialogItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  DWORD classAtom = 0x80;
  char caption[1024] = "";
};

class CQelDialogTemplate {
 public:
  CQelDialogTemplate(const char* text, UINT type, int modeless);
  virtual ~CQelDialogTemplate();
  CQelDialogTemplate(const CQelDialogTemplate&) = delete;
  CQelDialogTemplate& operator=(const CQelDialogTemplate&) = delete;

  // Shows the box; the button id (with the check box's flag when ticked).
  int Display(const char* caption);
  // The bytes of the Win32 dialog template for `caption`.
  std::vector<BYTE> Build(const char* caption) const;

  // The layout in pixels, for tests.
  CRect DialogRect() const { return m_dialog; }
  CRect TextRect() const { return m_text; }
  int ItemCount() const { return m_count; }
  const QelDialogItem* Item(int i) const { return i >= 0 && i < m_count ? m_items[i] : nullptr; }
  WORD DefaultId() const;
  bool HasCancel() const;

 private:
  void AddItem(DWORD classAtom, const CRect* rect, WORD id, const char* caption, DWORD style);
  void AddButton(WORD id, const char* caption, CRect& at);

  int m_modeless;
  QelDialogItem* m_items[20] = {};
  int m_count = 0;
  CRect m_dialog, m_text;
};

// `section` null: no check box memory. See the header comment for `type`.
int TimedMessageBox(HWND parent, const char* text, const char* caption, UINT type, UINT helpId, int modeless,
                    const char* section);

int CountdownMessageBox(UINT flags, const char* message, const char* caption, UINT timeoutMs, UINT defaultResult,
                        const char* counterFormat, HWND parent, int* closedByUser);
