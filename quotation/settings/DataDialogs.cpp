#include "quotation/settings/DataDialogs.h"

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/views/PaneDialogs.h"
#include "quotation/views/ViewCutPage.h"

namespace datadialogs {
const char* const ExportTitle = "导出文件";
const char* const ExRightsTitle = "高级复权";
const char* const MaintenanceTitle = "数据维护 （鼠标双击后面选中指定日期K线）";
const char* const NotBuilt = "（此窗口尚未建成）";
}  // namespace datadialogs

using namespace datadialogs;

namespace {

struct FileType {
  int bit;
  const char* name;
  const char* extension;
};
const FileType Types[] = {
    {TextFiles, "文本文件", "txt"}, {ExcelFiles, "Excel文件", "xls"}, {BitmapFiles, "图形文件", "bmp"}};

CDlgFinanceData* g_financeData = nullptr;

// A small window of its own (hidden until shown) with a caption.
bool CreateNoteWindow(CWnd* window, const char* caption) {
  CWnd* main = AfxGetMainWnd();
  return window->CreateEx(0, AfxRegisterWndClass(0), caption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 100, 100, 360,
                          160, main && ::IsWindow(main->GetSafeHwnd()) ? main->GetSafeHwnd() : nullptr, 0) != FALSE;
}

void PaintNote(CWnd* window, const CString& text) {
  PAINTSTRUCT paint;
  CDC* dc = window->BeginPaint(&paint);
  CRect client;
  window->GetClientRect(&client);
  dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  dc->SetBkMode(TRANSPARENT);
  client.DeflateRect(8, 8);
  dc->DrawText(text, -1, &client, DT_LEFT | DT_WORDBREAK);
  window->EndPaint(&paint);
}

CString StockText(StockUserInfo* stock) {
  if (!stock) return "无品种";
  CString text;
  text.Format("%s %s", static_cast<const char*>(stock->GetCode()), static_cast<const char*>(stock->GetName()));
  return text;
}

}  // namespace

// ---- the export dialog

CDataOutput::CDataOutput(CWnd* parent, int types) : parent_(parent), types_(types) {}

CString CDataOutput::Filter() const {
  CString filter;
  for (const FileType& type : Types)
    if (types_ & type.bit) {
      CString part;
      part.Format("%s (*.%s)|*.%s|", type.name, type.extension, type.extension);
      filter += part;
    }
  return filter + "|";
}

CString CDataOutput::DefaultPath() const {
  for (const FileType& type : Types)
    if (types_ & type.bit) return GetProgramPath() + "QV." + type.extension;
  return GetProgramPath() + "QV";
}

INT_PTR CDataOutput::DoModal() {
  const CString filter = Filter(), path = DefaultPath();
  const FileType* first = nullptr;
  for (const FileType& type : Types)
    if (types_ & type.bit) {
      first = &type;
      break;
    }
  CFileDialog dialog(FALSE, first ? first->extension : nullptr, path, OFN_HIDEREADONLY, filter, parent_);
  dialog.m_ofn.lpstrTitle = ExportTitle;
  if (dialog.DoModal() != IDOK) return IDCANCEL;
  file_ = dialog.GetPathName();
  // the chosen filter's place among the offered types
  kind_ = static_cast<int>(dialog.m_ofn.nFilterIndex ? dialog.m_ofn.nFilterIndex - 1 : 0);
  return IDOK;
}

// ---- the finance and ex-rights data dialog

CString CDlgFinanceData::Text() const { return StockText(stock_) + "\r\n" + NotBuilt; }

CDlgFinanceData* CDlgFinanceData::Shown() {
  return g_financeData && ::IsWindow(g_financeData->GetSafeHwnd()) ? g_financeData : nullptr;
}

int CDlgFinanceData::Open(int mode, StockUserInfo* stock) {
  if (mode == 1) {
    CDlgFinanceData dialog(mode, stock);
    CWnd* main = AfxGetMainWnd();
    return ::MessageBox(main ? main->GetSafeHwnd() : nullptr, dialog.Text(), ExRightsTitle, MB_OK);
  }
  if (!Shown()) {
    auto* window = new CDlgFinanceData(mode, stock);
    if (!CreateNoteWindow(window, ExRightsTitle)) {
      delete window;
      return 0;
    }
    g_financeData = window;
  }
  g_financeData->mode_ = mode;
  g_financeData->stock_ = stock;
  g_financeData->ShowWindow(SW_SHOWNORMAL);
  g_financeData->Invalidate();
  return 1;
}

LRESULT CDlgFinanceData::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintNote(this, Text());
    return 0;
  }
  if (message == WM_CLOSE) {
    ShowWindow(SW_HIDE);  // the one window lives on until the program ends
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CDlgFinanceData::PostNcDestroy() {
  if (g_financeData == this) g_financeData = nullptr;
  delete this;
}

// ---- the data-maintenance window

CWnd* CDayDataUpdate::Make(CWnd** holder, CViewCutPage* page, CWnd* previous) {
  if (previous && ::IsWindow(previous->GetSafeHwnd())) previous->DestroyWindow();
  auto* window = new CDayDataUpdate;
  if (!CreateNoteWindow(window, MaintenanceTitle)) {
    delete window;
    return nullptr;
  }
  window->holder_ = holder;
  window->ShowWindow(SW_SHOWNORMAL);
  return window;
}

LRESULT CDayDataUpdate::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintNote(this, NotBuilt);
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CDayDataUpdate::PostNcDestroy() {
  if (holder_ && *holder_ == this) *holder_ = nullptr;
  delete this;
}

void InstallDataDialogs() {
  cutpage::SetExportDialog([](int types, CString& file, int& kind) {
    CWnd* main = AfxGetMainWnd();
    CDataOutput dialog(main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr, types);
    if (dialog.DoModal() != IDOK) return false;
    file = dialog.GetFileName();
    kind = dialog.GetFileKind();
    return true;
  });
  panedialogs::SetExRightsDialog(&CDlgFinanceData::Open);
  panedialogs::SetDataMaintenanceMaker(&CDayDataUpdate::Make);
}
