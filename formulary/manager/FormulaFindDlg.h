#pragma once
// The modeless "公式查找" window (template 7073): a keyword searched for in
// the names, descriptions, notes, parameter-wizard texts or sources of the
// library's formulas. The search runs on a worker of its own over a copy of
// those texts taken when it starts, so edits in the manager never meet it;
// the worker hands its rows to the window through a locked list and posted
// notices, and the window stops and joins it before it goes. Activating a
// row shows the formula in the owner ("Compile Drag Data" 0x1002).
#include <afxcmn.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"

// Search scope bits.
constexpr WORD kFindName = 0x200;
constexpr WORD kFindDescription = 0x400;
constexpr WORD kFindNotes = 0x800;
constexpr WORD kFindEidolon = 0x1000;
constexpr WORD kFindText = 0x2000;
constexpr WORD kFindAll = 0x3E00;

class CDlgFormulaFind : public CQelBaseDialog {
 public:
  // A row found: the formula's map key, name, description and kind label.
  struct Row {
    CString key, name, description, place;
  };

  // Makes the window under owner and shows it; it deletes itself when its
  // window ends.
  CDlgFormulaFind(DWORD kindMask, CWnd* owner);
  ~CDlgFormulaFind() override;

  WORD GetSearchScope();
  // Starts a search of the keyword box's text (refused with a message box
  // for an empty keyword or scope).
  void OnSearch();
  // From the start of a search until its count is shown.
  bool IsSearching() const { return m_bSearching; }
  CListCtrl& Results() { return m_list; }
  // Every search window still open.
  static const std::vector<CDlgFormulaFind*>& OpenWindows();
  // Closes every search window (the library goes).
  static void CloseAll();

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  struct Entry;
  void OnCheck(UINT id);
  void ShowChecks();
  void StopWorker();
  void Work(std::vector<Entry> entries, CString keyword, WORD scope, WPARAM generation);
  void TakeRows();
  void OnFinished();
  void OnResultActivate(int row);

  CComboBox m_keyword;
  CListCtrl m_list;
  // 公式描述, 参数精灵, 公式名称, 公式内容, 公式注释, 以上全部.
  BOOL m_checks[6] = {};
  DWORD m_dwKindMask;
  HWND m_hOwner;
  WORD m_wScope = 0;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_finished{true};
  bool m_bSearching = false;
  std::thread m_thread;
  std::mutex m_mutex;  // guards the two below
  std::vector<Row> m_pending;
  CString m_strCurrent;
  int m_nRows = 0;
  std::vector<CString> m_rowKeys;  // by row
  WPARAM m_nGeneration = 0;        // of the search running, in its notices
};
