#pragma once
// The screen capture (template 9, modal, the size of the screen): the
// screen is frozen into a picture at the start and shown as the dialog's
// background; the user draws a rectangle on it with the left button,
// moves or resizes it by its inside and handles, removes it with the right
// button or Esc, and double-clicks inside it for the title and source
// edits; "确定" puts the picture (a white title band, the rectangle's part
// of the frozen screen, a white source band, the texts written into the
// bands) on the clipboard and offers to save it as a Windows bitmap file.
// A hint box tells what to do next and jumps away from the mouse. Main
// thread only.
#include <afxwin.h>

#include "quotation/controls/dialogs/BaseDialog.h"

class CCatchScreenDlg : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 9, HintBox = 10036, Prompt = 10186, TitleEdit = 10037, SourceEdit = 10038,
                        SaveButton = 1006;

  explicit CCatchScreenDlg(CWnd* parent);
  ~CCatchScreenDlg() override;

  // A bitmap of `rect` (screen coordinates): composed, the bands of the
  // title and source around the frozen screen's part (and the clipboard
  // gets it); else the display's contents. None for an empty rectangle.
  HBITMAP CaptureRect(const CRect& rect, bool compose);
  // A band's height for a text of `bytes` bytes over `width` pixels.
  static int BandHeight(int bytes, int width);
  // A Windows bitmap file of the picture; false when it cannot be created.
  static bool SaveBitmapFile(HBITMAP bitmap, const char* path);
  // The hint of the state.
  CString HintText() const;
  const CRect& Selection() const { return m_rect; }
  bool HasSelection() const { return m_hasSelection; }
  CString m_strTitle, m_strSource;

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  enum Grip { None = -1, Inside = 8 };
  int HitTest(CPoint point) const;
  void OnMouseMove(CPoint point);
  void OnButtonDown(CPoint point);
  void OnButtonUp();
  void ShowEdits(bool show);
  void UpdateHint();
  void InvalidateAll();
  void Paint(CDC& dc);
  void DrawInfoBox(CDC& dc, CPoint cursor);
  void Save();
  CRect Normalised() const;

  int m_width, m_height;
  HBITMAP m_screen = nullptr;
  CRect m_rect{-1, -1, -1, -1};
  bool m_down = false, m_drawing = false, m_hasSelection = false;
  CPoint m_anchor;
  int m_grip = None;
  CPoint m_gripFrom;
  CRect m_gripRect;
  bool m_hintLeft = true;
};
