// The file dialogs and the folder browser.
#include <afxdlgs.h>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "dlgbuild.h"
#include "platform/winstr.h"
#include "platform/paths.h"

// Runs the open and save dialogs, with OPENFILENAME (m_ofn) as both their input and their result.
// DoModal builds the controls in memory, OnInitDialog settles the start folder, and go and fill
// list it. OnCommand follows the list and the type box, while OnOK reads the name box and either
// lists another folder, lists by a pattern or hands the names to accept. accept checks them and
// packs the result into m_ofn.lpstrFile, which the Get functions later take apart by its offsets.
// m_folder and m_entries hold native names; the controls and the caller get the Windows form.
IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

namespace {
// CFileDialog::DoModal clears this and accept sets it when the result does not fit. Both that case
// and a plain cancel end with IDCANCEL, so this value is what tells them apart. Each thread has
// its own.
thread_local DWORD t_commDlgError = 0;

bool isDir(const std::string& native) {
  // stat follows symbolic links, so a link to a folder counts as a folder, and a dangling link
  // counts as missing.
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool exists(const std::string& native) {
  struct stat st;
  return stat(native.c_str(), &st) == 0;
}
// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string parentOf(const std::string& native) {
  size_t s = native.find_last_of('/');
  if (s == std::string::npos) return ".";
  if (s == 0) return "/";
  return native.substr(0, s);
}
std::string join(const std::string& folder, const std::string& name) {
  // The root already ends in a slash, so it is special-cased to get "/a" and not "//a".
  if (folder.empty() || folder == "/") return "/" + name;
  return folder + "/" + name;
}
std::string currentFolder() {
  char b[4096];
  if (!getcwd(b, sizeof b)) return "/";
  return b;
}
// A name as the user typed it (GBK, either separator), made absolute
// against `folder` (native); the result is native, with "." and ".." gone.
std::string resolve(const std::string& folder, const std::string& typed) {
  // A leading separator or a drive letter makes the name absolute; "C:x" counts too, even with no
  // separator after the colon.
  bool absolute = !typed.empty() && (typed[0] == '/' || typed[0] == '\\' || (typed.size() > 1 && typed[1] == ':'));
  // The folder is turned into Windows form first, so that the joined string can go through
  // NativePath in one piece.
  std::string win = absolute ? typed : platform::WindowsPath(folder) + "\\" + typed;
  std::string full = platform::NativePath(win.c_str());
  std::vector<std::string> parts;
  size_t i = 0;
  // The bound is <= because the last piece ends at size() and not at a slash. Empty pieces from
  // doubled or trailing slashes are dropped. "/a/b/../c" leaves the parts a and c, which gives
  // "/a/c".
  while (i <= full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string p = full.substr(i, j - i);
    if (p == "..") {
      // At the root there is nothing to pop, so ".." stays at the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!p.empty() && p != ".") {
      parts.push_back(p);
    }
    i = j + 1;
  }
  std::string r;
  for (auto& p : parts) r += "/" + p;
  return r.empty() ? "/" : r;
}
std::string fileNameOf(const std::string& path) {
  size_t s = path.find_last_of("/\\");
  return s == std::string::npos ? path : path.substr(s + 1);
}
}  // namespace

DWORD CommDlgExtendedError() { return t_commDlgError; }

void CCommonDialog::OnOK() { CDialog::OnOK(); }
void CCommonDialog::OnCancel() { CDialog::OnCancel(); }

// ---- CFileDialog ----
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
                         CWnd* pParentWnd, DWORD, BOOL)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog) {
  // After this, m_ofn points at the object's own buffers, so a result there lives only as long as
  // the dialog object. lpszDefExt is kept as a pointer, and the caller's string must stay valid
  // until accept has run.
  memset(&m_ofn, 0, sizeof m_ofn);
  m_szFileName[0] = m_szFileTitle[0] = 0;
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  m_ofn.lpstrDefExt = lpszDefExt;
  m_ofn.nFilterIndex = 1;
  if (lpszFileName) lstrcpyn(m_szFileName, lpszFileName, (int)sizeof m_szFileName);
  if (lpszFilter) {
    // "a|b|c|d||" becomes "a\0b\0c\0d\0\0"
    m_strFilter = lpszFilter;
    // The list is a run of strings closed by an empty one. Two zeros are appended whatever the
    // input ends with, so "a|b" without the closing bars is terminated as well.
    std::replace(m_strFilter.begin(), m_strFilter.end(), '|', '\0');
    m_strFilter.push_back('\0');
    m_strFilter.push_back('\0');
    m_ofn.lpstrFilter = m_strFilter.c_str();
  }
}

INT_PTR CFileDialog::DoModal() {
  t_commDlgError = 0;
  LPCSTR caption = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : m_bOpenFileDialog ? "打开" : "另存为";
  afxdlg::Template t(caption, 280, 186);
  t.label("查找范围(&I):", stc4, 7, 7, 48, 8);
  t.edit(cmb2, 58, 5, 215, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER);
  // With extended selection a row's state has to be asked for with LB_GETSEL, which is why
  // OnCommand tests the same flag.
  DWORD multi = (m_ofn.Flags & OFN_ALLOWMULTISELECT) ? LBS_EXTENDEDSEL : 0;
  t.list(lst1, 7, 22, 266, 106, LBS_NOINTEGRALHEIGHT | multi);
  t.label("文件名(&N):", stc3, 7, 137, 48, 8);
  t.edit(edt1, 58, 135, 155, 12);
  t.label("文件类型(&T):", stc2, 7, 154, 48, 8);
  t.combo(cmb1, 58, 152, 155, 80);
  // The check box exists only without OFN_HIDEREADONLY, so accept looks for the control before
  // reading it.
  if (!(m_ofn.Flags & OFN_HIDEREADONLY))
    t.button("以只读方式打开(&R)", chx1, 58, 169, 120, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  t.button(m_bOpenFileDialog ? "打开(&O)" : "保存(&S)", IDOK, 223, 134, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.button("取消", IDCANCEL, 223, 151, 50, 14);
  InitModalIndirect(t.get(), m_pParentWnd);
  HWND owner = m_ofn.hwndOwner;
  if (owner && !m_pParentWnd) m_pParentWnd = CWnd::FromHandle(owner);
  INT_PTR r = CDialog::DoModal();
  // The template memory belongs to the local t, so the pointer is dropped before t is destroyed.
  m_lpDialogTemplate = nullptr;
  return r;
}

// Returns the wildcards of the current file type in native encoding, ready for fnmatch. The result
// is never empty: without a filter, or with an empty pattern, it is "*".
std::vector<std::string> CFileDialog::patterns() const {
  std::vector<std::string> v;
  if (!m_ofn.lpstrFilter) {
    v.push_back("*");
    return v;
  }
  // the pattern half of the pair nFilterIndex
  const char* p = m_ofn.lpstrFilter;
  // nFilterIndex counts from 1, and 0 is treated as the first pair.
  DWORD index = m_ofn.nFilterIndex ? m_ofn.nFilterIndex : 1;
  for (DWORD i = 1; *p; i++) {
    const char* pat = p + strlen(p) + 1;
    // The second test spots the last pair, whose pattern is followed by the closing empty string.
    // An index past the end therefore uses the last pair: index 5 with three pairs gives the
    // third.
    if (i == index || !*(pat + strlen(pat) + 1)) {
      std::string s = pat;
      size_t a = 0;
      // Splits at semicolons and drops leading spaces, so "*.cpp; *.h" yields "*.cpp" and "*.h".
      while (a <= s.size()) {
        size_t b = s.find(';', a);
        if (b == std::string::npos) b = s.size();
        std::string one = s.substr(a, b - a);
        while (!one.empty() && one[0] == ' ') one.erase(0, 1);
        // On Windows "*.*" also matches names without a dot; fnmatch would insist on the dot.
        if (one == "*.*") one = "*";
        if (!one.empty()) v.push_back(platform::GbkToUtf8(one));
        a = b + 1;
      }
      if (i == index) break;
    }
    p = pat + strlen(pat) + 1;
  }
  if (v.empty()) v.push_back("*");
  return v;
}

// Rebuilds m_entries and the list box together. Row i of the box must stay m_entries[i], because
// OnCommand maps rows to entries by index alone.
void CFileDialog::fill() {
  m_entries.clear();
  std::vector<std::string> pats = patterns();
  std::vector<std::pair<bool, std::string>> dirs, files;
  // A folder that cannot be opened gives no error here; the list then holds just "..", or nothing
  // at the root.
  if (DIR* d = opendir(m_folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      if (n[0] == '.' && !(m_ofn.Flags & OFN_FORCESHOWHIDDEN)) continue;
      // Folders are listed whatever the patterns are, so that the user can still move through
      // them.
      if (isDir(join(m_folder, n))) {
        dirs.push_back({true, n});
      } else {
        for (auto& p : pats) {
          // Case is ignored, as on Windows, so "*.txt" also finds "A.TXT". The break keeps a file
          // that matches two patterns from being listed twice.
          if (fnmatch(p.c_str(), n.c_str(), FNM_CASEFOLD) == 0) {
            files.push_back({false, n});
            break;
          }
        }
      }
    }
    closedir(d);
  }
  auto byName = [](const std::pair<bool, std::string>& a, const std::pair<bool, std::string>& b) {
    return strcasecmp(a.second.c_str(), b.second.c_str()) < 0;
  };
  std::sort(dirs.begin(), dirs.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // Added after sorting so that it stays on the first row. The root has no parent and gets no such
  // row.
  if (m_folder != "/") m_entries.push_back({true, ".."});
  m_entries.insert(m_entries.end(), dirs.begin(), dirs.end());
  m_entries.insert(m_entries.end(), files.begin(), files.end());
  SendDlgItemMessage(lst1, LB_RESETCONTENT);
  for (auto& e : m_entries) {
    std::string name = platform::WindowsPath(e.second);
    std::string shown = e.first ? "[" + name + "]" : name;
    SendDlgItemMessage(lst1, LB_ADDSTRING, 0, (LPARAM)shown.c_str());
  }
  SetDlgItemText(cmb2, platform::WindowsPath(m_folder).c_str());
}

// The folder must be set before fill reads it, and OnFolderChange comes last so that a handler
// already sees the new folder and list. The folder is not checked here.
void CFileDialog::go(const std::string& folder) {
  m_folder = folder;
  fill();
  OnFolderChange();
}

CString CFileDialog::GetCurrentFolder() const { return CString(platform::WindowsPath(m_folder).c_str()); }

BOOL CFileDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // the folder: the initial one, or that of the initial name, or the current one
  std::string start = currentFolder();
  std::string name = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
  if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir) {
    // A relative initial folder is taken from the current one.
    start = resolve(start, m_ofn.lpstrInitialDir);
  }
  // A name with a path overrides the folder chosen so far. With start "/w" and the name
  // "sub\a.txt", the folder becomes "/w/sub" and the box shows "a.txt".
  if (!name.empty() && name.find_first_of("/\\") != std::string::npos) {
    std::string full = resolve(start, name);
    start = parentOf(full);
    name = platform::WindowsPath(fileNameOf(full));
  }
  if (!isDir(start)) start = currentFolder();
  // Each pair is a description and a pattern. The description goes into the combo box, the second
  // step skips the pattern, and the empty string ends the loop.
  for (const char* p = m_ofn.lpstrFilter; p && *p;) {
    SendDlgItemMessage(cmb1, CB_ADDSTRING, 0, (LPARAM)p);
    p += strlen(p) + 1;
    p += strlen(p) + 1;
  }
  // The combo box counts from 0 and nFilterIndex from 1.
  SendDlgItemMessage(cmb1, CB_SETCURSEL, m_ofn.nFilterIndex ? m_ofn.nFilterIndex - 1 : 0);
  if (m_ofn.Flags & OFN_READONLY) CheckDlgButton(chx1, BST_CHECKED);
  SetDlgItemText(edt1, name.c_str());
  go(start);
  OnInitDone();
  ::SetFocus(::GetDlgItem(m_hWnd, edt1));
  // FALSE tells the dialog manager to leave the focus where it was just put.
  return FALSE;
}

// Handles the selection and double click in the list and the change of file type; everything else
// goes to the base class.
BOOL CFileDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == lst1 && code == LBN_SELCHANGE) {
    std::string text;
    int n = (int)SendDlgItemMessage(lst1, LB_GETCOUNT);
    int chosen = 0;
    std::string one;
    for (int i = 0; i < n && i < (int)m_entries.size(); i++) {
      bool sel = (m_ofn.Flags & OFN_ALLOWMULTISELECT) ? SendDlgItemMessage(lst1, LB_GETSEL, i) > 0
                                                      : SendDlgItemMessage(lst1, LB_GETCURSEL) == i;
      // Folders never reach the name box. Selecting only folders leaves chosen at 0, and the name
      // already typed stays.
      if (!sel || m_entries[i].first) continue;
      chosen++;
      one = platform::WindowsPath(m_entries[i].second);
      // Several names are written as "a.txt" "b.txt", the quoted form that OnOK splits again.
      text += (text.empty() ? "\"" : " \"") + one + "\"";
    }
    if (chosen == 1) SetDlgItemText(edt1, one.c_str());
    if (chosen > 1) SetDlgItemText(edt1, text.c_str());
    if (chosen) OnFileNameChange();
    return TRUE;
  }
  if (id == lst1 && code == LBN_DBLCLK) {
    // The caret row is the one clicked last, and unlike LB_GETCURSEL it also serves a
    // multiple-selection list.
    int i = (int)SendDlgItemMessage(lst1, LB_GETCARETINDEX);
    if (i < 0 || i >= (int)m_entries.size()) return TRUE;
    if (m_entries[i].first) {
      go(resolve(m_folder, m_entries[i].second));
      SetDlgItemText(edt1, "");
    } else {
      SetDlgItemText(edt1, platform::WindowsPath(m_entries[i].second).c_str());
      OnOK();
    }
    return TRUE;
  }
  if (id == cmb1 && code == CBN_SELCHANGE) {
    m_ofn.nFilterIndex = (DWORD)SendDlgItemMessage(cmb1, CB_GETCURSEL) + 1;
    fill();
    OnTypeChange();
    return TRUE;
  }
  return CCommonDialog::OnCommand(wParam, lParam);
}

// Decides what the typed text means, in this order: a pattern relists, an existing folder is
// opened, and anything else goes to accept. Empty text does nothing and the dialog stays open.
void CFileDialog::OnOK() {
  CString typed;
  GetDlgItemText(edt1, typed);
  std::string text = typed.GetString();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text[0] == ' ') text.erase(0, 1);
  if (text.empty()) return;
  std::vector<std::string> names;
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && text[0] == '"') {
    // "a.txt" "b.txt"
    size_t i = 0;
    // Takes the text between each pair of quotes. Empty pairs are skipped, and a last quote
    // without a partner ends the loop.
    while ((i = text.find('"', i)) != std::string::npos) {
      size_t j = text.find('"', i + 1);
      if (j == std::string::npos) break;
      if (j > i + 1) names.push_back(text.substr(i + 1, j - i - 1));
      i = j + 1;
    }
  } else {
    names.push_back(text);
  }
  if (names.empty()) return;
  if (names.size() == 1) {
    std::string full = resolve(m_folder, names[0]);
    std::string base = fileNameOf(full);
    // This must come before the folder and file checks, since a wildcard is not a name to be
    // opened.
    if (base.find_first_of("*?") != std::string::npos) {
      // a pattern: list by it
      std::string folder = parentOf(full);
      if (isDir(folder)) m_folder = folder;
      // Forms a one-pair list in the layout patterns reads: for "*.txt" that is
      // "*.txt\0*.txt\0\0".
      std::string filter = base + '\0' + base + '\0' + '\0';
      std::string keep = m_strFilter;
      LPCSTR keepPtr = m_ofn.lpstrFilter;
      DWORD keepIndex = m_ofn.nFilterIndex;
      m_strFilter = filter;
      m_ofn.lpstrFilter = m_strFilter.c_str();
      m_ofn.nFilterIndex = 1;
      fill();
      m_strFilter = keep;
      m_ofn.lpstrFilter = keepPtr ? m_strFilter.c_str() : nullptr;
      m_ofn.nFilterIndex = keepIndex;
      return;
    }
    if (isDir(full)) {
      go(full);
      SetDlgItemText(edt1, "");
      return;
    }
  }
  // A false result means that the user has to correct the name, that OnFileNameOK refused it, or
  // that accept has already ended the dialog itself.
  if (accept(names)) CCommonDialog::OnOK();
}

// Checks all names before it writes anything, so a refusal in this loop leaves m_ofn as it was.
// Only then is the result built, measured and copied.
bool CFileDialog::accept(const std::vector<std::string>& names) {
  CString caption;
  GetWindowText(caption);
  std::vector<std::string> full, chosen;  // Windows and native forms
  for (const std::string& n : names) {
    std::string f = resolve(m_folder, n);
    std::string base = fileNameOf(f);
    bool hasExt = base.find('.') != std::string::npos;
    // With the default "txt", "report" becomes "report.txt", while "report.v2" already has a dot
    // and stays. When opening, an existing file without an extension keeps its name.
    if (!hasExt && m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt && !(m_bOpenFileDialog && exists(f)))
      f += std::string(".") + m_ofn.lpstrDefExt;
    std::string win = platform::WindowsPath(f);
    // OFN_FILEMUSTEXIST implies the path check, so a wrong folder gets its own message before the
    // missing file is reported.
    bool mustPath = (m_ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0;
    if (mustPath && !isDir(parentOf(f))) {
      CString msg;
      msg.Format("%s\n路径不存在。\n请检查路径是否正确。", win.c_str());
      MessageBox(msg, caption, MB_OK | MB_ICONWARNING);
      return false;
    }
    // Without either flag below, a missing file is accepted and opening or creating it is left to
    // the caller.
    if (m_bOpenFileDialog && !exists(f)) {
      if (m_ofn.Flags & OFN_FILEMUSTEXIST) {
        CString msg;
        msg.Format("%s\n找不到文件。\n请检查文件名是否正确，然后重试。", win.c_str());
        MessageBox(msg, caption, MB_OK | MB_ICONWARNING);
        return false;
      }
      if (m_ofn.Flags & OFN_CREATEPROMPT) {
        CString msg;
        msg.Format("%s\n该文件不存在。\n要创建该文件吗?", win.c_str());
        if (MessageBox(msg, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
      }
    }
    if (!m_bOpenFileDialog && exists(f) && (m_ofn.Flags & OFN_OVERWRITEPROMPT)) {
      CString msg;
      msg.Format("%s 已存在。\n要替换它吗?", win.c_str());
      if (MessageBox(msg, caption, MB_YESNO | MB_ICONWARNING) != IDYES) return false;
    }
    full.push_back(win);
    chosen.push_back(f);
  }
  // the result: one full path, or the folder and the names, each ending in "\0"
  std::string out;
  WORD offset, extension = 0;
  if (full.size() == 1) {
    out = platform::WindowsPath(chosen[0]);
    std::string parent = platform::WindowsPath(parentOf(chosen[0]));
    // For "\a\b.txt" the parent "\a" has 2 characters and the name starts at 3. The root's own
    // backslash is already the separator, so there the name starts at 1.
    offset = (WORD)(parent == "\\" ? 1 : parent.size() + 1);
    std::string base = fileNameOf(chosen[0]);
    size_t dot = base.find_last_of('.');
    // Counted back from the end in Windows form, because the converted text can differ in length
    // from the native one. "\a\b.txt" has 8 bytes, so its extension starts at 5. Without a dot the
    // offset is that of the terminator, which GetFileExt reads as no extension.
    extension =
        (WORD)(dot == std::string::npos ? out.size() : out.size() - platform::WindowsPath(base.substr(dot + 1)).size());
    out.push_back('\0');
  } else {
    // Several files give "\d\0a.txt\0b.txt\0\0". The offset is then 3, one past the folder's
    // terminator, and that is how GetFolderPath recognises this layout.
    out = platform::WindowsPath(m_folder);
    out.push_back('\0');
    offset = (WORD)out.size();
    for (auto& f : chosen) {
      out += platform::WindowsPath(fileNameOf(f));
      out.push_back('\0');
    }
  }
  out.push_back('\0');
  // out.size() already counts both closing zeros, so a result that exactly fills the buffer is
  // accepted.
  if (!m_ofn.lpstrFile || out.size() > m_ofn.nMaxFile) {
    // Windows puts the size needed into the first two bytes
    if (m_ofn.lpstrFile && m_ofn.nMaxFile >= 2) *(WORD*)m_ofn.lpstrFile = (WORD)out.size();
    t_commDlgError = FNERR_BUFFERTOOSMALL;
    // The dialog ends here, and returning false keeps OnOK from ending it a second time with IDOK.
    EndDialog(IDCANCEL);
    return false;
  }
  memcpy(m_ofn.lpstrFile, out.data(), out.size());
  m_ofn.nFileOffset = offset;
  m_ofn.nFileExtension = extension;
  if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle) {
    std::string title = platform::WindowsPath(fileNameOf(chosen[0]));
    lstrcpyn(m_ofn.lpstrFileTitle, title.c_str(), (int)m_ofn.nMaxFileTitle);
  }
  // Both bits are results here, so the values passed in are cleared first.
  m_ofn.Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
  if (::GetDlgItem(m_hWnd, chx1) && IsDlgButtonChecked(chx1)) m_ofn.Flags |= OFN_READONLY;
  // Set only for a single file that has an extension, compared without case: "a.doc" with the
  // default "txt" sets it, "a.TXT" does not.
  if (m_ofn.lpstrDefExt && full.size() == 1 && extension < full[0].size() &&
      strcasecmp(full[0].c_str() + extension, m_ofn.lpstrDefExt) != 0)
    m_ofn.Flags |= OFN_EXTENSIONDIFFERENT;
  m_ofn.nFilterIndex = (DWORD)SendDlgItemMessage(cmb1, CB_GETCURSEL) + 1;
  // Called after m_ofn is filled, so that an override can use GetPathName and the others. A
  // nonzero answer keeps the dialog open.
  if (OnFileNameOK()) return false;
  if (!(m_ofn.Flags & OFN_NOCHANGEDIR)) SetCurrentDirectory(m_folder.c_str());
  return true;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile); }

CString CFileDialog::GetFileName() const {
  // The title buffer holds the first chosen name, so for a multiple selection this returns the
  // first file.
  if (m_ofn.lpstrFileTitle && *m_ofn.lpstrFileTitle) return CString(m_ofn.lpstrFileTitle);
  if (!m_ofn.lpstrFile || m_ofn.nFileOffset > strlen(m_ofn.lpstrFile)) return CString();
  return CString(m_ofn.lpstrFile + m_ofn.nFileOffset);
}

CString CFileDialog::GetFileExt() const {
  if (!m_ofn.lpstrFile || m_ofn.nFileExtension == 0) return CString();
  // An offset at the terminator or beyond means there is no extension. For a multiple selection
  // accept stores 0, caught above.
  if (m_ofn.nFileExtension >= strlen(m_ofn.lpstrFile)) return CString();
  return CString(m_ofn.lpstrFile + m_ofn.nFileExtension);
}

CString CFileDialog::GetFileTitle() const {
  std::string n = GetFileName().GetString();
  // Only the last extension goes: "a.tar.gz" gives "a.tar".
  size_t dot = n.find_last_of('.');
  return CString((dot == std::string::npos ? n : n.substr(0, dot)).c_str());
}

CString CFileDialog::GetFolderPath() const {
  if (!m_ofn.lpstrFile) return CString();
  std::string p = m_ofn.lpstrFile;
  // For one file, "\a\b.txt" is cut at offset 3 to "\a\" and then loses its last backslash. The
  // loop stops at one character, so the root remains "\".
  if (m_ofn.nFileOffset > 0 && m_ofn.nFileOffset <= p.size() + 1) {
    if (m_ofn.nFileOffset == p.size() + 1) return CString(p.c_str());  // a multiple selection
    p = p.substr(0, m_ofn.nFileOffset);
    while (p.size() > 1 && p.back() == '\\') p.pop_back();
  }
  return CString(p.c_str());
}

POSITION CFileDialog::GetStartPosition() const {
  // The position is simply a pointer into lpstrFile, valid while that buffer stays unchanged.
  return m_ofn.lpstrFile && *m_ofn.lpstrFile ? (POSITION)m_ofn.lpstrFile : nullptr;
}

// Walks the buffer string by string. "\d\0a\0b\0\0" gives "\d\a" and then "\d\b", and pos becomes
// null along with the last name.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
  LPCSTR p = (LPCSTR)pos;
  if (!p) return CString();
  if (p == m_ofn.lpstrFile) {
    // Looks behind the first terminator, so the buffer must end in two zeros, as accept writes it.
    // A second string there means that the first one is the folder.
    LPCSTR next = p + strlen(p) + 1;
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || !*next) {
      pos = nullptr;  // one file: the whole path
      return CString(m_ofn.lpstrFile);
    }
    p = next;
  }
  std::string base = m_ofn.lpstrFile;
  // The root already ends in a backslash and must not get another.
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  std::string name = p;
  LPCSTR next = p + strlen(p) + 1;
  pos = *next ? (POSITION)next : nullptr;
  return CString((base + name).c_str());
}

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
  CFileDialog dlg(TRUE);
  // The caller's structure replaces the one set up by the constructor, so accept writes straight
  // into the caller's buffers. It is copied back after a cancel too, and a file type picked before
  // cancelling is therefore reported.
  dlg.m_ofn = *ofn;
  BOOL ok = dlg.DoModal() == IDOK;
  *ofn = dlg.m_ofn;
  return ok;
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) {
  // FALSE selects the save rules in accept: the overwrite prompt applies, and the default
  // extension is added even if a file without it exists.
  CFileDialog dlg(FALSE);
  dlg.m_ofn = *ofn;
  BOOL ok = dlg.DoModal() == IDOK;
  *ofn = dlg.m_ofn;
  return ok;
}
