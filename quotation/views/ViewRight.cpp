#include "quotation/views/ViewRight.h"

#include <string.h>

#include "quotation/views/PageDocuments.h"

IMPLEMENT_DYNCREATE(CViewRight, CViewCutPage)

const char* const CViewRight::Note = "右边信息栏（行情明细）尚未建立";

CWnd* CViewRight::MakeInPanel(CWnd* bar, UINT id) {
  auto* view = new CViewRight;
  CRect area;
  bar->GetClientRect(&area);
  if (!view->CreateView(bar, area, id)) {
    delete view;
    return nullptr;
  }
  view->OnInitialUpdate();
  return view;
}

void CViewRight::OnDrawOverlay(CDC* dc, CRect) {
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(6, 8);
  dc->SetTextColor(RGB(192, 192, 192));
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(Note, int(strlen(Note)), &client, DT_LEFT | DT_TOP | DT_WORDBREAK);
  dc->RestoreDC(saved);
}

bool ChartPageTakesRightPanel(CCreateContext* context) {
  CDocument* document = context ? context->m_pCurrentDoc : nullptr;
  auto* made = document ? dynamic_cast<CQVMultiDocTemplate*>(document->GetDocTemplate()) : nullptr;
  return made && made->ClassName() == "CViewQuote";
}
