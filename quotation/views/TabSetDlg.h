#pragma once
// The tab-set dialogs of the report windows: CVpkTabManageSet (template
// 30863 "定义常用TAB页") composes the user's tab set from a tree of the
// available tabs grouped by market; CNewTabDlg (10282) asks for the name
// of a new set. The tabs come from a store the report windows hand over
// (their report-tab configuration); "确认" saves the chosen tabs in list
// order through it. Main thread, modal.
#include <afxcmn.h>
#include <afxwin.h>

#include <memory>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/views/PageDialogs.h"

namespace qviews {
constexpr UINT TabSetTemplate = 30863;
constexpr UINT NewTabTemplate = 10282;
constexpr UINT NewTabName = 10419;
constexpr UINT TabSetTree = 10305, TabSetListBox = 10366, TabSetNames = 10367;
constexpr UINT TabSetAdd = 10009, TabSetAddAll = 10139, TabSetRemove = 1218, TabSetRemoveAll = 1219;
constexpr UINT TabSetProperties = 10005, TabSetUp = 10010, TabSetDown = 10011;
constexpr UINT TabSetRestore = 10417, TabSetNew = 10418;
constexpr UINT TabSetImages = 28601;  // 16-pixel marks
constexpr DWORD_PTR TabGroupData = static_cast<DWORD_PTR>(-1);

// What the dialog needs of the report-tab store.
class TabSetStore {
 public:
  struct Tab {
    CString text;
    int kind = 0;
  };
  struct Group {
    CString title;  // the market's title
    std::vector<Tab> tabs;
  };
  virtual ~TabSetStore() = default;
  // Loads the sets afresh.
  virtual void Load() = 0;
  // The groups of available tabs, in order.
  virtual std::vector<Group> Groups() const = 0;
  // The tabs of the user's set, in order.
  virtual std::vector<CString> UserTabs() const = 0;
  // Saves the user's set.
  virtual void SaveUserTabs(const std::vector<CString>& texts) = 0;
};
}  // namespace qviews

class CNewTabDlg : public CQelBaseDialog {
 public:
  explicit CNewTabDlg(CWnd* parent = nullptr) : CQelBaseDialog(qviews::NewTabTemplate, parent) {}
  CString m_strName;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

class CVpkTabManageSet : public CQelBaseDialog {
 public:
  CVpkTabManageSet(qviews::TabSetStore& store, CWnd* parent = nullptr);
  ~CVpkTabManageSet() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  CListBox m_list;          // 10366, the chosen tabs
  CComboBox m_names;        // 10367, the set names
  CTreeCtrl m_tree;         // 10305, the available tabs
  CStringArray m_setNames;  // what the caller hands over (not shown)
  CString m_strSetName;     // the current set name

  // The operations of the buttons (also for tests).
  void AddSelected();
  void RemoveSelected();
  void RemoveAll();
  void Move(int step);
  // "新建": asks for a name; the dialog that asks (a test may replace it).
  void NewSet();
  virtual bool AskSetName(CString& name);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void FillList();

 private:
  qviews::TabSetStore& m_store;
  std::unique_ptr<qviews::TabSetList> m_records;  // the entries' records, freed with the dialog
  CImageList m_images;
};
