#pragma once
// The query dialogs of the list model. CListBaseDlgEx joins a dialog with the
// list model (CListBase) and its list (control 1581): the start-up order,
// the list's look, column settings (1579) and export (1580), resizing, and
// the registration that brings saved column settings (3036, group 8).
// CQueryBaseDlg adds the condition band, the query button (999) and the
// query; CPageQueryBaseDlg the paging bar; CNotPageQueryBase fills a whole
// answer. CPageQueryVeltraDlg pages through transaction 6002 by the list
// name as query id.
#include <string>
#include <utility>
#include <vector>

#include "client/controls/Buttons.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/messages/MsgQuery.h"
#include "client/queries/ListBase.h"
#include "client/queries/PageQuery.h"
#include "client/queries/QueryWindowBase.h"
#include "tradeapi/NestedMsg.h"

class CListBaseDlgEx : public CQueryWindow, public CListBase {
 public:
  CListBaseDlgEx(UINT templateId, bool hosted, CWnd* parent, const std::string& caption);

  virtual void CreateControls() {}
  virtual void InitChildren();
  virtual void InitListStyle();
  virtual void ApplyChildFonts();
  void ApplyColors() override { InitListStyle(); }
  void ApplyFonts() override { ApplyChildFonts(); }
  void ExportToExcel() override { ExportListToExcel(m_list); }

  BOOL OnInitDialog() override;
  void OnOK() override {}
  CMulLanListCtl& GetList() { return m_list; }

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnColumnSettings();
  afx_msg void OnExport();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  CMulLanListCtl m_list;
};

class CQueryBaseDlg : public CListBaseDlgEx {
 public:
  CQueryBaseDlg(UINT templateId, bool hosted, CWnd* parent, const std::string& caption);

  virtual void OnQueryControlsCreated() {}
  virtual void CreateQueryControls();
  virtual bool CheckInput() { return true; }
  // False when the window was destroyed while it waited for the answer.
  virtual bool ShowQueryResult() = 0;
  virtual void LayoutResultArea(int /*width*/, int /*height*/, int /*top*/) {}

  void InitChildren() override;
  void LayoutControls(int width, int height) override;
  void SetLabelMinWidth(int width) { m_labelMinWidth = width; }
  int GetLabelMinWidth() const { return m_labelMinWidth; }
  void AddConditionControls(CWnd* first, CWnd* second, bool single);
  void DoQuery();
  void LoadListColumns();
  CMyButton& GetQueryButton() { return m_queryButton; }

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnQueryClicked();
  afx_msg LRESULT OnColumnsChanged(WPARAM listId, LPARAM);
  DECLARE_MESSAGE_MAP()

 protected:
  int m_leftMargin = 10;
  int m_listBottomMargin = 5;
  int m_labelMinWidth = 90;
  std::vector<std::pair<CWnd*, CWnd*>> m_conditions;
  std::vector<CWnd*> m_extras;
  CMyButton m_queryButton;
};

class CPageQueryBaseDlg : public CQueryBaseDlg {
 public:
  CPageQueryBaseDlg(UINT templateId, bool hosted, CWnd* parent, const std::string& caption);

  virtual void ResetPageCombo();
  virtual void FillPageSizeCombo();
  // False when the window was destroyed while it waited for the answer.
  virtual bool RunPagedQuery(int& pageCount, int& currentPage) = 0;

  void CreateQueryControls() override;
  bool ShowQueryResult() override;
  void LayoutResultArea(int width, int height, int top) override;
  void OnColumnFormatsLoaded() override;
  void FillPageCombo(int pageCount, int currentPage);
  int GetPageSize() const;
  int GetCurrentPage() const { return m_pageCombo.GetCurSel() + 1; }
  CComboBox& GetPageCombo() { return m_pageCombo; }
  CComboBox& GetPageSizeCombo() { return m_pageSizeCombo; }

 protected:
  afx_msg void OnPageButton(UINT id);
  afx_msg void OnPageSelected();
  afx_msg void OnPageSizeSelected();
  DECLARE_MESSAGE_MAP()

 protected:
  CMyButton m_pageButtons[4];
  CBaseComboBox m_pageCombo;
  CBaseComboBox m_pageSizeCombo;
  CMyButton m_columnsButton;
  CMyButton m_exportButton;
};

class CNotPageQueryBase : public CQueryBaseDlg {
 public:
  CNotPageQueryBase(UINT templateId, bool hosted, CWnd* parent, const std::string& caption);
  virtual void FillRows(const HashtableMsg& result);
  virtual void FillRow(const HashtableMsg& result, int row);
  void LayoutResultArea(int width, int height, int top) override;
};

class CPageQueryVeltraDlg : public CPageQueryBaseDlg {
 public:
  CPageQueryVeltraDlg(UINT templateId, bool hosted, CWnd* parent, const std::string& caption);

  virtual void FillRows(const RspQueryPaged& rsp);
  virtual std::string GetQueryId() const { return GetListName(); }
  virtual QueryConditions GetFilterPairs() { return {}; }

  bool RunPagedQuery(int& pageCount, int& currentPage) override;
  void OnColumnFormatsLoaded() override;
  bool SendPagedQuery(RspQueryPaged& rsp, int& outcome);
  void FillRow(const ArrayListMsg& row, int index);
  std::string FindFieldValue(const ArrayListMsg& row, const std::string& field) const;
  std::string ReadViewFields() const;
  void LoadViewFields();
  const ArrayListMsg& GetViewFields() const { return m_viewFields; }
  ReqQueryPaged BuildRequest() const;

 protected:
  afx_msg LRESULT OnColumnsChangedVeltra(WPARAM listId, LPARAM);
  DECLARE_MESSAGE_MAP()

 protected:
  ArrayListMsg m_viewFields;
};
