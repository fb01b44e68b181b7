#pragma once
// The memo browser "备忘录浏览器" (template 10093, modeless, one at a
// time): dated notes per instrument, a subject and a text each, listed by
// date. Memos live in the program's Memo folder: per instrument code C the
// index Memo\C\C.idx (335-byte QelInfoIndex records, no header) and one
// text file Memo\C\T.cnt per memo, T its creation time in seconds; without
// a code, Memo\default\default.idx and the one text default.cnt. The code
// combo lists the instruments that have memos; the keyboard wizard's
// instrument switches to it. Closing saves the memo shown and the index.
// Main thread only.
#include <afxcmn.h>
#include <afxwin.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/foundation/stocks/CodeInfo.h"

#pragma pack(push, 1)
struct QelInfoIndex {
  uint8_t reserved0[2];
  uint8_t state;  // in memory: 0 saved, 1 changed, 255 new; written as 0
  uint8_t reserved1[2];
  char subject[64];
  uint8_t reserved2[64];
  uint8_t block1[31];
  uint8_t block2[31];
  int32_t date;     // yyyymmdd
  int32_t created;  // seconds since 1970, names the text file
  uint8_t reserved3[132];
};
#pragma pack(pop)
static_assert(sizeof(QelInfoIndex) == 335, "a memo's index record is 335 bytes");

class CMemoInfoDataBrowseDlg : public CQelBaseDialog {
 public:
  // The two rich edits the window makes: the text editor (TextEdit) over
  // the hidden frame TextFrame, the subject editor (SubjectEditor) over
  // the hidden edit SubjectEdit, whose changes it takes.
  static constexpr UINT TemplateId = 10093, ListId = 10158, SubjectEdit = 2001, TextEdit = 256, SubjectEditor = 512,
                        TextFrame = 10260, DatePicker = 10259, SaveButton = 10241, MoreButton = 10261,
                        NewButton = 10191, DeleteButton = 10190, CodeCombo = 10264;
  static constexpr uint8_t Saved = 0, Changed = 1, Fresh = 255;

  // The program's one browser, switched to `stock` (null: the current one)
  // and shown; null when it cannot be made.
  static CMemoInfoDataBrowseDlg* Open(const StockUserInfo* stock);
  static CMemoInfoDataBrowseDlg* Current();

  void SwitchTo(const CodeInfo& code);
  const CodeInfo& Code() const { return m_code; }
  // Memo\C\ (Memo\default\ without a code) and its index file.
  CString Folder() const;
  CString IndexPath() const;
  CString TextPath(const QelInfoIndex& record) const;
  // The buttons' work.
  void SaveMemo(bool keepDate);
  void SaveIndex();
  void NewMemo();
  // Asks first; false when nothing was deleted.
  bool DeleteMemo();
  void Close();
  CListCtrl& List() { return m_list; }
  CRichEditCtrl& TextEditor() { return m_textEditor; }
  CRichEditCtrl& SubjectEditorCtrl() { return m_subjectEditor; }
  // After the index of `code` was saved: "Compile Update Data" to the
  // active page when it shows that instrument and does not decline; 1 when
  // it was sent.
  static int TellViewOfSavedIndex(const CodeInfo& code);
  QelInfoIndex* Selected();

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { Close(); }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  explicit CMemoInfoDataBrowseDlg(CWnd* parent);
  void SaveMemoAt(int row, bool keepDate);
  void LoadIndex();
  void ShowMemo(QelInfoIndex* record);
  void UpdateButtons();
  void TrackChange();
  void SetRow(int row, const QelInfoIndex& record);
  void FillCodes();
  void AddCode(const CodeInfo& code);
  void Layout();
  int32_t PickerDate();
  void SetPickerDate(int32_t date);
  CString EditText(UINT id);
  CString Subject() { return EditText(SubjectEditor); }
  CString Text() { return EditText(TextEdit); }
  // Both the subject editor and the hidden edit show `subject`.
  void SetSubject(const CString& subject);
  void FocusSubject();
  void MakeEditors();

  CodeInfo m_code{};
  std::vector<std::unique_ptr<QelInfoIndex>> m_records;
  CListCtrl m_list;
  CRichEditCtrl m_textEditor, m_subjectEditor;
  CString m_text;
  bool m_compact = false;
  bool m_columns = false;
  bool m_loading = false;
};
