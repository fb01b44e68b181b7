/*
 * Builds an MDI page around a report window in two steps, undoing the page if the second fails,
 * and keeps the two the same size.
 */
#include "quotation/reports/TablePage.h"

namespace {
constexpr UINT kTableId = 101;
}  // namespace

bool OpenTablePage(CMDIChildWnd* page, CTableBaseWnd* table, CMDIFrameWnd* frame, LPCSTR title) {
  if (!page->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, frame)) {
    delete page;
    return false;
  }
  CRect client;
  page->GetClientRect(&client);
  if (!table->Create(page, client, kTableId)) {
    page->DestroyWindow();  // frees the page
    return false;
  }
  page->MDIMaximize();
  return true;
}

void FitTableToPage(CWnd* page, CTableBaseWnd* table) {
  CRect client;
  page->GetClientRect(&client);
  // The page can be sized while it is being created, before the table has a window to move.
  if (table->GetSafeHwnd()) table->MoveWindow(&client);
}
