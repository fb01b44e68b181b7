#pragma once
// The common part of the pledge and the gold lending windows: a list of the
// customer's applications filled by a query, the detail lines of the
// selected one, and the form with which an application is entered,
// modified, deleted, sent to the exchange or revoked. The two windows
// differ in their requests, their form fields and a few ids, which they
// describe in a `FlowWindowLayout`. Hosted by the main window; every
// request runs on the UI thread and blocks until its answer.
#include <string>
#include <utility>
#include <vector>

#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/HostedDialog.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeRules.h"

// The four fields of one party of an application.
class DetailLines;

struct PartyFields {
  int seat, custId, acct, name;
};

struct FormLabel {
  int id;
  const char* key;
  const char* text;
  bool required;
};

struct FlowWindowLayout {
  int templateId;
  // Combo boxes of the query and the form.
  int queryStat, queryBegin, queryEnd, flag;
  // Fields and buttons whose ids differ between the windows.
  int number, applyDate, apply, revoke;
  // The form's inputs in the order they are switched, the texts cleared by
  // `ClearForm` and the date pickers set to today.
  std::vector<int> formInputs, clearedTexts, clearedDates;
  // The party that declares with flag "1" (the pledgor, the lender), and
  // the other one.
  PartyFields first, second;
  // Whether changing an entry locks the parties' names with their numbers.
  bool modifyLocksNames;
  // Whether abandoning a change leaves the row's buttons (else the
  // browsing ones).
  bool abandonedChangeKeepsRow;
  int mateTop;
  std::vector<std::pair<int, int>> mates;
  const char* textSection;
  std::vector<FormLabel> labels;
  const char* listName;
  const char* detailListName;
  std::vector<ListColumn> flowColumns, detailColumns;
  // Keys of the flow list's cells and of the detail list's weight.
  const char* localNoKey;
  const char* noKey;
  const char* stateKey;
  const char* flagKey;  // also the flag's code table
  const char* seatKey;  // the other party's seat
  const char* weightKey;
  int detailKind;
  // Messages: no row for a change (null: none asked) and no row for an
  // action; titles and questions of apply and revoke.
  const char* noRowToModify;
  const char* noRowForAction;
  const char* applyTitle;
  const char* applyQuestion;
  const char* revokeTitle;
  const char* revokeQuestion;
};

class CApplicationFlowDlg : public CHostedDialog {
 public:
  // Modes of the window; `SetButtonState` takes the same numbers.
  enum Mode : short { kConstructed = 0, kBrowsing, kNew, kModify, kDeleting, kRowSelected };

  CApplicationFlowDlg(const FlowWindowLayout& layout, CWnd* parent, bool hosted);

  short GetMode() const { return m_mode; }
  const std::string& GetStateCode() const { return m_stateCode; }
  CMulLanListCtl& FlowListCtl() { return m_flowList; }
  CMulLanListCtl& DetailListCtl() { return m_detailList; }

  void SetButtonState(int state);
  void ClearForm();
  // The detail lines as shown.
  std::vector<DetailRow> ReadDetailRows();

  afx_msg void OnBnClickedQuery();
  afx_msg void OnBnClickedNew();
  afx_msg void OnBnClickedModify();
  afx_msg void OnBnClickedCancel();
  afx_msg void OnBnClickedClose();
  afx_msg void OnBnClickedAddDetail();
  afx_msg void OnBnClickedEditDetail();
  afx_msg void OnBnClickedRemoveDetail();
  afx_msg void OnBnClickedOk();
  afx_msg void OnBnClickedDelete();
  afx_msg void OnBnClickedApply();
  afx_msg void OnBnClickedRevoke();
  afx_msg void OnCbnSelchangeFlag();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void InitLayoutRules() override;
  void LoadTexts() override;
  afx_msg void OnLvnItemchangedList(NMHDR* header, LRESULT* result);
  afx_msg void OnSize(UINT type, int cx, int cy);

  // What each window adds.
  virtual std::string Caption() const = 0;
  virtual void InitControls() = 0;
  virtual bool CheckQueryInput() { return true; }
  // Sends the query with the dates of the filter; true with the answer's
  // table.
  virtual bool QueryFlows(const std::string& begin, const std::string& end, HashtableMsg& table) = 0;
  virtual bool QueryDetailLines(const std::string& localNo, HashtableMsg& table) = 0;
  // The form's fields beyond the number, the flag and the parties.
  virtual void FillFormRest(int row) = 0;
  virtual void Save() = 0;
  virtual void Delete(int row) = 0;
  // Sends apply (5) or revoke (6) for the row with the detail lines; 0 on
  // success.
  virtual int SendAction(int kind, int row, const DetailList& details, const char* title) = 0;

  void Enable(int id, bool on);
  std::string Text(int id) const;
  void SetText(int id, const std::string& text);
  std::string Cell(int row, const char* key) const;
  // The row selected last, or -1.
  int SelectedRow();
  bool Ask(const std::string& question);
  // Shows the fault and focuses its control; true when there is none.
  bool PassFault(const FormFault& fault);
  // After a saved entry: the message, the browsing state, the list again.
  void FinishSaved();
  void FinishDeleted();

  const FlowWindowLayout& m_layout;
  short m_mode = kConstructed;
  CMulLanListCtl m_flowList;
  CMulLanListCtl m_detailList;
  CCmbCodeTable m_stat;
  CCmbCodeTable m_checkStat;
  CCmbCodeTable m_flag;
  std::string m_stateCode;

  DECLARE_MESSAGE_MAP()

 private:
  // The detail list and its buttons start below the form as it is laid
  // out: a form that takes more rows than its template pushes them down,
  // the list keeping its bottom edge.
  void PlaceDetailArea();
  // Their places in the template, taken before the first layout.
  RECT m_detailPlaces[4] = {};
  bool m_detailPlacesTaken = false;

  void EnableInputs(bool on);
  void SelectRow(int row);
  void FillFormFromRow(int row);
  void QueryDetails(int row);
  void RunAction(int kind);
  DetailLines Lines();
};
