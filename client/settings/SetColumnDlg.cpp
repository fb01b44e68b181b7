/*
 * Lets the user choose and order the columns of one list, working on a check list box whose rows
 * carry their column index as item data. FillColumnList builds the rows from the list's column
 * file, the buttons move or check them, and IsUnchanged turns the checked rows back into the index
 * text that Save stores. SetListName has to come before the dialog is initialised, because the
 * file path is made from that name. m_savedIndexes holds the text the rows are compared with, and
 * m_currentIndexes carries the fresh text from IsUnchanged to Save.
 */
#include "client/settings/SetColumnDlg.h"

#include <cstdlib>

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TextSplit.h"
#include "client/panels/PanelColumns.h"
#include "client/settings/OptionPageTable.h"
#include "client/settings/SettingsResource.h"

namespace {
// Pieces splits at this text and IsUnchanged joins with it, so both have to use the same one.
const char kColumnSeparator[] = "∧";
// Includes the closing zero: a value longer than 1999 bytes is read cut off at that length.
constexpr int kValueBuffer = 2000;
constexpr int kEnglish = 1;
// The list box's own colours.
constexpr COLORREF kListText = RGB(0, 0, 255);
constexpr COLORREF kListTextBack = RGB(0, 255, 0);

// A missing file, section or key gives an empty string, so the callers treat missing and empty
// alike.
std::string ReadInfo(const std::string& file, const char* key) {
  char buffer[kValueBuffer] = "";
  ::GetPrivateProfileString("Info", key, "", buffer, kValueBuffer, file.c_str());
  return buffer;
}

std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> pieces;
  SplitString(text, kColumnSeparator, &pieces, true, true);
  return pieces;
}
}  // namespace

BEGIN_MESSAGE_MAP(CSetColumnDlg, COptionBaseDlg)
ON_BN_CLICKED(IDC_COLUMN_UP, OnUp)
ON_BN_CLICKED(IDC_COLUMN_DOWN, OnDown)
ON_BN_CLICKED(IDC_COLUMN_SELECT_ALL, OnSelectAll)
ON_BN_CLICKED(IDC_COLUMN_SELECT_NONE, OnSelectNone)
ON_BN_CLICKED(IDC_COLUMN_RESTORE, OnRestoreDefault)
ON_BN_CLICKED(IDC_COLUMN_SAVE, OnSaveButton)
ON_LBN_SELCHANGE(IDC_COLUMN_LIST, OnSelChange)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSetColumnDlg::CSetColumnDlg(CWnd* parent) : COptionBaseDlg(IDD_SET_COLUMN, parent) {}

void CSetColumnDlg::DoDataExchange(CDataExchange* exchange) {
  COptionBaseDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_COLUMN_LIST, m_list);
}

BOOL CSetColumnDlg::OnInitDialog() {
  COptionBaseDlg::OnInitDialog();
  // Comes after the base call, whose data exchange attaches m_list to its window; there is no list
  // box to fill before that.
  FillColumnList("UserColumnIndexs");
  m_list.RegisterDropTarget();
  return TRUE;
}

void CSetColumnDlg::LoadTexts() {
  CIniSection texts;
  texts.Load(CConfigMgr::Instance().GetLanguageFilePath(), "SetColumn");
  SetDlgItemText(IDC_COLUMN_UP, texts.GetString("Up", "上移").c_str());
  SetDlgItemText(IDC_COLUMN_DOWN, texts.GetString("Down", "下移").c_str());
  SetDlgItemText(IDC_COLUMN_SELECT_ALL, texts.GetString("SelectAll", "全部选择").c_str());
  SetDlgItemText(IDC_COLUMN_SELECT_NONE, texts.GetString("SelectNone", "全部不选").c_str());
  SetDlgItemText(IDC_COLUMN_RESTORE, texts.GetString("RestoreDefault", "恢复默认").c_str());
}

std::string CSetColumnDlg::FilePath() const {
  return CConfigMgr::Instance().GetInstallDir() + "List\\" + m_listName + ".ini";
}

// Adds the rows of the columns named under `indexKey`, checked and in that order, then the
// remaining columns unchecked in file order. It doesn't empty the list, so a caller that refills
// has to do so first.
void CSetColumnDlg::FillColumnList(const char* indexKey) {
  m_mandatory.clear();
  const std::string file = FilePath();
  std::string captionText;
  if (CConfigMgr::Instance().GetLanguage() == kEnglish) captionText = ReadInfo(file, "AllColumnNamesEn");
  if (captionText.empty()) captionText = ReadInfo(file, "AllColumnNames");
  // A list whose window writes its own columns when it first shows has
  // them here before the window was ever opened.
  if (captionText.empty() && WritePanelColumnFile(m_listName)) captionText = ReadInfo(file, "AllColumnNames");
  const std::vector<std::string> captions = Pieces(captionText);
  // Without captions the list stays empty and m_mandatory cleared. CheckInput lets such a page
  // pass, and with no saved indexes IsUnchanged compares two empty texts, so nothing is written.
  if (captions.empty()) return;
  const std::string indexText = ReadInfo(file, indexKey);
  // Restoring the defaults leaves m_savedIndexes at the user's stored choice. The next save
  // therefore compares the default rows with that choice and writes them when they differ.
  if (std::string(indexKey) != "DefaultColumnIndexs") m_savedIndexes = indexText;
  std::vector<int> indexes;
  for (const std::string& piece : Pieces(indexText)) indexes.push_back(atoi(piece.c_str()));
  TEXTMETRIC metrics{};
  if (CDC* dc = GetDC()) {
    // Text metrics depend on the selected font, so the dialog's font goes in for the measurement.
    // The old one goes back before the DC is released.
    CFont* old = dc->SelectObject(GetFont());
    dc->GetTextMetrics(&metrics);
    if (old) dc->SelectObject(old);
    ReleaseDC(dc);
  }
  std::vector<bool> shown(captions.size(), false);
  int position = 0;
  for (int index : indexes) {
    // Skips indexes that are out of range or already placed. With four captions and the indexes 2,
    // 0, 2, 9, the rows become 2 and 0 checked, followed by 1 and 3 unchecked.
    if (index < 0 || size_t(index) >= captions.size() || shown[size_t(index)]) continue;
    shown[size_t(index)] = true;
    const int item = m_list.InsertString(position++, captions[size_t(index)].c_str());
    // The caption index stays with the row when it moves; IsUnchanged and the mandatory checks
    // rely on it, not on the row number.
    m_list.SetItemData(item, DWORD_PTR(index));
    m_list.SetCheck(item, BST_CHECKED);
    if (metrics.tmHeight > 0) m_list.SetItemHeight(item, UINT(metrics.tmHeight));
  }
  for (size_t index = 0; index < captions.size(); ++index) {
    if (shown[index]) continue;
    const int item = m_list.AddString(captions[index].c_str());
    m_list.SetItemData(item, DWORD_PTR(index));
    m_list.SetCheck(item, BST_UNCHECKED);
    if (metrics.tmHeight > 0) m_list.SetItemHeight(item, UINT(metrics.tmHeight));
  }
  m_mandatory = Pieces(ReadInfo(file, "ShowFlag"));
}

// `column` is the index from the item data, not the row on screen.
bool CSetColumnDlg::IsMandatory(int column) const {
  return column >= 0 && size_t(column) < m_mandatory.size() && m_mandatory[size_t(column)] == "1";
}

void CSetColumnDlg::ShowTip(const std::string& text) { CAppContext::Instance().ShowMessage(text, this); }

bool CSetColumnDlg::CheckInput() {
  // A list without a column file offers nothing to choose: refusing it
  // would hold the options on this page, and OK with them, until Cancel
  // threw every other page's changes away.
  if (m_list.GetCount() == 0) return true;
  for (int item = 0; item < m_list.GetCount(); ++item)
    if (m_list.GetCheck(item) == BST_CHECKED) return true;
  ShowTip("请至少选中一项！");
  return false;
}

// Rebuilds m_currentIndexes as a side effect, which Save then stores. Checked rows with the
// indexes 2 and 0 give "2∧0∧". The order of unchecked rows leaves no trace, and because whole
// texts are compared, a stored "2∧0" without the last separator counts as changed.
bool CSetColumnDlg::IsUnchanged() {
  m_currentIndexes.clear();
  for (int item = 0; item < m_list.GetCount(); ++item) {
    if (m_list.GetCheck(item) != BST_CHECKED) continue;
    CString piece;
    piece.Format("%d", int(m_list.GetItemData(item)));
    m_currentIndexes += piece.GetString();
    m_currentIndexes += kColumnSeparator;
  }
  return m_currentIndexes == m_savedIndexes;
}

void CSetColumnDlg::Save() {
  if (IsUnchanged()) return;
  // With the text taken over, a second save without further edits, such as the save button
  // followed by OK, ends at the test above.
  m_savedIndexes = m_currentIndexes;
  WriteSettingChecked("Info", "UserColumnIndexs", FilePath(), m_savedIndexes);
  if (GetNotifyMsg() != 0) CMsgNotifyMgr::Instance().Notify(kGroupLists, UINT(GetNotifyMsg()), WPARAM(GetPageId()), 0);
}

void CSetColumnDlg::OnSaveButton() { Save(); }

// Deletes the upper row, which lets the lower one slide up, and inserts the deleted text below it.
// Both rows must exist; OnUp and OnDown make sure of that.
void CSetColumnDlg::SwapItems(int upper) {
  const int lower = upper + 1;
  CString text;
  m_list.GetText(upper, text);
  const int upperCheck = m_list.GetCheck(upper), lowerCheck = m_list.GetCheck(lower);
  const DWORD_PTR upperData = m_list.GetItemData(upper), lowerData = m_list.GetItemData(lower);
  // The inserted row is a new one, so its height, check and item data have to be saved before the
  // delete and set again afterwards.
  const int height = m_list.GetItemHeight(upper);
  m_list.DeleteString(upper);
  m_list.InsertString(lower, text);
  m_list.SetItemHeight(lower, UINT(height));
  m_list.SetCheck(upper, lowerCheck);
  m_list.SetCheck(lower, upperCheck);
  m_list.SetItemData(upper, lowerData);
  m_list.SetItemData(lower, upperData);
}

void CSetColumnDlg::OnUp() {
  const int selected = m_list.GetCurSel();
  if (selected < 0) {
    ShowTip(CLanguageMgr::Instance().GetTipsText("SelNull", "当前没有选中项！"));
    return;
  }
  // The top row can't go higher; the page isn't marked as changed.
  if (selected == 0) return;
  SwapItems(selected - 1);
  SetModified();
  // The selection follows the moved row, so repeated clicks carry it further up.
  m_list.SetCurSel(selected - 1);
}

void CSetColumnDlg::OnDown() {
  const int selected = m_list.GetCurSel();
  if (selected < 0) {
    ShowTip(CLanguageMgr::Instance().GetTipsText("SelNull", "当前没有选中项！"));
    return;
  }
  if (selected >= m_list.GetCount() - 1) return;
  // Moving a row down is the same exchange, with the selected row as the upper one.
  SwapItems(selected);
  SetModified();
  m_list.SetCurSel(selected + 1);
}

void CSetColumnDlg::OnSelectAll() {
  for (int item = 0; item < m_list.GetCount(); ++item) m_list.SetCheck(item, BST_CHECKED);
  SetModified();
}

// Mandatory rows keep the check they have, and the tip comes once, after the loop. If no column is
// mandatory, the list ends with nothing checked, which CheckInput refuses until a row is checked
// again.
void CSetColumnDlg::OnSelectNone() {
  bool kept = false;
  for (int item = 0; item < m_list.GetCount(); ++item) {
    if (IsMandatory(int(m_list.GetItemData(item)))) {
      kept = true;
      continue;
    }
    m_list.SetCheck(item, BST_UNCHECKED);
  }
  SetModified();
  if (kept) ShowTip("当中有必须显示的列！");
}

void CSetColumnDlg::OnSelChange() {
  const int selected = m_list.GetCurSel();
  if (selected < 0) return;
  // By the time the notice arrives the box may already be unchecked, so a mandatory column is
  // checked again here.
  if (m_list.GetCheck(selected) != BST_CHECKED && IsMandatory(int(m_list.GetItemData(selected)))) {
    ShowTip("该项是必选项，不能去掉");
    m_list.SetCheck(selected, BST_CHECKED);
  }
  // Merely selecting another row marks the page too. That writes nothing by itself, because Save
  // compares the index texts.
  SetModified();
}

void CSetColumnDlg::OnRestoreDefault() {
  // FillColumnList only adds rows, so without this the old ones would stay beside the defaults.
  m_list.ResetContent();
  FillColumnList("DefaultColumnIndexs");
  SetModified();
}

HBRUSH CSetColumnDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  // The base class goes first, so the list's own text colours replace whatever it set on the DC;
  // its brush is kept.
  HBRUSH brush = COptionBaseDlg::OnCtlColor(dc, wnd, kind);
  if (wnd && wnd->GetSafeHwnd() == m_list.GetSafeHwnd()) {
    dc->SetTextColor(kListText);
    dc->SetBkColor(kListTextBack);
  }
  return brush;
}
