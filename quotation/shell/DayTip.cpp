/*
 * Reads one line of the tips file at a time and shows it as tip, header and footer. The
 * constructor opens the file, finds the saved offset and reads the first tip, so the texts are
 * ready before OnInitDialog puts them into the controls. The Next button reads and shows again on
 * the same open file, and each successful read saves the offset behind it. The start-up switch
 * reaches the profile when the dialog is closed with OK.
 */
#include "quotation/shell/DayTip.h"

#include <sys/stat.h>
#include <time.h>

#include "platform/paths.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace qshell {

const char* const DayTipSection = "Tip";

namespace {
const char* const StartUpKey = "StartUp";
const char* const PositionKey = "FilePos";
const char* const TimeStampKey = "TimeStamp";
const char* const TipsFile = "tips.txt";
const char* const DefaultHeader = "您是否知道...";
}  // namespace

CQelDayTip::CQelDayTip(CWnd* parent) : CQelBaseDialog(DayTipTemplate, parent) {
  CWinApp* app = AfxGetApp();
  // The stored value is inverted: 0 means show, so a profile without the key shows the tip.
  m_bStartUp = !app || app->GetProfileInt(DayTipSection, StartUpKey, 0) == 0;
  long position = app ? static_cast<long>(app->GetProfileInt(DayTipSection, PositionKey, 0)) : 0;
  const std::string path = platform::NativePath(GetSystemPath(FolderKind::Setting) + TipsFile);
  // This mode does not create a missing file. On failure m_file stays null, which disables the
  // Next button and makes ReadNextTip return at once.
  m_file = fopen(path.c_str(), "r+");
  if (!m_file) {
    m_strHeader = "Oops!";
    m_strTip = "文件不存在！";
    return;
  }
  // a replaced file starts again at its first line
  struct stat info {};
  char stamp[32] = "";
  if (stat(path.c_str(), &info) == 0) {
    struct tm local {};
    localtime_r(&info.st_mtime, &local);
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  }
  CString written = app ? app->GetProfileString(DayTipSection, TimeStampKey, "") : CString();
  written.Trim();
  if (app && written != stamp) {
    position = 0;
    app->WriteProfileString(DayTipSection, TimeStampKey, stamp);
  }
  // An offset equal to the size is let through: the read then meets the end of the file and wraps
  // to the first line.
  if (position < 0 || position > static_cast<long>(info.st_size)) position = 0;
  fseek(m_file, position, SEEK_SET);
  ReadNextTip();
}

CQelDayTip::~CQelDayTip() {
  if (m_file) fclose(m_file);
}

bool CQelDayTip::ShowsAtStartUp() {
  CWinApp* app = AfxGetApp();
  return !app || app->GetProfileInt(DayTipSection, StartUpKey, 0) == 0;
}

void CQelDayTip::ReadNextTip() {
  if (!m_file) return;
  char line[1024];
  if (!fgets(line, sizeof line, m_file)) {
    // after the last tip the first one again
    if (fseek(m_file, 0, SEEK_SET) != 0) {
      AfxMessageBox("读取每日一贴文件时发生错误！", MB_ICONEXCLAMATION);
      return;
    }
    if (!fgets(line, sizeof line, m_file)) return;  // an empty file
  }
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(DayTipSection, PositionKey, static_cast<int>(ftell(m_file)));
  CString text(line);
  text.TrimRight("\r\n");
  m_strHeader = DefaultHeader;
  m_strFooter.Empty();
  // "A" alone keeps the default header, "A, tab, B" makes B the header, and "A, tab, tab, C" has
  // an empty header field, so the default stays and C is the footer.
  const int tab = text.Find('\t');
  if (tab < 0) {
    m_strTip = text;
    return;
  }
  m_strTip = text.Left(tab);
  const CString rest = text.Mid(tab + 1);
  const int second = rest.Find('\t');
  if (second < 0) {
    m_strHeader = rest;
    return;
  }
  if (second > 0) m_strHeader = rest.Left(second);
  CString footer = rest.Mid(second + 1);
  footer.TrimRight();
  // Extra tabs before the footer are dropped.
  footer.TrimLeft('\t');
  footer.TrimRight();
  m_strFooter = footer;
}

void CQelDayTip::ShowTip() {
  SetDlgItemText(DayTipTextControl, m_strTip);
  SetDlgItemText(DayTipHeaderControl, m_strHeader);
  SetDlgItemText(DayTipFooterControl, m_strFooter);
  CheckDlgButton(DayTipStartUpControl, m_bStartUp ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CQelDayTip::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  if (CWnd* next = GetDlgItem(DayTipNextControl)) next->EnableWindow(m_file != nullptr);
  ShowTip();
  return TRUE;
}

BOOL CQelDayTip::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == DayTipNextControl && HIWORD(wParam) == BN_CLICKED) {
    // Taken from the box first, because ShowTip sets the box from this member and would undo a
    // change the user has just made.
    m_bStartUp = IsDlgButtonChecked(DayTipStartUpControl) == BST_CHECKED;
    ReadNextTip();
    ShowTip();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

void CQelDayTip::OnOK() {
  m_bStartUp = IsDlgButtonChecked(DayTipStartUpControl) == BST_CHECKED;
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(DayTipSection, StartUpKey, m_bStartUp ? 0 : 1);
  CQelBaseDialog::OnOK();
}

}  // namespace qshell
