#pragma once
// The base of every page of the options dialog: a child dialog that the
// options dialog creates on first use and drives through a small protocol.
// Before it leaves the page, applies or confirms, the options dialog asks
// CheckInput (false keeps the page, which has told the user why); Apply
// saves the current page and OK every page created so far, in ascending
// page id. A page marks itself changed with SetModified, which tells the
// options dialog (message 3038, sent) so that it enables Apply; the changed
// flag never goes back to false while the dialog lives. After a save a page
// announces what changed with its notification message to its
// notification group (sent, not posted). Enter and Escape inside a page
// close nothing.
//
// A page writes the user options to section "System" of config_user.ini at
// once when it saves; a write that fails is logged with its key and file.
#include <initializer_list>
#include <string>
#include <vector>

#include "client/controls/BaseDialog.h"

// A page tells its options dialog that it changed (both parameters 0).
constexpr UINT kMsgOptionPageChanged = 3038;

class CScrollEditEx;

class COptionBaseDlg : public CBaseDialog {
 public:
  COptionBaseDlg(UINT templateId, CWnd* parent);

  virtual bool CheckInput() { return true; }
  virtual bool IsUnchanged() { return true; }
  virtual void LoadValues() {}
  virtual void Save() {}
  virtual void SetListName(const std::string&) {}

  void SetNotifyMsg(int message) { m_notifyMsg = message; }
  int GetNotifyMsg() const { return m_notifyMsg; }
  void SetPageId(int id) { m_pageId = id; }
  int GetPageId() const { return m_pageId; }
  // Sets the changed flag and sends message 3038 to the parent.
  void SetModified();
  bool IsModified() const { return m_changed; }
  void SetChangedFlag(bool changed) { m_changed = changed; }
  // A checked box against a false flag sets the flag and writes "1"; an
  // unchecked box against a true flag clears it and writes "0"; otherwise
  // nothing is written.
  void SaveCheckFlag(int checkId, bool& flag, const char* key);

  BOOL PreTranslateMessage(MSG* message) override;
  BOOL OnInitDialog() override;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  bool IsChecked(int id) const;
  void Check(int id, bool checked);
  // Writes one key of section "System" of config_user.ini; logs a failure.
  bool WriteUserOption(const char* key, const std::string& value) const;
  // Sends the page's notification message to a group when it is set.
  void NotifyGroup(int group) const;
  // The page's number edits, named by its constructor: their colours follow
  // the scheme, and a text that differs from the one the edit was opened
  // with marks the page changed (the edits' own change notices of the
  // opening do not). A page maps WM_CUT, the edits' change notice, to
  // `OnEditChanged` and calls `RememberOpenedTexts` once it has shown its
  // values.
  void WatchEdits(std::initializer_list<CScrollEditEx*> edits);
  void RememberOpenedTexts();
  void ApplyColors() override;
  afx_msg LRESULT OnEditChanged(WPARAM, LPARAM);

 private:
  int m_notifyMsg = 0;
  int m_pageId = 0;
  bool m_changed = false;
  std::vector<CScrollEditEx*> m_watched;
  std::vector<std::string> m_openedTexts;
};

// Writes one profile value and logs a write that failed; returns whether it
// was written.
bool WriteSettingChecked(const std::string& section, const std::string& key, const std::string& file,
                         const std::string& value);
