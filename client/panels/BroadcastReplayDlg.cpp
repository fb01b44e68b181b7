/*
 * Replays recorded broadcast lines into the client. Opening the dialog lists the files of the data
 * folder, loading puts the chosen file's non-blank lines into a list, and sending passes the
 * selected lines one by one to m_sink, which by default is the broadcast handler. Whether sending
 * is allowed is asked at each attempt, not when the dialog opens.
 */
#include "client/panels/BroadcastReplayDlg.h"

#include <filesystem>
#include <fstream>

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/panels/PanelsResource.h"
#include "client/trade/BroadcastHandler.h"

namespace {

std::string Trim(const std::string& text) {
  // For " a b \r" the first kept character is at 1 and the last at 3, so three characters, "a b",
  // remain. Text of blanks only becomes empty.
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The folder as the file system names it.
std::string FileSystemPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string Caption() { return CLanguageMgr::Instance().GetTipsText("tip", "提示"); }

}  // namespace

// Builds without NDEBUG may always replay; the others only in simulation mode.
bool BroadcastReplayAllowed() {
#ifndef NDEBUG
  return true;
#else
  return CConfigMgr::Instance().IsSimulationMode();
#endif
}

BEGIN_MESSAGE_MAP(CBroadcastTestDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CBroadcastTestDlg::CBroadcastTestDlg(CWnd* parent)
    : CDialog(IDD_BROADCAST_TEST, parent),
      m_sink([](const std::string& packet) { CBroadcastHandler::Instance().OnRevPacket(packet); }),
      m_allowed(BroadcastReplayAllowed) {}

// The install directory has to end with a separator, as none is added here.
std::string CBroadcastTestDlg::DataFolder() { return CConfigMgr::Instance().GetInstallDir() + "Simulate\\Brc\\"; }

BOOL CBroadcastTestDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The extended style gives the dialog its own taskbar button.
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  m_mover.SetParent(m_hWnd);
  m_mover.AddWindow(::GetDlgItem(m_hWnd, IDC_BRC_LIST), 15, nullptr);
  for (int id : {IDC_BRC_LABEL, IDC_BRC_FILES, IDC_BRC_LOAD, IDC_BRC_SEND})
    m_mover.AddWindow(::GetDlgItem(m_hWnd, id), 2, nullptr);
  CComboBox* files = static_cast<CComboBox*>(GetDlgItem(IDC_BRC_FILES));
  files->ResetContent();
  // With the error code a missing folder yields an empty range instead of an exception, and the
  // file box simply stays empty.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(FileSystemPath(DataFolder()), error))
    if (!entry.is_directory()) files->AddString(entry.path().filename().string().c_str());
  return TRUE;
}

void CBroadcastTestDlg::LoadChosenFile() {
  CComboBox* files = static_cast<CComboBox*>(GetDlgItem(IDC_BRC_FILES));
  CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_BRC_LIST));
  m_chosenFile = files->GetCurSel();
  // The list is emptied before the file is opened, so after a failure no lines of the previous
  // file are left to send.
  list->ResetContent();
  m_extent = 0;
  list->SetHorizontalExtent(0);
  CString name;
  if (m_chosenFile >= 0) files->GetLBText(m_chosenFile, name);
  const std::string path = DataFolder() + name.GetString();
  std::ifstream in(FileSystemPath(path));
  if (m_chosenFile < 0 || !in) {
    CAppContext::Instance().ShowMessageBox("未打开文件:\n\t" + path, Caption(), this, MB_OK);
    return;
  }
  CClientDC dc(list);
  // The widths must be measured in the list's own font; the old one goes back before the device
  // context is destroyed.
  CFont* old = dc.SelectObject(list->GetFont());
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty()) continue;
    list->AddString(line.c_str());
    const int width = dc.GetTextExtent(line.c_str()).cx + ::GetSystemMetrics(SM_CXVSCROLL) + 10;
    // A list box does not work out its horizontal extent itself, so the widest line so far sets
    // it.
    if (width > m_extent) {
      m_extent = width;
      list->SetHorizontalExtent(width);
    }
  }
  dc.SelectObject(old);
}

void CBroadcastTestDlg::SendSelection() {
  CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_BRC_LIST));
  if (!m_allowed()) {
    CAppContext::Instance().ShowMessageBox("广播回放只在离线模拟或调试版本中可用", Caption(), this, MB_OK);
    return;
  }
  // The selection is gathered before the first line goes out, in list order and not in the order
  // of the clicks.
  std::vector<int> chosen;
  for (int i = 0; i < list->GetCount(); ++i)
    if (list->GetSel(i) > 0) chosen.push_back(i);
  if (chosen.empty()) {
    CAppContext::Instance().ShowMessageBox("必须至少选择一项，如果多选，按顺序发送", Caption(), this, MB_OK);
    return;
  }
  for (int i : chosen) {
    CString line;
    list->GetText(i, line);
    m_sink(line.GetString());
  }
}

BOOL CBroadcastTestDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_BRC_LOAD:
      LoadChosenFile();
      return TRUE;
    case IDC_BRC_SEND:
      SendSelection();
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

void CBroadcastTestDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  m_mover.Relayout(cx, cy);
}
