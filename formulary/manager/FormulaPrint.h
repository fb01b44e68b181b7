#pragma once
// Printing of the formula source: the editor's print, direct print and print
// preview commands run the layer's printing over a small view that lays the
// editor's text out page by page (EM_FORMATRANGE) with margins of 720 twips.
// The view lives in a frame of its own, hidden while it prints and shown for
// the preview.
#include <afxext.h>
#include <afxpriv.h>
#include <afxcmn.h>

#include <vector>

class CFormulaPrintView : public CView {
  DECLARE_DYNCREATE(CFormulaPrintView)
 public:
  static constexpr int kMarginTwips = 720;
  CRichEditCtrl* m_pSource = nullptr;
  // The first character of each page, as the last printing laid them out.
  std::vector<long> m_pageStarts;
  // Pages drawn by the last printing or preview, and for each drawn page
  // the first character left for the next one.
  int m_nPrinted = 0;
  std::vector<long> m_pageEnds;

  void OnDraw(CDC*) override {}
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  FORMATRANGE RangeFor(CDC* pDC, long start) const;
};

// Runs ID_FILE_PRINT, ID_FILE_PRINT_DIRECT or ID_FILE_PRINT_PREVIEW for the
// text of source; the frame and its view are made on first use and kept in
// frame (destroyed with the editor).
void PrintFormulaSource(CRichEditCtrl* source, UINT command, CFrameWnd*& frame);
CFormulaPrintView* FormulaPrintViewOf(CFrameWnd* frame);
