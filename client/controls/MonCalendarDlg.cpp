/*
 * Keeps a chosen year and month and moves them between a text field, twelve month buttons and a
 * target control. The kept pair changes through SetYearMonth, the first initialisation or a month
 * click. The year arrows alter just the field's text, which a month click then reads back as the
 * year. Each show reloads the colours and puts the kept year back in the field, so a year browsed
 * to but not confirmed is dropped.
 */
#include "client/controls/MonCalendarDlg.h"

#include <cstdio>
#include <cstdlib>

#include "client/controls/SchemeLink.h"
#include "client/foundation/IniSection.h"

namespace {
constexpr int kMonths = 12;
// Entry i belongs to the button kMonthButtons[i], so both arrays must stay in calendar order.
const char* const kMonthKeys[kMonths] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
// The slots of a button that take the background and the text colour, in
// the order they are set.
constexpr int kBackgroundSlots[] = {CMyButton::kFrame, CMyButton::kFocusFrame, CMyButton::kGradientTop,
                                    CMyButton::kGradientBottom};
constexpr int kTextSlots[] = {CMyButton::kHoverText, CMyButton::kFocusText, CMyButton::kText};
}  // namespace

// Indexing the array at run time needs a definition outside the class before C++17, or linking
// fails.
constexpr int CMonCalendarDlg::kMonthButtons[12];

// The range 1116 to 1142 also covers ids that are no month button, such as 1117; OnMonth ignores
// those.
BEGIN_MESSAGE_MAP(CMonCalendarDlg, CBaseDialog)
ON_BN_CLICKED(CMonCalendarDlg::kPreviousYear, OnPreviousYear)
ON_BN_CLICKED(CMonCalendarDlg::kNextYear, OnNextYear)
ON_COMMAND_RANGE(1116, 1142, OnMonth)
ON_WM_SHOWWINDOW()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CMonCalendarDlg::CMonCalendarDlg(CWnd* parent) : CBaseDialog(kTemplate, parent, false), m_parent(parent) {
  ReadColors();
}

void CMonCalendarDlg::ReadColors() {
  m_backColor = SchemeColor("clrbk");
  m_textColor = SchemeColor("clrText");
}

// Stores the pair without touching the window; an open dialog shows it at its next show. A -1 in
// either part makes OnInitDialog take today's year and month for both.
void CMonCalendarDlg::SetYearMonth(int year, int month) {
  m_year = year;
  m_month = month;
}

void CMonCalendarDlg::GetYearMonth(int& year, int& month) const {
  year = m_year;
  month = m_month;
}

void CMonCalendarDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kPreviousYear, m_previous);
  DDX_Control(exchange, kNextYear, m_next);
  for (int i = 0; i < kMonths; ++i) DDX_Control(exchange, kMonthButtons[i], m_months[i]);
}

BOOL CMonCalendarDlg::OnInitDialog() {
  // The base call comes first because the month and arrow buttons get their windows in
  // DoDataExchange; ColorButtons skips a button without one.
  CBaseDialog::OnInitDialog();
  if (m_year == -1 || m_month == -1) {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    m_year = now.wYear;
    m_month = now.wMonth;
  }
  ShowYear(m_year);
  ColorButtons();
  // The target receives the starting month here, before the user has picked anything.
  if (m_target) {
    PlaceUnderTarget();
    WriteTarget();
  }
  return TRUE;
}

void CMonCalendarDlg::LoadTexts() {
  CIniSection texts;
  texts.LoadLanguageSection("MonthCalendar");
  for (int i = 0; i < kMonths; ++i)
    SetDlgItemText(kMonthButtons[i], texts.GetString(kMonthKeys[i], kMonthKeys[i]).c_str());
}

void CMonCalendarDlg::ShowYear(int year) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", year);
  SetDlgItemText(kYearField, text);
}

int CMonCalendarDlg::FieldYear() const {
  CString text;
  GetDlgItemText(kYearField, text);
  return std::atoi(text.GetString());
}

void CMonCalendarDlg::WriteTarget() {
  if (!m_target || !m_target->m_hWnd) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", m_year, m_month);
  m_target->SetWindowText(text);
}

void CMonCalendarDlg::OnPreviousYear() { ShowYear(FieldYear() - 1); }

void CMonCalendarDlg::OnNextYear() { ShowYear(FieldYear() + 1); }

// The button's position gives the month: id 1123 is entry 2, so month 3. The year is taken from
// the field, where the arrows left it.
void CMonCalendarDlg::OnMonth(UINT id) {
  int month = 0;
  for (int i = 0; i < kMonths; ++i)
    if (kMonthButtons[i] == int(id)) month = i + 1;
  if (!month) return;
  m_month = month;
  m_year = FieldYear();
  WriteTarget();
  ColorButtons();
  ShowWindow(SW_HIDE);
}

void CMonCalendarDlg::ColorButtons() {
  CMyButton* buttons[kMonths + 2];
  for (int i = 0; i < kMonths; ++i) buttons[i] = &m_months[i];
  buttons[kMonths] = &m_previous;
  buttons[kMonths + 1] = &m_next;
  // All buttons are reset first, so the month picked earlier loses its highlight before the
  // current one gets it below.
  for (CMyButton* button : buttons) {
    if (!button->m_hWnd) continue;
    for (int slot : kBackgroundSlots) button->SetColor(slot, m_backColor);
    for (int slot : kTextSlots) button->SetColor(slot, m_textColor);
    button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(SchemeFont("System")), TRUE);
  }
  if (m_month >= 1 && m_month <= kMonths && m_months[m_month - 1].m_hWnd)
    m_months[m_month - 1].SetColor(CMyButton::kGradientTop, kSelectedColor, TRUE);
}

void CMonCalendarDlg::PlaceUnderTarget() {
  if (!m_target || !m_target->m_hWnd) return;
  RECT target, popup;
  m_target->GetWindowRect(&target);
  GetWindowRect(&popup);
  const int width = popup.right - popup.left;
  // Centres by half the difference in width, which may be negative: a target from 100 to 200 and a
  // pop-up 160 wide give 100 + (100 - 160) / 2 = 70.
  const int left = target.left + ((target.right - target.left) - width) / 2;
  MoveWindow(left, target.bottom, width, popup.bottom - popup.top, TRUE);
}

void CMonCalendarDlg::OnShowWindow(BOOL show, UINT status) {
  if (show) {
    ReadColors();
    ShowYear(m_year);
    ColorButtons();
    if (m_target) PlaceUnderTarget();
  }
  CBaseDialog::OnShowWindow(show, status);
}

void CMonCalendarDlg::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  // A null window means that the activation went to a window outside this thread's knowledge,
  // which counts as outside; the dialog's own children do not hide it.
  if (state == WA_INACTIVE && (!other || (other->m_hWnd != m_hWnd && !::IsChild(m_hWnd, other->m_hWnd))))
    ShowWindow(SW_HIDE);
  CBaseDialog::OnActivate(state, other, minimized);
}
