#pragma once
// Small bases of the market program's dialogs: the edit base, a tab control
// on the dialog face colour with virtual handlers, the file dialog base, and
// a read-only chat log on the rich edit control that appends coloured lines
// with a time stamp, caps its length and opens web links on click.
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include "platform/commctrl/richedit.h"

class CQelEdit : public CEdit {
  DECLARE_DYNAMIC(CQelEdit)
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CQelTabCtrl : public CTabCtrl {
  DECLARE_DYNAMIC(CQelTabCtrl)
 public:
  virtual void OnLButtonDown(UINT flags, CPoint point) { Default(); }
  virtual void OnRButtonUp(UINT flags, CPoint point) { Default(); }
  virtual int OnCreate(LPCREATESTRUCT) { return Default() == -1 ? -1 : 0; }
  virtual void OnPaint() { Default(); }
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnSize(UINT type, int cx, int cy) { Default(); }
  virtual CSize GetMargins() { return CSize(0, 0); }
  virtual BOOL GetItemRect(int index, LPRECT rect) { return BOOL(SendMessage(TCM_GETITEMRECT, index, LPARAM(rect))); }
  virtual int HitTest(TCHITTESTINFO* info) { return int(SendMessage(TCM_HITTEST, 0, LPARAM(info))); }
  virtual BOOL HighlightItem(int index, BOOL highlight) {
    return BOOL(SendMessage(TCM_HIGHLIGHTITEM, index, MAKELPARAM(highlight, 0)));
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CQelFileDialogBase : public CFileDialog {
  DECLARE_DYNAMIC(CQelFileDialogBase)
 public:
  CQelFileDialogBase(BOOL open, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
                     DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                     CWnd* parent = nullptr);
  // The size of the system's file-name structure for this Windows family.
  static DWORD StructSize();
};

class CChatRichEd : public CRichEditCtrl {
  DECLARE_DYNAMIC(CChatRichEd)
 public:
  CChatRichEd();
  void AddLine(const CString& text, COLORREF color);
  void AppendLine(const CString& text, COLORREF color);
  void Clear();
  void SetHold(BOOL hold) { m_bHold = hold; }
  void SetTimeStamp(BOOL stamp) { m_bTimeStamp = stamp; }
  const CStringList& Pending() const { return m_pending; }
  CString Text() const {
    CString text;
    GetWindowText(text);
    return text;
  }
  // Only web addresses are handed to the shell.
  static bool IsOpenableLink(const CString& text);

  // The length past which the oldest characters go, and how many go.
  static constexpr long TrimAbove = 125000;
  static constexpr long TrimCount = 50000;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Opens a link the user clicked.
  virtual void OpenLink(const CString& link);

  CStringList m_pending;
  BOOL m_bHold = 0;
  BOOL m_bTimeStamp = 1;
  CHARFORMAT2 m_cf{};
};
