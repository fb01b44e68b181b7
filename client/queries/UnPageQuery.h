#pragma once
// The unpaged list queries: the whole answer comes back in one transaction.
// CUnPageQuery owns the filter bar, the result list, its column file, the
// right-click menu (column settings, export) and the export; the forced-close
// orders query is built on it.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/controls/Buttons.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DateTimeCtrls.h"
#include "client/controls/InstCodeCombo.h"
#include "client/messages/MsgOrder.h"
#include "client/queries/PageQuery.h"

class CUnPageQuery : public CQueryWindow {
 public:
  CUnPageQuery(UINT templateId, CWnd* parent, bool hosted, const std::string& caption);

  virtual void RegisterFilters() = 0;
  virtual void Query() = 0;
  virtual void AppendMenuItems(CMenu& menu);
  virtual void OpenColumnSettings();
  virtual void ExportToExcel();
  virtual bool IsKeyColumn(const std::string& columnId) const;

  void ApplyColors() override;
  void ApplyFonts() override;
  BOOL OnInitDialog() override;

  void AddFilterPair(CWnd* label, CWnd* control);
  void AddFilterControl(CWnd* window);
  void ReloadColumns();
  CMulLanListCtl& GetList() { return m_list; }
  // The commands the right-click menu offers, as it would show them now.
  std::vector<std::pair<UINT, std::string>> ContextMenuItems();

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnQueryClicked();
  afx_msg void OnListRightClick(NMHDR*, LRESULT* result);
  afx_msg void OnColumnSettingsCommand();
  afx_msg void OnExportCommand();
  DECLARE_MESSAGE_MAP()

 protected:
  CMulLanListCtl m_list;
  CMyButton m_queryButton;
  std::vector<std::pair<CWnd*, CWnd*>> m_filterPairs;
  std::vector<CWnd*> m_singleItems;
  int m_listId = 0;
  std::string m_listName;
};

class CQueryForceCosOrderDlg : public CUnPageQuery {
 public:
  CQueryForceCosOrderDlg(CWnd* parent, bool hosted);

  void LoadTexts() override;
  void ApplyColors() override;
  void RegisterFilters() override;
  void Query() override;
  BOOL OnInitDialog() override;
  bool IsKeyColumn(const std::string& columnId) const override { return CUnPageQuery::IsKeyColumn(columnId); }

  // The value of a column shown in the list.
  static void FormatValue(std::string& value, const std::string& columnId);
  // The request a query would send now.
  ReqQueryForceCloseOrders BuildRequest() const;
  const std::map<std::string, int>& ColumnMap() const { return m_columns; }
  CCmbProcode& GetInstCombo() { return m_inst; }
  CBaseDateTimeCtrl& GetBeginDate() { return m_begin; }
  CBaseDateTimeCtrl& GetEndDate() { return m_end; }

 protected:
  afx_msg LRESULT OnColumnsSaved(WPARAM listId, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  CStatic m_instLabel, m_beginLabel, m_endLabel;
  CCmbProcode m_inst;
  CBaseDateTimeCtrl m_begin, m_end;
  std::map<std::string, int> m_columns;
};
