// The colour and font dialogs and the folder browser.
#include <afxdlgs.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "dlgbuild.h"
#include "platform/paths.h"
#include "process_settings.h"

// Runs the colour, font and folder dialogs and the C functions that wrap them. Each builds its
// template in memory, runs modally and collects the choice in its own object: m_cc for a colour,
// m_cf and m_lf for a font, a native path for a folder. The wrappers copy the caller's settings in
// before DoModal and the results out only after IDOK. A chosen folder is handed over as an
// allocated item that SHGetPathFromIDListA reads and CoTaskMemFree releases.
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

// ---- colour ----
namespace {
// The index is the offset from IDC_COLOR_BASIC, used both for clicks and for drawing.
const COLORREF kBasic[16] = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                             RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
                             RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                             RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
}  // namespace

// the process's, whichever copy of the framework shows the dialog
COLORREF* PASCAL CColorDialog::GetSavedCustomColors() { return platform_mfc_custom_colors(); }

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  memset(&m_cc, 0, sizeof m_cc);
  m_cc.lStructSize = sizeof m_cc;
  // Points at the shared array itself, so a colour added here is still there for the next dialog.
  // It must have 16 entries.
  m_cc.lpCustColors = GetSavedCustomColors();
  m_cc.Flags = dwFlags;
  m_cc.rgbResult = clrInit;
  // Zero is black, which OnInitDialog shows anyway when the flag is missing.
  if (clrInit) m_cc.Flags |= CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal() {
  afxdlg::Template t("颜色", 170, 190);
  t.label("基本颜色(&B):", -1, 7, 4, 100, 8);
  // Two rows of eight: button 9 is at x = 7 + 1 * 20 = 27 and y = 14 + 1 * 16 = 30. The custom
  // colours below use the same grid.
  for (int i = 0; i < 16; i++)
    t.button("", (WORD)(IDC_COLOR_BASIC + i), (short)(7 + (i % 8) * 20), (short)(14 + (i / 8) * 16), 16, 12,
             BS_OWNERDRAW | WS_TABSTOP);
  t.label("自定义颜色(&C):", -1, 7, 48, 100, 8);
  for (int i = 0; i < 16; i++)
    t.button("", (WORD)(IDC_COLOR_CUSTOM + i), (short)(7 + (i % 8) * 20), (short)(58 + (i / 8) * 16), 16, 12,
             BS_OWNERDRAW | WS_TABSTOP);
  t.label("", IDC_COLOR_SAMPLE, 7, 94, 60, 40, SS_LEFT | WS_BORDER);
  t.label("红(&R):", -1, 80, 96, 30, 8);
  t.edit(IDC_COLOR_RED, 112, 94, 30, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP);
  t.label("绿(&G):", -1, 80, 110, 30, 8);
  t.edit(IDC_COLOR_GREEN, 112, 108, 30, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP);
  t.label("蓝(&U):", -1, 80, 124, 30, 8);
  t.edit(IDC_COLOR_BLUE, 112, 122, 30, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP);
  t.button("添加到自定义颜色(&A)", IDC_COLOR_ADD, 7, 144, 156, 14, WS_TABSTOP);
  t.button("确定", IDOK, 60, 168, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.button("取消", IDCANCEL, 113, 168, 50, 14);
  InitModalIndirect(t.get(), m_pParentWnd ? m_pParentWnd : CWnd::FromHandle(m_cc.hwndOwner));
  INT_PTR r = CDialog::DoModal();
  // The template memory ends with the local t, so no pointer to it may remain.
  m_lpDialogTemplate = nullptr;
  return r;
}

void CColorDialog::SetCurrentColor(COLORREF clr) {
  if (m_hWnd) show(clr);
  else m_cc.rgbResult = clr;
}

// Makes c the current colour and brings the three number fields and the sample into line with it.
// If writing a field sends EN_CHANGE, OnCommand rebuilds m_cur from the fields, and it is c again
// once blue is written.
void CColorDialog::show(COLORREF c) {
  m_cur = c;
  SetDlgItemInt(IDC_COLOR_RED, GetRValue(c), FALSE);
  SetDlgItemInt(IDC_COLOR_GREEN, GetGValue(c), FALSE);
  SetDlgItemInt(IDC_COLOR_BLUE, GetBValue(c), FALSE);
  // Repainting the sample raises WM_CTLCOLORSTATIC, where WindowProc makes a brush from m_cur.
  if (CWnd* s = GetDlgItem(IDC_COLOR_SAMPLE)) s->Invalidate();
}

BOOL CColorDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_customSlot = 0;
  show((m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : RGB(0, 0, 0));
  return TRUE;
}

// Clicking a swatch shows its colour, and editing a number updates m_cur. m_cc.rgbResult is not
// touched before OnOK.
BOOL CColorDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  if (id >= IDC_COLOR_BASIC && id < IDC_COLOR_BASIC + 16 && HIWORD(wParam) == BN_CLICKED) {
    show(kBasic[id - IDC_COLOR_BASIC]);
    return TRUE;
  }
  if (id >= IDC_COLOR_CUSTOM && id < IDC_COLOR_CUSTOM + 16 && HIWORD(wParam) == BN_CLICKED) {
    // The clicked slot is also the one the add button will overwrite next.
    m_customSlot = (int)(id - IDC_COLOR_CUSTOM);
    if (m_cc.lpCustColors) show(m_cc.lpCustColors[m_customSlot]);
    return TRUE;
  }
  if (id == IDC_COLOR_ADD && HIWORD(wParam) == BN_CLICKED) {
    if (m_cc.lpCustColors) {
      m_cc.lpCustColors[m_customSlot] = m_cur;
      if (CWnd* swatch = GetDlgItem(IDC_COLOR_CUSTOM + m_customSlot)) swatch->Invalidate();
      // Moves on after each addition, so repeated ones fill the row in turn, and slot 15 is
      // followed by slot 0.
      m_customSlot = (m_customSlot + 1) % 16;
    }
    return TRUE;
  }
  if ((id == IDC_COLOR_RED || id == IDC_COLOR_GREEN || id == IDC_COLOR_BLUE) && HIWORD(wParam) == EN_CHANGE) {
    // Values above 255 are cut to 255 before the cast, as 300 would otherwise wrap to 44. An empty
    // field reads as 0.
    auto part = [&](int ctl) { return (BYTE)std::min<UINT>(255, GetDlgItemInt(ctl, nullptr, FALSE)); };
    m_cur = RGB(part(IDC_COLOR_RED), part(IDC_COLOR_GREEN), part(IDC_COLOR_BLUE));
    // Only the sample is refreshed. Writing the number fields here would interfere with the user's
    // typing.
    if (CWnd* s = GetDlgItem(IDC_COLOR_SAMPLE)) s->Invalidate();
    return TRUE;
  }
  return CCommonDialog::OnCommand(wParam, lParam);
}

// Paints the owner-drawn swatches and colours the sample, and owns the sample's brush.
LRESULT CColorDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    DRAWITEMSTRUCT* di = (DRAWITEMSTRUCT*)lParam;
    UINT id = di->CtlID;
    if (id >= IDC_COLOR_BASIC && id < IDC_COLOR_BASIC + 16) {
      HBRUSH b = ::CreateSolidBrush(kBasic[id - IDC_COLOR_BASIC]);
      ::FillRect(di->hDC, &di->rcItem, b);
      ::DeleteObject(b);
      ::FrameRect(di->hDC, &di->rcItem, (HBRUSH)::GetStockObject(BLACK_BRUSH));
      return TRUE;
    }
    if (id >= IDC_COLOR_CUSTOM && id < IDC_COLOR_CUSTOM + 16) {
      // Without an array of custom colours the swatches are drawn white.
      HBRUSH b = ::CreateSolidBrush(m_cc.lpCustColors ? m_cc.lpCustColors[id - IDC_COLOR_CUSTOM] : RGB(255, 255, 255));
      ::FillRect(di->hDC, &di->rcItem, b);
      ::DeleteObject(b);
      ::FrameRect(di->hDC, &di->rcItem, (HBRUSH)::GetStockObject(BLACK_BRUSH));
      return TRUE;
    }
  }
  if (message == WM_CTLCOLORSTATIC && (HWND)lParam == ::GetDlgItem(m_hWnd, IDC_COLOR_SAMPLE)) {
    // The control paints with the returned brush after this call, so it cannot be deleted at once.
    // It is kept in m_hSample and replaced at the next request.
    if (m_hSample) ::DeleteObject(m_hSample);
    m_hSample = ::CreateSolidBrush(m_cur);
    return (LRESULT)m_hSample;
  }
  // WM_NCDESTROY is the window's last message, so nothing will paint with the brush any more.
  if (message == WM_NCDESTROY && m_hSample) {
    ::DeleteObject(m_hSample);
    m_hSample = nullptr;
  }
  return CCommonDialog::WindowProc(message, wParam, lParam);
}

void CColorDialog::OnOK() {
  auto part = [&](int ctl) { return (BYTE)std::min<UINT>(255, GetDlgItemInt(ctl, nullptr, FALSE)); };
  // Reads the fields again with the same limit of 255, so the result is what the boxes show at
  // this moment.
  m_cc.rgbResult = RGB(part(IDC_COLOR_RED), part(IDC_COLOR_GREEN), part(IDC_COLOR_BLUE));
  CCommonDialog::OnOK();
}

BOOL ChooseColorA(LPCHOOSECOLORA cc) {
  CColorDialog dlg(cc->rgbResult, cc->Flags, CWnd::FromHandle(cc->hwndOwner));
  // The dialog then writes to the caller's own array. Colours added there remain even if the user
  // cancels.
  if (cc->lpCustColors) dlg.m_cc.lpCustColors = cc->lpCustColors;
  // The constructor sets the flag for any colour but black, so it is taken back when the caller
  // did not ask for an initial colour.
  if (!(cc->Flags & CC_RGBINIT)) dlg.m_cc.Flags &= ~CC_RGBINIT;
  BOOL ok = dlg.DoModal() == IDOK;
  if (ok) cc->rgbResult = dlg.m_cc.rgbResult;
  return ok;
}

// ---- font ----
namespace {
const char* const kFaces[] = {"宋体",   "新宋体",          "黑体",       "楷体", "微软雅黑", "Arial",
                              "Tahoma", "Times New Roman", "Courier New"};
// The order carries meaning: the index is 1 for italic plus 2 for bold, so 3 is both. OnInitDialog
// and OnOK rely on it.
const char* const kStyles[] = {"常规", "斜体", "粗体", "粗偏斜体"};
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}  // namespace

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
  memset(&m_cf, 0, sizeof m_cf);
  memset(&m_lf, 0, sizeof m_lf);
  m_cf.lStructSize = sizeof m_cf;
  // The dialog works on its own copy in m_lf; the caller's LOGFONT is read here but not changed.
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = dwFlags;
  m_cf.hDC = pdcPrinter ? pdcPrinter->m_hDC : nullptr;
  if (lplfInitial) {
    m_lf = *lplfInitial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  } else {
    strcpy(m_lf.lfFaceName, "宋体");
    m_lf.lfHeight = -12;
    m_lf.lfWeight = FW_NORMAL;
    m_lf.lfCharSet = GB2312_CHARSET;
  }
}

INT_PTR CFontDialog::DoModal() {
  afxdlg::Template t("字体", 220, 110);
  t.label("字体(&F):", -1, 7, 7, 80, 8);
  // This box can be typed into, so a face outside kFaces is possible. The style box is a pure
  // list.
  t.combo(IDC_FONT_FACE, 7, 17, 90, 80, CBS_DROPDOWN | CBS_AUTOHSCROLL);
  t.label("字形(&Y):", -1, 102, 7, 60, 8);
  t.combo(IDC_FONT_STYLE, 102, 17, 60, 80, CBS_DROPDOWNLIST);
  t.label("大小(&S):", -1, 167, 7, 46, 8);
  t.combo(IDC_FONT_SIZE, 167, 17, 46, 80, CBS_DROPDOWN);
  // The two check boxes exist only with CF_EFFECTS, so every access to them tests the same flag.
  if (m_cf.Flags & CF_EFFECTS) {
    t.button("删除线(&K)", IDC_FONT_STRIKEOUT, 7, 40, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
    t.button("下划线(&U)", IDC_FONT_UNDERLINE, 7, 54, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  }
  t.button("确定", IDOK, 110, 88, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.button("取消", IDCANCEL, 163, 88, 50, 14);
  InitModalIndirect(t.get(), m_pParentWnd ? m_pParentWnd : CWnd::FromHandle(m_cf.hwndOwner));
  INT_PTR r = CDialog::DoModal();
  m_lpDialogTemplate = nullptr;
  return r;
}

BOOL CFontDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const char* f : kFaces) SendDlgItemMessage(IDC_FONT_FACE, CB_ADDSTRING, 0, (LPARAM)f);
  for (const char* s : kStyles) SendDlgItemMessage(IDC_FONT_STYLE, CB_ADDSTRING, 0, (LPARAM)s);
  for (int s : kSizes) {
    char b[8];
    snprintf(b, sizeof b, "%d", s);
    SendDlgItemMessage(IDC_FONT_SIZE, CB_ADDSTRING, 0, (LPARAM)b);
  }
  SetDlgItemText(IDC_FONT_FACE, m_lf.lfFaceName);
  // Weights from FW_SEMIBOLD up are shown as bold; OnOK then stores FW_BOLD, not the original
  // weight.
  int style = (m_lf.lfItalic ? 1 : 0) + (m_lf.lfWeight >= FW_SEMIBOLD ? 2 : 0);
  SendDlgItemMessage(IDC_FONT_STYLE, CB_SETCURSEL, style);
  // the height in points at the screen's (or printer's) resolution
  HDC h = m_cf.hDC ? m_cf.hDC : ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(h, LOGPIXELSY);
  // Only the screen DC obtained here is released; one supplied by the caller remains the caller's.
  if (!m_cf.hDC) ::ReleaseDC(nullptr, h);
  // Adding dpi / 2 rounds to the nearest point. At 96 dpi a height of -12 gives (12 * 72 + 48) /
  // 96 = 9. A height of 0 is shown as 9 too.
  int points = m_lf.lfHeight ? (std::abs(m_lf.lfHeight) * 72 + dpi / 2) / dpi : 9;
  // iPointSize is in tenths of a point, so 120 means 12. It counts only when no LOGFONT was given
  // to start from.
  if (!(m_cf.Flags & CF_INITTOLOGFONTSTRUCT) && m_cf.iPointSize) points = m_cf.iPointSize / 10;
  SetDlgItemInt(IDC_FONT_SIZE, (UINT)points, FALSE);
  if (m_cf.Flags & CF_EFFECTS) {
    CheckDlgButton(IDC_FONT_STRIKEOUT, m_lf.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FONT_UNDERLINE, m_lf.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

// Checks the input first and returns with the dialog still open if it is bad; m_lf and m_cf change
// only after that.
void CFontDialog::OnOK() {
  CString face;
  GetDlgItemText(IDC_FONT_FACE, face);
  face.Trim();
  BOOL ok = FALSE;
  int points = (int)GetDlgItemInt(IDC_FONT_SIZE, &ok, FALSE);
  if (face.IsEmpty() || !ok || points <= 0 ||
      ((m_cf.Flags & CF_LIMITSIZE) && (points < m_cf.nSizeMin || points > m_cf.nSizeMax))) {
    CString caption;
    GetWindowText(caption);
    CString msg = "大小必须是数字。";
    // The range is named when a number was read but limits apply. A missing face takes precedence
    // over both size messages.
    if (ok && (m_cf.Flags & CF_LIMITSIZE)) msg.Format("大小必须介于 %d 和 %d 之间。", m_cf.nSizeMin, m_cf.nSizeMax);
    MessageBox(face.IsEmpty() ? "请选择一种字体。" : msg.GetString(), caption, MB_OK | MB_ICONWARNING);
    return;
  }
  lstrcpyn(m_lf.lfFaceName, face, LF_FACESIZE);
  int style = (int)SendDlgItemMessage(IDC_FONT_STYLE, CB_GETCURSEL);
  // With no style selected the index is -1, which gives upright and normal weight.
  m_lf.lfItalic = (style == 1 || style == 3) ? 1 : 0;
  m_lf.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
  if (m_cf.Flags & CF_EFFECTS) {
    m_lf.lfStrikeOut = IsDlgButtonChecked(IDC_FONT_STRIKEOUT) ? 1 : 0;
    m_lf.lfUnderline = IsDlgButtonChecked(IDC_FONT_UNDERLINE) ? 1 : 0;
  }
  HDC h = m_cf.hDC ? m_cf.hDC : ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(h, LOGPIXELSY);
  if (!m_cf.hDC) ::ReleaseDC(nullptr, h);
  // The reverse of OnInitDialog, rounded by adding half of 72: 9 points at 96 dpi give (864 + 36)
  // / 72 = 12, stored as -12. The negative sign asks for character height rather than cell height.
  m_lf.lfHeight = -((points * dpi + 36) / 72);
  // A width of 0 lets the font mapper choose one to suit the new height; an old width would
  // distort the letters.
  m_lf.lfWidth = 0;
  m_cf.iPointSize = points * 10;
  m_cf.nFontType =
      (WORD)((m_lf.lfWeight >= FW_SEMIBOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE) | (m_lf.lfItalic ? ITALIC_FONTTYPE : 0));
  CCommonDialog::OnOK();
}

void CFontDialog::GetCurrentFont(LPLOGFONT lplf) { *lplf = m_lf; }

BOOL ChooseFontA(LPCHOOSEFONTA cf) {
  // The constructor copies *lpLogFont, or falls back to its defaults when that is null.
  CFontDialog dlg(cf->lpLogFont, cf->Flags, nullptr, CWnd::FromHandle(cf->hwndOwner));
  dlg.m_cf.hDC = cf->hDC;
  dlg.m_cf.nSizeMin = cf->nSizeMin;
  dlg.m_cf.nSizeMax = cf->nSizeMax;
  dlg.m_cf.rgbColors = cf->rgbColors;
  if (!(cf->Flags & CF_INITTOLOGFONTSTRUCT)) dlg.m_cf.Flags &= ~CF_INITTOLOGFONTSTRUCT;
  BOOL ok = dlg.DoModal() == IDOK;
  if (ok) {
    // Written back only after OK, so a cancelled dialog leaves the caller's font alone. Size and
    // type are returned even without a LOGFONT.
    if (cf->lpLogFont) *cf->lpLogFont = dlg.m_lf;
    cf->iPointSize = dlg.m_cf.iPointSize;
    cf->nFontType = dlg.m_cf.nFontType;
  }
  return ok;
}

// ---- folders ----
struct _ITEMIDLIST {
  // An item is nothing but this path, in one block without inner pointers, so a single free
  // releases it.
  char path[MAX_PATH];  // Windows form
};

namespace {
// Lists the subfolders of one folder at a time; double clicking a row enters it. folder is the
// current choice, and subs must match the rows of the list box one for one.
class CFolderDlg : public CDialog {
 public:
  BROWSEINFOA* bi = nullptr;
  std::string folder;  // native
  std::vector<std::string> subs;
  void fill() {
    subs.clear();
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // The test on the first character drops hidden folders and also "..", which is put back
        // below.
        if (n == "." || n[0] == '.') continue;
        struct stat st;
        std::string p = (folder == "/" ? "" : folder) + "/" + n;
        if (stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subs.push_back(n);
      }
      closedir(d);
    }
    std::sort(subs.begin(), subs.end());
    // Inserted after sorting so that it stays first; the root gets none.
    if (folder != "/") subs.insert(subs.begin(), "..");
    SendDlgItemMessage(IDC_BROWSE_LIST, LB_RESETCONTENT);
    for (auto& s : subs) SendDlgItemMessage(IDC_BROWSE_LIST, LB_ADDSTRING, 0, (LPARAM)platform::WindowsPath(s).c_str());
    SetDlgItemText(IDC_BROWSE_FOLDER, platform::WindowsPath(folder).c_str());
    // The callback runs on every refill, the first time before BFFM_INITIALIZED. If it answers
    // with BFFM_SETSELECTIONA, go and fill run again inside this call, so nothing here may depend
    // on subs or folder afterwards.
    if (bi && bi->lpfn) bi->lpfn(m_hWnd, BFFM_SELCHANGED, 0, bi->lParam);
  }
  // Resolves ".." in the text and then enters the folder. If the result is not an existing folder,
  // the choice and the list stay as they are.
  void go(const std::string& native) {
    std::string f = native;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    size_t up;
    while ((up = f.find("/..")) != std::string::npos && (up + 3 == f.size() || f[up + 3] == '/')) {
      // Cuts out ".." together with the part before it. In "/a/b/.." the match is at 4 and the
      // slash before at 2, which leaves "/a"; "/a/.." leaves "/".
      size_t prev = f.rfind('/', up ? up - 1 : 0);
      f = f.substr(0, prev == std::string::npos || prev == 0 ? 1 : prev) + f.substr(up + 3);
      if (f.empty()) f = "/";
    }
    struct stat st;
    if (stat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      folder = f;
      fill();
    }
  }
  // Starts in the process's current folder. The list is filled before BFFM_INITIALIZED is sent, so
  // a callback that selects another folder then replaces a finished list.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    char cwd[4096];
    folder = getcwd(cwd, sizeof cwd) ? cwd : "/";
    fill();
    if (bi && bi->lpfn) bi->lpfn(m_hWnd, BFFM_INITIALIZED, 0, bi->lParam);
    return TRUE;
  }
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == BFFM_SETSELECTIONA && l) {
      // lParam carries a Windows path; the result is TRUE whether or not the folder was found.
      go(platform::NativePath((LPCSTR)l));
      return TRUE;
    }
    return CDialog::WindowProc(m, w, l);
  }
  BOOL OnCommand(WPARAM w, LPARAM l) override {
    if (LOWORD(w) == IDC_BROWSE_LIST && HIWORD(w) == LBN_DBLCLK) {
      int i = (int)SendDlgItemMessage(IDC_BROWSE_LIST, LB_GETCURSEL);
      if (i >= 0 && i < (int)subs.size()) go((folder == "/" ? "" : folder) + "/" + subs[i]);
      return TRUE;
    }
    return CDialog::OnCommand(w, l);
  }
  void OnOK() override {
    // a folder typed into the box is taken when it exists
    CString typed;
    GetDlgItemText(IDC_BROWSE_FOLDER, typed);
    std::string n = platform::NativePath(typed);
    struct stat st;
    // If the typed folder does not exist, the one last listed remains the result, and the dialog
    // still closes with OK.
    if (!typed.IsEmpty() && stat(n.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) folder = n;
    CDialog::OnOK();
  }
};
}  // namespace

// Returns the chosen folder as a new item which the caller must release with CoTaskMemFree, or
// null after a cancel. The owner's callback is reached through dlg.bi, so bi must stay valid while
// the dialog runs.
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA bi) {
  afxdlg::Template t("浏览文件夹", 200, 160);
  t.label(bi->lpszTitle ? bi->lpszTitle : "", -1, 7, 7, 186, 16);
  t.edit(IDC_BROWSE_FOLDER, 7, 26, 186, 12);
  t.list(IDC_BROWSE_LIST, 7, 42, 186, 92, LBS_NOINTEGRALHEIGHT);
  t.button("确定", IDOK, 90, 139, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.button("取消", IDCANCEL, 143, 139, 50, 14);
  CFolderDlg dlg;
  dlg.bi = bi;
  dlg.InitModalIndirect(t.get(), CWnd::FromHandle(bi->hwndOwner));
  if (dlg.DoModal() != IDOK) return nullptr;
  auto* item = (LPITEMIDLIST)calloc(1, sizeof(ITEMIDLIST));
  std::string win = platform::WindowsPath(dlg.folder);
  // Copies at most MAX_PATH - 1 characters and terminates the text, so a longer path is cut.
  lstrcpyn(item->path, win.c_str(), MAX_PATH);
  if (bi->pszDisplayName) {
    size_t s = dlg.folder.find_last_of('/');
    std::string name = platform::WindowsPath(s == std::string::npos ? dlg.folder : dlg.folder.substr(s + 1));
    // The display name is the last part of the path. The root has none, so "\" stands in. The
    // buffer must hold MAX_PATH characters.
    lstrcpyn(bi->pszDisplayName, name.empty() ? "\\" : name.c_str(), MAX_PATH);
  }
  return item;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath) {
  if (!pidl || !pszPath) return FALSE;
  // The copy may use up to MAX_PATH bytes, so pszPath must be that large. The item itself is only
  // read and stays with the caller.
  lstrcpyn(pszPath, pidl->path, MAX_PATH);
  return TRUE;
}

// Matches the calloc in SHBrowseForFolderA; null is allowed, as free ignores it.
void CoTaskMemFree(void* pv) { free(pv); }
