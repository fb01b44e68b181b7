#pragma once
// The usage-notes and parameter-wizard window ("指标说明", template 239): a
// small modeless window that shows and edits one text of a formula, its
// usage notes (mode 0) or its parameter-wizard text (mode 1), or shows its
// parameters (mode 2). "保存" in mode 0 stores the notes in the attached
// formula; the window only hides between uses.
//
// Mode 2 shows the parameter panel the analysis tools install
// (`InstallParamPanelFactory`: the wizard text with live spin edits); without
// one it shows the wizard text and the parameters as read-only lines
// "NAME 当前值 (最小-最大)".
#include <afxwin.h>

#include <memory>

#include "quotation/controls/dialogs/BaseDialog.h"

class CExpression;
class CMapVariabile;

// The parameter panel of mode 2, made by the analysis tools.
class IParamPanel {
 public:
  virtual ~IParamPanel() = default;
  virtual CWnd* Window() = 0;
  // The wizard text (empty: the parameters one per line) over the table.
  virtual void Show(const CString& text, CMapVariabile* parameters) = 0;
  virtual void Clear() = 0;
};
using ParamPanelFactory = std::unique_ptr<IParamPanel> (*)(CWnd* parent, UINT id);
// Installs (null: removes) the maker of the panel of windows made afterwards.
void InstallParamPanelFactory(ParamPanelFactory factory);

constexpr int kNotesMode = 0;
constexpr int kEidolonMode = 1;
constexpr int kParamChangeMode = 2;

class CDlgNotesAndEidolon : public CQelBaseDialog {
 public:
  CDlgNotesAndEidolon(int mode, CWnd* parent);
  // Creates the (hidden) window.
  BOOL CreateWindowOf(CWnd* parent);
  int GetMode() const { return m_nMode; }

  void Attach(CExpression* formula) { m_pFormula = formula; }
  CExpression* GetAttached() const { return m_pFormula; }
  void SetNotes(const CString& name, const CString& notes);
  void SetEidolon(const CString& name, const CString& text);
  void SetParamChange(const CString& name, const CString& text, CMapVariabile* parameters);
  void SetParamTable(const CString& name, CMapVariabile* parameters);
  // The text of the mode's edit (empty in mode 2).
  CString GetNoteText() const;
  void ClearText();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CWnd* ModeControl(int mode);
  void ShowModeControl(int mode);
  void Layout();

  int m_nMode;
  CExpression* m_pFormula = nullptr;
  CEdit m_eidolon;
  CEdit m_panel;
  std::unique_ptr<IParamPanel> m_pParamPanel;
};
