#pragma once
// The evaluation's report: a read-only rich edit that appends coloured text
// (CRichEditCtrlEx) and the writer of the report's pages over an
// evaluation and its runs (CRichEditCtrlResult): the summary and the
// details of a run or of one of its stocks, the settings, and the notice.
// While the pointer rests on a word of the text, a data tip explains the
// word from the section "设置" of EXCHTIP.INI in the Setting folder.
//
// Labels are right-aligned in 18 bytes and values left-aligned in 18 bytes
// of GBK text; labels are black, values blue, titles and warnings red, the
// filler white.
#include <afxcmn.h>
#include <afxwin.h>

class CExchCalcMain;
class CQVDataTip;
class TCaclOneStockResult;
class TExchOptimize;

constexpr COLORREF kReportLabel = RGB(0, 0, 0);
constexpr COLORREF kReportValue = RGB(0, 0, 255);
constexpr COLORREF kReportTitle = RGB(255, 0, 0);
constexpr COLORREF kReportFiller = RGB(255, 255, 255);

class CRichEditCtrlEx : public CRichEditCtrl {
 public:
  // Child, visible, border, both scroll bars, read-only, multi-line; the
  // stock default GUI font.
  virtual BOOL Create(CWnd* parent, UINT id);
  void ClearText();
  // Appends text in a colour at the end; earlier text keeps its colours.
  void AppendText(const CString& text, COLORREF colour);
  void AppendLine(const CString& text, COLORREF colour);
};

class CRichEditCtrlResult : public CRichEditCtrlEx {
 public:
  CRichEditCtrlResult() = default;
  ~CRichEditCtrlResult() override;

  // Makes the data tip once.
  void CreateTip();
  CQVDataTip* Tip() const { return m_pTip; }

  // The summary (bSummary) or details page of run nRun (-1 the last run),
  // of its stock nStock when that is one of the run's stocks, else of the
  // totals. -1 without an evaluation (text left as it was) or without the
  // run (text cleared).
  int ShowResult(CExchCalcMain* calc, int nStock, int nRun, BOOL bSummary);
  // The settings page; optimize null takes the evaluation's own. -1
  // without an evaluation.
  int ShowSettings(CExchCalcMain* calc, BOOL bMark, int nRun, TExchOptimize* optimize);
  int ShowTips();
  // Write a page without clearing first; -1 for a null pointer.
  int ShowSummary(TCaclOneStockResult* result, CExchCalcMain* calc);
  int ShowDetails(TCaclOneStockResult* result, CExchCalcMain* calc);

  static CString GetBuyConditionText(CExchCalcMain* calc);
  static CString GetSellConditionText(CExchCalcMain* calc);
  static BOOL GetCloseConditions(CExchCalcMain* calc, CStringList& list);

  void AppendPair(const CString& label, const CString& value, COLORREF labelColour, COLORREF valueColour, BOOL lineEnd);
  void AppendTwoPairs(const CString& label1, const CString& value1, const CString& label2, const CString& value2,
                      COLORREF labelColour, COLORREF valueColour, BOOL lineEnd);

  // The explanation of a word, "" without one.
  static CString GetTipText(const CString& word);
  // The word under a client point and its tip text ("" without a word).
  CString GetWordAt(CPoint point, CString& word);
  // The word of a GBK line at a byte column: the word ending left of it
  // joined with the word starting there (a "/" may continue the latter).
  static CString ExtractWord(const CString& line, int column);
  // The web-site address of the notice page's first line.
  static CString NoticeAddress();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnHover(CPoint point);
  CQVDataTip* m_pTip = nullptr;
};
