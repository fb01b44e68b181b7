/*
 * Shows a text in one of two ways, chosen by KindOf. The constructor creates the window, and
 * OnInitDialog passes the stored text to SetPromptText, which either sizes the window and fills
 * the pane or keeps a link or file path in m_text and hides the controls. Each WM_SIZE runs
 * Layout. m_slot decides the lifetime: with a slot, closing destroys and deletes the object,
 * without one the base class closes it and the creator keeps ownership.
 */
#include "quotation/tools/PromptDialog.h"

#include <stdio.h>

#include "platform/paths.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"

namespace {

// A stock font belongs to the system and is not deleted. Measuring and display both use it, so the
// computed size fits what the pane draws.
HFONT PromptFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace

CDlgPrompt::CDlgPrompt(CWnd* parent, const CString& text, CDlgPrompt** slot)
    : CQelBaseDialog(TemplateId, parent), m_text(text), m_slot(slot) {
  // m_text must be set before this call, because OnInitDialog reads it while Create is still
  // running.
  Create(TemplateId, parent);
}

void CDlgPrompt::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, TextId, m_edit);
}

// Works on a trimmed, lowercased copy, so leading blanks and capitals don't matter. The link test
// comes first: a text starting with "www" is a link even if it also holds html tags.
CDlgPrompt::TextKind CDlgPrompt::KindOf(const CString& given) {
  CString text = given;
  text.TrimLeft();
  text.MakeLower();
  if (text.Left(5) == "http:" || text.Left(3) == "www") return LinkText;
  if (text.Find("html") >= 0 && text.Find('<') >= 0 && text.Find('>') >= 0) return HtmlText;
  return PlainText;
}

BOOL CDlgPrompt::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_edit.SetAutoURLDetect(TRUE);
  m_edit.SetEventMask(m_edit.GetEventMask() | ENM_LINK);
  SetPromptText(m_text);
  return FALSE;
}

int CDlgPrompt::SetPromptText(const CString& given) {
  const TextKind kind = KindOf(given);
  if (kind == PlainText) {
    m_text = given;
    CStringArray lines;
    int start = 0;
    // Empty lines are kept and a final break adds none: "a\r\n\r\nb\r\n" gives "a", "" and "b". An
    // empty text gives no lines and skips the sizing.
    for (int at; (at = m_text.Find("\r\n", start)) >= 0; start = at + 2) lines.Add(m_text.Mid(start, at - start));
    if (start < m_text.GetLength()) lines.Add(m_text.Mid(start));
    if (lines.GetSize() > 0) {
      CClientDC dc(&m_edit);
      CFont* old = dc.SelectObject(CFont::FromHandle(PromptFont()));
      int widest = 0, height = 0;
      for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        // An empty line is measured as a space so that it still has a height.
        const CSize size = dc.GetTextExtent(lines[i].IsEmpty() ? CString(" ") : lines[i]);
        widest = std::max(widest, static_cast<int>(size.cx));
        height = std::max(height, static_cast<int>(size.cy));
      }
      // The old font goes back before the device context is released.
      dc.SelectObject(old);
      CRect mainRect(0, 0, 1024, 768);
      if (CWnd* main = AfxGetMainWnd()) main->GetWindowRect(&mainRect);
      const int width = std::max(200, std::min(widest + 20, mainRect.Width() - 40));
      const int tall =
          std::max(100, std::min((height + 7) * (static_cast<int>(lines.GetSize()) + 1) + 40, mainRect.Height() - 40));
      CRect window;
      GetWindowRect(&window);
      MoveWindow(window.left, window.top, width, tall);
      CenterWindow();
    }
    SetWindowText("信息提示");
    m_edit.SetWindowText("");
    m_edit.SetReadOnly(TRUE);
    m_edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(PromptFont()), TRUE);
    m_edit.SetBackgroundColor(FALSE, RGB(255, 255, 255));
    // The pane was emptied above, so this inserts the whole text. The caret then returns to the
    // start, so that a long message shows its beginning.
    m_edit.ReplaceSel(m_text);
    m_edit.SetSel(0, 0);
    if (CWnd* close = GetDlgItem(IDOK)) close->SetFocus();
    return 0;
  }
  CString caption;
  int width = 0, height = 0;
  if (kind == LinkText) {
    CString text = given;
    text.TrimLeft();
    CStringArray parts;
    SplitString(text, ";", parts);
    // Fewer than three parts count as no settings, and the whole text becomes the link. A link
    // followed by ";800;600;News" gives width 800, height 600 and the caption News.
    if (parts.GetSize() >= 3) {
      m_text = parts[0];
      width = atoi(parts[1]);
      height = atoi(parts[2]);
      if (parts.GetSize() >= 4) caption = parts[3];
    } else {
      m_text = text;
    }
  } else {
    const CString path = GetSystemPath(FolderKind::Setting) + "Notice.cfg";
    // Binary mode writes the bytes unchanged over any earlier notice. If the file can't be opened,
    // m_text and the controls stay as they were.
    FILE* file = fopen(platform::NativePath(path).c_str(), "wb");
    if (!file) return 0;
    fwrite(given.GetString(), 1, static_cast<size_t>(given.GetLength()), file);
    fclose(file);
    m_text = path;
  }
  SetWindowText(caption);
  for (UINT id : {TextId, static_cast<UINT>(IDOK), SaveButton})
    if (CWnd* item = GetDlgItem(id)) {
      item->EnableWindow(FALSE);
      item->ShowWindow(SW_HIDE);
    }
  // atoi gives 0 for a part that is no number, so a missing or unreadable size leaves the window
  // where it is.
  if (width > 0 && height > 0) MoveWindow(0, 0, width, height);
  return 0;
}

BOOL CDlgPrompt::ShowPrompt(int show) {
  const BOOL visible = IsWindowVisible();
  // A link or page leaves the pane empty but has its address or path in m_text, so both must be
  // empty before showing is refused.
  if (show == SW_SHOW && m_edit.GetWindowTextLength() == 0 && m_text.IsEmpty()) return 0;
  ShowWindow(show);
  return visible;
}

void CDlgPrompt::OnOK() {
  // DestroyWindow leads to PostNcDestroy, which frees the object; nothing may follow it here.
  if (m_slot) DestroyWindow();
  else CQelBaseDialog::OnOK();
}

void CDlgPrompt::OnCancel() {
  if (m_slot) DestroyWindow();
  else CQelBaseDialog::OnCancel();
}

void CDlgPrompt::PostNcDestroy() {
  // The slot is cleared before the delete, so it never points at a freed window.
  if (m_slot && *m_slot == this) *m_slot = nullptr;
  if (m_slot) delete this;
}

void CDlgPrompt::SaveAs() {
  CFileDialog chooser(FALSE, "txt", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                      "文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||", this);
  chooser.m_ofn.lpstrTitle = "保存数据";
  if (chooser.DoModal() != IDOK) return;
  FILE* file = fopen(platform::NativePath(chooser.GetPathName()).c_str(), "w");
  if (!file) return;
  CString text;
  m_edit.GetWindowText(text);
  fwrite(text.GetString(), 1, static_cast<size_t>(text.GetLength()), file);
  fclose(file);
}

void CDlgPrompt::Layout() {
  CWnd* save = GetDlgItem(SaveButton);
  CWnd* close = GetDlgItem(IDOK);
  // WM_SIZE can arrive during creation, before the pane is attached.
  if (!save || !close || !::IsWindow(m_edit.GetSafeHwnd())) return;
  CRect client, saveRect, closeRect;
  GetClientRect(&client);
  save->GetWindowRect(&saveRect);
  close->GetWindowRect(&closeRect);
  // The bottom row takes the button height plus 5 pixels above and below. With both buttons 75
  // wide and a client 400 wide, Close starts at 320 and Save at 240.
  const int row = saveRect.Height() + 10;
  const CRect text(client.left, client.top, client.right, client.bottom - row);
  m_edit.MoveWindow(&text);
  const int closeLeft = text.right - saveRect.Width() - 5;
  close->MoveWindow(closeLeft, text.bottom + 5, closeRect.Width(), closeRect.Height());
  save->MoveWindow(closeLeft - closeRect.Width() - 5, text.bottom + 5, saveRect.Width(), saveRect.Height());
  close->SetFocus();
}

BOOL CDlgPrompt::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == SaveButton && HIWORD(wParam) == BN_CLICKED) {
    SaveAs();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgPrompt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) Layout();
  return result;
}
