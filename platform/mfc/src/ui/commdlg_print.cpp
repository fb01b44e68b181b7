// The print dialog: the printer, printing to a file, the page range and
// the number of copies; PrintDlg for the Win32 callers.
#include <afxdlgs.h>

#include <cstring>

#include "dlgbuild.h"

// Runs the print and print setup dialogs from a template built in code, and turns the user's
// choices into a PRINTDLG structure plus an optional output file name. DoModal fills in missing
// printer blocks, shows the dialog, and on OK may open a printer DC from what OnOK stored. The
// printer is described by two movable global blocks, DEVMODE and DEVNAMES, which the dialog object
// frees at its end. PrintDlgA wraps the same class for callers with their own structure, so it
// swaps block ownership around the call.
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

namespace {
// The DEVNAMES block for a printer: driver "PDF", device, output.
HGLOBAL makeDevNames(const char* device, const char* output) {
  const char* driver = "PDF";
  size_t nd = strlen(driver) + 1, nv = strlen(device) + 1, no = strlen(output) + 1;
  // The block is the header followed by three strings with their terminators, and the offsets
  // count bytes from its start. For device "PDF" and no output, the header takes 8 bytes, so the
  // driver is at 8, the device at 12 and the output at 16, which makes 17 bytes in all.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + nd + nv + no);
  BYTE* p = (BYTE*)GlobalLock(h);
  DEVNAMES* dn = (DEVNAMES*)p;
  dn->wDriverOffset = sizeof(DEVNAMES);
  dn->wDeviceOffset = (WORD)(dn->wDriverOffset + nd);
  dn->wOutputOffset = (WORD)(dn->wDeviceOffset + nv);
  dn->wDefault = 1;
  memcpy(p + dn->wDriverOffset, driver, nd);
  memcpy(p + dn->wDeviceOffset, device, nv);
  memcpy(p + dn->wOutputOffset, output, no);
  GlobalUnlock(h);
  return h;
}
std::string devName(HGLOBAL h, int which) {
  if (!h) return "";
  DEVNAMES* dn = (DEVNAMES*)GlobalLock(h);
  WORD off = which == 0 ? dn->wDriverOffset : which == 1 ? dn->wDeviceOffset : dn->wOutputOffset;
  std::string s = (const char*)dn + off;
  GlobalUnlock(h);
  return s;
}
// Fills in the printer blocks of pd that are missing.
void defaults(PRINTDLG& pd) {
  // Blocks that are already there stay as they are, so GetDefaults, CreatePrinterDC and DoModal
  // can call this without losing an earlier choice.
  if (!pd.hDevMode) {
    pd.hDevMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODE));
    PlatformDefaultDevMode((DEVMODE*)GlobalLock(pd.hDevMode));
    GlobalUnlock(pd.hDevMode);
  }
  if (!pd.hDevNames) {
    char name[64];
    PlatformDefaultPrinter(name, sizeof name);
    pd.hDevNames = makeDevNames(name, "");
  }
}
}  // namespace

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_pd(m_pdActual) {
  memset(&m_pdActual, 0, sizeof m_pdActual);
  m_pd.lStructSize = sizeof m_pd;
  // a print dialog (not a setup one) hands back the printer's DC
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
  m_pd.nFromPage = m_pd.nToPage = 1;
  m_pd.nMinPage = 1;
  m_pd.nMaxPage = 0xFFFF;
  m_pd.nCopies = 1;
}

// Whatever blocks m_pd holds at this point are freed, no matter who allocated them. Code that
// lends handles to m_pd must take them back first, as PrintDlgA does. The DC in hDC is left alone.
CPrintDialog::~CPrintDialog() {
  if (m_pd.hDevMode) GlobalFree(m_pd.hDevMode);
  if (m_pd.hDevNames) GlobalFree(m_pd.hDevNames);
}

BOOL CPrintDialog::GetDefaults() {
  defaults(m_pd);
  if (m_pd.Flags & PD_RETURNDC) CreatePrinterDC();
  return TRUE;
}

HDC CPrintDialog::CreatePrinterDC() {
  defaults(m_pd);
  if (m_pd.hDC) ::DeleteDC(m_pd.hDC);
  std::string dev = devName(m_pd.hDevNames, 1);
  // the PDF printer named no file puts its pages in the user's folder
  CString output = m_strOutput;
  if (output.IsEmpty() && dev == "PDF") output = AfxNewPrintoutFile();
  DEVMODE* dm = (DEVMODE*)GlobalLock(m_pd.hDevMode);
  // the PDF driver only for the PDF printer: any other goes to its queue
  m_pd.hDC =
      ::CreateDC(dev == "PDF" ? "PDF" : nullptr, dev.c_str(), output.IsEmpty() ? nullptr : output.GetString(), dm);
  GlobalUnlock(m_pd.hDevMode);
  return m_pd.hDC;
}

// The block stays locked after this returns, so a caller has to pair it with GlobalUnlock on
// hDevMode, as GetCopies does. With no block the result is null.
LPDEVMODE CPrintDialog::GetDevMode() const { return m_pd.hDevMode ? (LPDEVMODE)GlobalLock(m_pd.hDevMode) : nullptr; }
CString CPrintDialog::GetDeviceName() const { return CString(devName(m_pd.hDevNames, 1).c_str()); }
CString CPrintDialog::GetDriverName() const { return CString(devName(m_pd.hDevNames, 0).c_str()); }
CString CPrintDialog::GetPortName() const {
  if (!m_strOutput.IsEmpty()) return m_strOutput;
  return CString(devName(m_pd.hDevNames, 2).c_str());
}
int CPrintDialog::GetCopies() const {
  if (m_pd.Flags & PD_USEDEVMODECOPIES) {
    LPDEVMODE dm = GetDevMode();
    int n = dm ? dm->dmCopies : 1;
    if (m_pd.hDevMode) GlobalUnlock(m_pd.hDevMode);
    return n;
  }
  return m_pd.nCopies;
}

INT_PTR CPrintDialog::DoModal() {
  // Runs before the window exists because OnInitDialog reads the current device from hDevNames and
  // OnOK may lock hDevMode. With PD_RETURNDEFAULT these defaults are the whole answer and no
  // dialog appears.
  defaults(m_pd);
  if (m_pd.Flags & PD_RETURNDEFAULT) {
    if (m_pd.Flags & (PD_RETURNDC | PD_RETURNIC)) CreatePrinterDC();
    return IDOK;
  }
  bool setup = (m_pd.Flags & PD_PRINTSETUP) != 0;
  afxdlg::Template t(setup ? "打印设置" : "打印", 250, setup ? 80 : 160);
  t.label("名称(&N):", -1, 7, 9, 40, 8);
  t.combo(IDC_PRINT_PRINTER, 50, 7, 193, 60);
  // A control left out here is absent from the window, so OnInitDialog and OnOK look for it with
  // GetDlgItem first. The same goes for the page range and copies, which the setup dialog lacks.
  if (!(m_pd.Flags & PD_HIDEPRINTTOFILE)) {
    t.button("打印到文件(&L)", IDC_PRINT_TOFILE, 50, 24, 90, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
    t.edit(IDC_PRINT_FILE, 50, 37, 193, 12);
  }
  if (!setup) {
    t.item(0x80, nullptr, "打印范围", -1, 7, 55, 130, 70, BS_GROUPBOX);
    t.button("全部(&A)", IDC_PRINT_ALL, 14, 67, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    t.button("选定范围(&S)", IDC_PRINT_SELECTION, 14, 80, 60, 10, BS_AUTORADIOBUTTON);
    t.button("页码范围(&G)", IDC_PRINT_PAGES, 14, 93, 60, 10, BS_AUTORADIOBUTTON);
    t.label("从(&F):", -1, 20, 108, 20, 8);
    t.edit(IDC_PRINT_FROM, 40, 106, 30, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP);
    t.label("到(&T):", -1, 76, 108, 20, 8);
    t.edit(IDC_PRINT_TO, 96, 106, 30, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP);
    t.item(0x80, nullptr, "份数", -1, 143, 55, 100, 70, BS_GROUPBOX);
    t.label("份数(&C):", -1, 150, 69, 35, 8);
    t.edit(IDC_PRINT_COPIES, 190, 67, 30, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP);
  }
  short y = setup ? 58 : 138;
  t.button("确定", IDOK, 139, y, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
  t.button("取消", IDCANCEL, 193, y, 50, 14);
  InitModalIndirect(t.get(), m_pParentWnd ? m_pParentWnd : CWnd::FromHandle(m_pd.hwndOwner));
  INT_PTR r = CDialog::DoModal();
  // The template lives in the local t, so the pointer to it must not outlast this call.
  m_lpDialogTemplate = nullptr;
  if (r == IDOK && (m_pd.Flags & (PD_RETURNDC | PD_RETURNIC))) CreatePrinterDC();
  return r;
}

BOOL CPrintDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  std::string current = devName(m_pd.hDevNames, 1);
  char def[64];
  PlatformDefaultPrinter(def, sizeof def);
  for (const char* name : {(const char*)def, "PDF"}) {
    // The exact search keeps duplicates out of the list: when the default printer is itself "PDF",
    // the second pass finds it and adds nothing.
    if (SendDlgItemMessage(IDC_PRINT_PRINTER, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name) < 0)
      SendDlgItemMessage(IDC_PRINT_PRINTER, CB_ADDSTRING, 0, (LPARAM)name);
  }
  int sel = (int)SendDlgItemMessage(IDC_PRINT_PRINTER, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)current.c_str());
  SendDlgItemMessage(IDC_PRINT_PRINTER, CB_SETCURSEL, sel < 0 ? 0 : sel);
  if (::GetDlgItem(m_hWnd, IDC_PRINT_TOFILE)) {
    CheckDlgButton(IDC_PRINT_TOFILE, (m_pd.Flags & PD_PRINTTOFILE) ? BST_CHECKED : BST_UNCHECKED);
    if (m_pd.Flags & PD_DISABLEPRINTTOFILE) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PRINT_TOFILE), FALSE);
    SetDlgItemText(IDC_PRINT_FILE, m_strOutput);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PRINT_FILE), (m_pd.Flags & PD_PRINTTOFILE) != 0);
  }
  if (::GetDlgItem(m_hWnd, IDC_PRINT_ALL)) {
    int which = (m_pd.Flags & PD_PAGENUMS)    ? IDC_PRINT_PAGES
                : (m_pd.Flags & PD_SELECTION) ? IDC_PRINT_SELECTION
                                              : IDC_PRINT_ALL;
    // CheckRadioButton clears the buttons whose IDs lie between the first and last given, so the
    // selection button's ID must stay between the other two. PD_PAGENUMS wins if PD_SELECTION is
    // set as well.
    CheckRadioButton(IDC_PRINT_ALL, IDC_PRINT_PAGES, which);
    if (m_pd.Flags & PD_NOSELECTION) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PRINT_SELECTION), FALSE);
    if (m_pd.Flags & PD_NOPAGENUMS) {
      ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PRINT_PAGES), FALSE);
      ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PRINT_FROM), FALSE);
      ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PRINT_TO), FALSE);
    }
    SetDlgItemInt(IDC_PRINT_FROM, m_pd.nFromPage, FALSE);
    SetDlgItemInt(IDC_PRINT_TO, m_pd.nToPage, FALSE);
    SetDlgItemInt(IDC_PRINT_COPIES, (UINT)GetCopies(), FALSE);
  }
  return TRUE;
}

BOOL CPrintDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_PRINT_TOFILE && HIWORD(wParam) == BN_CLICKED) {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PRINT_FILE), IsDlgButtonChecked(IDC_PRINT_TOFILE));
    return TRUE;
  }
  return CCommonDialog::OnCommand(wParam, lParam);
}

// Checks the input first and writes to m_pd last. An empty file name or a bad page range returns
// early, which leaves the dialog open, the structure untouched and the focus on the field to
// correct.
void CPrintDialog::OnOK() {
  CString caption;
  GetWindowText(caption);
  bool toFile = ::GetDlgItem(m_hWnd, IDC_PRINT_TOFILE) && IsDlgButtonChecked(IDC_PRINT_TOFILE);
  CString file;
  if (toFile) {
    GetDlgItemText(IDC_PRINT_FILE, file);
    file.Trim();
    if (file.IsEmpty()) {
      MessageBox("请输入输出文件名。", caption, MB_OK | MB_ICONWARNING);
      ::SetFocus(::GetDlgItem(m_hWnd, IDC_PRINT_FILE));
      return;
    }
  }
  UINT from = m_pd.nFromPage, to = m_pd.nToPage, copies = 1;
  bool pages = ::GetDlgItem(m_hWnd, IDC_PRINT_PAGES) && IsDlgButtonChecked(IDC_PRINT_PAGES);
  if (pages) {
    BOOL ok1 = FALSE, ok2 = FALSE;
    from = GetDlgItemInt(IDC_PRINT_FROM, &ok1, FALSE);
    to = GetDlgItemInt(IDC_PRINT_TO, &ok2, FALSE);
    // The three comparisons together keep both numbers within the limits. With limits 1 and 65535,
    // pages 5 to 3 fail on the order and 0 to 3 on the minimum.
    if (!ok1 || !ok2 || from < m_pd.nMinPage || to > m_pd.nMaxPage || from > to) {
      CString msg;
      msg.Format("页码超出范围。\n请键入一个介于 %u 和 %u 之间的数字。", m_pd.nMinPage, m_pd.nMaxPage);
      MessageBox(msg, caption, MB_OK | MB_ICONWARNING);
      ::SetFocus(::GetDlgItem(m_hWnd, IDC_PRINT_FROM));
      return;
    }
  }
  if (::GetDlgItem(m_hWnd, IDC_PRINT_COPIES)) {
    BOOL ok = FALSE;
    copies = GetDlgItemInt(IDC_PRINT_COPIES, &ok, FALSE);
    if (!ok || copies < 1) copies = 1;
  }
  // the choices go into the structure
  CString printer;
  int sel = (int)SendDlgItemMessage(IDC_PRINT_PRINTER, CB_GETCURSEL);
  if (sel >= 0) {
    char b[128] = "";
    SendDlgItemMessage(IDC_PRINT_PRINTER, CB_GETLBTEXT, sel, (LPARAM)b);
    printer = b;
  }
  if (!printer.IsEmpty()) {
    // The old block may be one that PrintDlgA's caller passed in; that caller gets the new handle
    // when the structure is copied back.
    GlobalFree(m_pd.hDevNames);
    m_pd.hDevNames = makeDevNames(printer, toFile ? file.GetString() : "");
  }
  m_strOutput = toFile ? file : CString();
  m_pd.Flags &= ~(PD_PRINTTOFILE | PD_PAGENUMS | PD_SELECTION);
  if (toFile) m_pd.Flags |= PD_PRINTTOFILE;
  if (pages) m_pd.Flags |= PD_PAGENUMS;
  if (::GetDlgItem(m_hWnd, IDC_PRINT_SELECTION) && IsDlgButtonChecked(IDC_PRINT_SELECTION)) m_pd.Flags |= PD_SELECTION;
  m_pd.nFromPage = (WORD)from;
  m_pd.nToPage = (WORD)to;
  // The count goes to one place so that it is not applied twice. For three copies with
  // PD_USEDEVMODECOPIES, dmCopies becomes 3 and nCopies 1; otherwise nCopies becomes 3 and the
  // DEVMODE is left alone.
  if (m_pd.Flags & PD_USEDEVMODECOPIES) {
    DEVMODE* dm = (DEVMODE*)GlobalLock(m_pd.hDevMode);
    dm->dmCopies = (short)copies;
    strncpy((char*)dm->dmDeviceName, printer.GetString(), CCHDEVICENAME - 1);
    GlobalUnlock(m_pd.hDevMode);
    m_pd.nCopies = 1;
  } else {
    m_pd.nCopies = (WORD)copies;
  }
  CCommonDialog::OnOK();
}

BOOL PrintDlgA(LPPRINTDLGA pd) {
  CPrintDialog dlg(FALSE, pd->Flags, CWnd::FromHandle(pd->hwndOwner));
  // The constructor zeroed the structure, so these are the dialog's own null handles. Copying *pd
  // over m_pd also replaces the flags and page limits the constructor set, which leaves the
  // caller's values in force.
  HGLOBAL mode = dlg.m_pd.hDevMode, names = dlg.m_pd.hDevNames;
  dlg.m_pd = *pd;
  BOOL ok = dlg.DoModal() == IDOK;
  *pd = dlg.m_pd;
  // the caller owns the blocks now
  dlg.m_pd.hDevMode = mode;
  // With both of the dialog's own handles back, its destructor does not free the blocks that *pd
  // now refers to. This holds after Cancel as well, since *pd is copied back either way.
  dlg.m_pd.hDevNames = names;
  return ok;
}
