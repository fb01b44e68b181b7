#pragma once
// The thin title dialog across the top of a detail or analysis page view: the
// view's title ("name[code]-text"), a few caption texts and the view's own
// buttons. Keys go on to the active page view, commands are offered to the
// parent view first, and a caption's whole text shows in the data tip.
#include <afxwin.h>

#include "quotation/controls/dialogs/BaseDialog.h"

struct CodeInfo;
class StockUserInfo;

// What the title needs of the chart settings and the program's frames; the
// program installs its own at start. The stand-in uses system colours, the
// GUI font, the instrument index and the process's data tip; it knows no
// page frames.
class ViewTitleHost {
 public:
  virtual ~ViewTitleHost() = default;
  virtual HFONT CaptionFont() { return HFONT(::GetStockObject(DEFAULT_GUI_FONT)); }
  virtual COLORREF TitleBackground() { return ::GetSysColor(COLOR_ACTIVECAPTION); }
  virtual COLORREF TitleText() { return ::GetSysColor(COLOR_CAPTIONTEXT); }
  // The settings' brush of the title background, or null.
  virtual HBRUSH TitleBrush() { return nullptr; }
  // The instrument of a code, the default instrument when it is unknown.
  virtual StockUserInfo* FindStock(const CodeInfo* code);
  // The active page frame's page view, made its active view; null for none.
  virtual CWnd* ActivatePageView() { return nullptr; }
  virtual void ShowDataTip(CPoint screen, const CString& title, CWnd* owner);
};
ViewTitleHost& GetViewTitleHost();
void SetViewTitleHost(ViewTitleHost* host);

constexpr UINT IDD_DETAIL_TITLE = 30844, IDD_ANALYSIS_TITLE = 30846;
constexpr UINT WM_TITLE_COMMAND = WM_USER + 10;

class CSuperTitle : public CQelBaseDialog {
  DECLARE_DYNAMIC(CSuperTitle)
 public:
  CSuperTitle(CWnd* parentView, UINT templateId, WORD flags);
  ~CSuperTitle() override;

  void MakeActive();
  BOOL IsValid() const { return m_hWnd && ::IsWindow(m_hWnd); }
  virtual int GetTitleRect(CRect& out, CRect* below);
  virtual void SetItemText(UINT id, LPCSTR text);
  virtual void SetTitle(LPCSTR text, const CodeInfo* code);
  virtual BOOL ShowItem(UINT id, int show);
  virtual void SetItemWidth(UINT id, int width);
  const CString& Title() const { return m_title; }
  const CUIntArray& TipControls() const { return m_tips; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override;

  WORD m_flags;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnPaint();
  virtual HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);

 private:
  CString m_title;
  CUIntArray m_tips;
  CWnd* m_pParentView;
};
// The active title, null when none.
CSuperTitle* ActiveTitle();
