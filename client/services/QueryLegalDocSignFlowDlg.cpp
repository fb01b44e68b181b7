/*
 * Shows the signed legal documents in the paged query window, adding date formatting and a detail
 * button to what the base supplies. Rows pass through FormatRow, which calls FormatValue per cell,
 * and FillRow writes the result into the list. The detail button is created at run time and placed
 * relative to the query button, at start and after each resize.
 */
#include "client/services/QueryLegalDocSignFlowDlg.h"

#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/queries/QueryWindowBase.h"
#include "client/services/LegalDocInfoDlg.h"
#include "client/services/LegalResource.h"
#include "client/services/LegalRows.h"

namespace {
constexpr const char* kTitleKey = "LegalDocumentSign";
constexpr const char* kTitle = "已签订法律文本";
constexpr const char* kSignFlowListName = "CustLastLegalDocument";
constexpr int kButtonGap = 10;
}  // namespace

BEGIN_MESSAGE_MAP(CQueryLegalDocSignFlowDlg, CPageQuery)
ON_BN_CLICKED(IDC_LQ_DETAIL, OnDetail)
ON_WM_SIZE()
END_MESSAGE_MAP()

CQueryLegalDocSignFlowDlg::CQueryLegalDocSignFlowDlg(CWnd* parent, bool hosted)
    : CPageQuery(IDD_LEGAL_DOC_SIGNED, parent, hosted, QueryText("Menu", kTitleKey, kTitle)) {
  m_listName = kSignFlowListName;
  m_listId = kListId;
}

BOOL CQueryLegalDocSignFlowDlg::OnInitDialog() {
  CPageQuery::OnInitDialog();
  SetWindowText(QueryText("Menu", kTitleKey, kTitle).c_str());
  m_list.SetSortable(false);
  // The window's template is the query base's own; the button is made here.
  m_detail.Create("详情", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 22), this, IDC_LQ_DETAIL);
  m_detail.SetFont(GetFont());
  PlaceDetailButton();
  return TRUE;
}

void CQueryLegalDocSignFlowDlg::FormatValue(std::string& value, const std::string& columnId) {
  if (columnId == "effective_date" || columnId == "sign_date") value = FormatDateText(value);
}

// Values and view columns are matched by position, and the shorter of the two sets the length: 5
// columns with a row of 4 values give 4 texts.
std::vector<std::string> CQueryLegalDocSignFlowDlg::FormatRow(const ArrayListMsg& row) {
  std::vector<std::string> texts;
  const std::vector<std::string>& columns = GetViewColumns();
  for (size_t i = 0; i < columns.size() && i < row.size(); ++i) {
    std::string value = row.GetStringEx(unsigned(i));
    FormatValue(value, columns[i]);
    texts.push_back(value);
  }
  return texts;
}

void CQueryLegalDocSignFlowDlg::FillRow(const ArrayListMsg& row, int index) {
  const std::vector<std::string> texts = FormatRow(row);
  const std::vector<std::string>& columns = GetViewColumns();
  // Cells are addressed by column id, not by position; a column beyond the end of the texts is
  // left untouched.
  for (size_t i = 0; i < texts.size(); ++i) m_list.SetItemText(index, columns[i].c_str(), texts[i].c_str());
}

void CQueryLegalDocSignFlowDlg::OnSize(UINT type, int cx, int cy) {
  CPageQueryBase::OnSize(type, cx, cy);
  // Placed after the base handler, so that the query button's rectangle is read as that handler
  // leaves it.
  PlaceDetailButton();
}

void CQueryLegalDocSignFlowDlg::PlaceDetailButton() {
  CWnd* detail = GetDlgItem(IDC_LQ_DETAIL);
  CWnd* query = GetDlgItem(kIdQuery);
  // A size message can arrive before the buttons exist; there is nothing to place then.
  if (!detail || !query) return;
  CRect rect;
  query->GetWindowRect(&rect);
  ScreenToClient(&rect);
  // The detail button takes the query button's size and row: a query button from x 500 to 560 puts
  // it at 570 with a width of 60.
  detail->SetWindowPos(nullptr, rect.right + kButtonGap, rect.top, rect.Width(), rect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

void CQueryLegalDocSignFlowDlg::OnDetail() {
  ShowSelectedLegalDoc(m_list, "version_id", nullptr, CLegalDocInfoDlg::kFromQuery);
}

// Returns null when the window cannot be created, having deleted the object; otherwise the caller
// receives the pointer.
CWnd* MakeLegalDocSignedWindow(CWnd* mainWindow) {
  auto* window = new CQueryLegalDocSignFlowDlg(mainWindow, true);
  if (!window->CreateWindowNow() || !::IsWindow(window->GetSafeHwnd())) {
    delete window;
    return nullptr;
  }
  // The window is created hosted and then detached to become a top-level window. Windows expects
  // WS_CHILD to be replaced by WS_POPUP after SetParent with null, hence the order of these two
  // calls.
  window->SetParent(nullptr);
  window->ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU);
  return window;
}
