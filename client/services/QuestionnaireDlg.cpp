/*
 * Builds questionnaire pages from text files and lets a page pass once its answers are accepted.
 * BuildQuestions turns each section into a label and a group of radio buttons held in m_questions;
 * the Chosen methods read the answers back from those buttons. The risk page submits option tags
 * and may show a result window, while the fitness page checks option texts locally. Both set
 * m_passed before ending the dialog, and that flag outlives the controls, which are deleted when
 * the window is destroyed.
 */
#include "client/services/QuestionnaireDlg.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/services/AccountWizard.h"
#include "client/services/OpenAcctChecks.h"
#include "client/services/OpenAcctFlow.h"
#include "client/services/RiskResultDlg.h"
#include "client/services/ServicesResource.h"
#include "client/services/WizardTexts.h"
#include "client/trade/BroadcastHandler.h"

namespace {
constexpr int kForcedLogoutGroup = 33;
const char kIncomplete[] = "当前有未完成的题目，请全部完成再提交！";
}  // namespace

BEGIN_MESSAGE_MAP(CQuestionnairePage, CBaseDialogEx)
ON_BN_CLICKED(IDCANCEL, OnCancelOpening)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CQuestionnairePage::CQuestionnairePage(UINT templateId, const char* tagName, int okId)
    : CBaseDialogEx(templateId, nullptr, false), m_tagName(tagName), m_okId(okId) {}

// Frees controls only when OnDestroy has not run; that handler empties m_questions, so nothing is
// deleted twice.
CQuestionnairePage::~CQuestionnairePage() {
  for (Question& q : m_questions) {
    delete q.label;
    for (CButton* b : q.options) delete b;
  }
}

void CQuestionnairePage::BuildQuestions(const std::string& file) {
  std::vector<TextSection> sections;
  ReadTextSections(sections, file, "");
  // The same font measures the texts and is set on the controls, so the computed rectangles fit
  // what is drawn.
  HFONT font = SchemeFont("System");
  CFont* cfont = font ? CFont::FromHandle(font) : nullptr;
  // y is the running top of the next control and width the largest right edge so far. id runs on
  // across questions, so no two options share one: after a first question with 4 options, the
  // second starts at IDC_QUESTION_FIRST + 4.
  int y = 50, width = 0, id = IDC_QUESTION_FIRST;
  for (size_t i = 0; i < sections.size(); ++i) {
    Question q;
    char text[1024];
    snprintf(text, sizeof text, "%d、%s", static_cast<int>(i + 1), sections[i].name.c_str());
    SIZE size = MeasureTextSize(text, font);
    q.label = new CGuiLabelMul;
    q.label->CreateLabel(text, RECT{10, y, 10 + size.cx, y + size.cy}, this);
    if (cfont) q.label->SetFont(cfont);
    width = std::max<int>(width, 10 + size.cx);
    y += size.cy + 5;
    for (size_t o = 0; o < sections[i].lines.size(); ++o) {
      const std::string& option = sections[i].lines[o];
      size = MeasureTextSize(option.c_str(), font);
      // Extra room for the radio circle beside the text and a little height around it.
      size.cx += 20;
      size.cy += 4;
      auto* button = new CButton;
      DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
      // WS_GROUP on the first option starts a new group. Without it the buttons of all questions
      // would exclude each other and only one answer could stay chosen.
      if (o == 0) style |= WS_GROUP;
      button->Create(option.c_str(), style, RECT{10, y, 10 + size.cx, y + size.cy}, this, id++);
      if (cfont) button->SetFont(cfont);
      // The tag is a single byte, so an option beginning with "A" gets 65. The unsigned cast keeps
      // bytes from 0x80 up from being sign-extended when widened to a handle. 0 means no tag, so
      // option lines need text.
      const unsigned char tag = option.empty() ? 0 : static_cast<unsigned char>(option[0]);
      ::SetProp(button->m_hWnd, m_tagName, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(tag)));
      q.options.push_back(button);
      width = std::max<int>(width, 10 + size.cx);
      y += size.cy + 5;
    }
    y += 10;
    m_questions.push_back(q);
  }
  y += 30;
  RECT client;
  GetClientRect(&client);
  CWnd* ok = GetDlgItem(m_okId);
  CWnd* cancel = GetDlgItem(IDCANCEL);
  if (ok) {
    RECT r;
    ok->GetWindowRect(&r);
    const int bw = r.right - r.left, bh = r.bottom - r.top;
    // Centres the two buttons with a gap of 20, taking both to be as wide as the first. In a
    // client width of 500 with buttons of 80, they start at 160 and 260, leaving 160 on either
    // side.
    const int x = (client.right - client.left - 20 - 2 * bw) / 2;
    ok->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (cancel) cancel->SetWindowPos(nullptr, x + bw + 20, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    y += bh;
  }
  const SIZE content = GetContentSize();
  // The height never drops below the content height already set, while the width follows the
  // widest text.
  SetContentSize(SIZE{width + 10, std::max<int>(content.cy, y) + 20}, true);
}

// Returns one entry per question in file order, so an index here is also a question index for
// ScrollToQuestion. It must be called while the window exists, since the tags are window
// properties and m_questions is emptied on destruction.
std::vector<char> CQuestionnairePage::ChosenTags() const {
  std::vector<char> tags;
  for (const Question& q : m_questions) {
    char tag = 0;
    for (CButton* b : q.options)
      if (b->GetCheck() == BST_CHECKED)
        tag = static_cast<char>(reinterpret_cast<uintptr_t>(::GetProp(b->m_hWnd, m_tagName)));
    tags.push_back(tag);
  }
  return tags;
}

void CQuestionnairePage::ClearAnswers() {
  for (const Question& q : m_questions)
    for (CButton* b : q.options) b->SetCheck(BST_UNCHECKED);
}

std::vector<std::string> CQuestionnairePage::ChosenTexts() const {
  std::vector<std::string> texts;
  for (const Question& q : m_questions) {
    std::string chosen;
    for (CButton* b : q.options)
      if (b->GetCheck() == BST_CHECKED) chosen = GetWindowString(b->m_hWnd);
    texts.push_back(chosen);
  }
  return texts;
}

void CQuestionnairePage::OnCancelOpening() { OnCancel(); }

void CQuestionnairePage::OnCancel() {
  // Declining the question leaves the page open with its answers.
  if (AskCancelOpening(this)) EndDialog(IDCANCEL);
}

// Each tag property is removed before its button is destroyed, as Windows requires of SetProp
// users. Clearing the vector afterwards keeps the destructor from deleting the same pointers
// again.
void CQuestionnairePage::OnDestroy() {
  for (Question& q : m_questions) {
    if (q.label->GetSafeHwnd()) q.label->DestroyWindow();
    delete q.label;
    for (CButton* b : q.options) {
      if (b->GetSafeHwnd()) {
        ::RemoveProp(b->m_hWnd, m_tagName);
        b->DestroyWindow();
      }
      delete b;
    }
  }
  m_questions.clear();
  CBaseDialogEx::OnDestroy();
}

BEGIN_MESSAGE_MAP(CRiskEvaluateDlg, CQuestionnairePage)
ON_BN_CLICKED(IDC_RISK_NEXT, OnNext)
ON_MESSAGE(CBroadcastHandler::kForceLogoutMsg, OnForcedLogout)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRiskEvaluateDlg::CRiskEvaluateDlg() : CQuestionnairePage(IDD_RISK_EVALUATE, "1", IDC_RISK_NEXT) {
  SetVerticalStep(20);
}

BOOL CRiskEvaluateDlg::OnInitDialog() {
  CQuestionnairePage::OnInitDialog();
  // Joined with this window's handle; OnDestroy leaves the group with the same handle while it is
  // still valid.
  JoinGroup(kForcedLogoutGroup, m_hWnd);
  GetDlgItem(IDC_RISK_INTRO1)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_RISK_INTRO2)->ShowWindow(SW_HIDE);
  BuildQuestions(CConfigMgr::Instance().GetSettingIniPath("RiskEvaluate"));
  ApplyFonts();
  if (HFONT big = SchemeFont("BigFont")) GetDlgItem(IDC_RISK_EVALUATE_TITLE)->SetFont(CFont::FromHandle(big));
  SetDlgItemText(IDC_RISK_EVALUATE_TITLE, "Halden银行代理贵金属业务风险评估");
  SetFocus();
  // Measured after BuildQuestions, which moves the button below the last question, and before any
  // scrolling shifts client coordinates. The intro control is hidden but keeps its rectangle.
  GetDlgItem(IDC_RISK_NEXT)->GetWindowRect(&m_okRect);
  ScreenToClient(&m_okRect);
  GetDlgItem(IDC_RISK_INTRO2)->GetWindowRect(&m_introRect);
  ScreenToClient(&m_introRect);
  int lines = 0;
  for (const Question& q : m_questions) lines += 1 + static_cast<int>(q.options.size());
  // An average height per line, counting each question and each option as one. With 10 questions
  // of 4 options there are 50 lines, so a distance of 1250 gives 25. No questions gives 0 instead
  // of a division by zero.
  m_lineHeight = lines == 0 ? 0 : (m_okRect.top - m_introRect.bottom) / lines;
  // FALSE tells the dialog manager to leave the focus where SetFocus put it.
  return FALSE;
}

// Estimates the position from the average line height rather than from the question's own
// rectangle. With 4 options per question, k = 2 has 10 lines before it.
void CRiskEvaluateDlg::ScrollToQuestion(int k) {
  int before = 0;
  for (int i = 0; i < k && i < static_cast<int>(m_questions.size()); ++i)
    before += static_cast<int>(m_questions[i].options.size()) + 1;
  // The bottom edge is the divisor below, and it is still 0 until OnInitDialog has measured it.
  if (m_okRect.bottom <= 0) return;
  // Scales a pixel offset to the scroll range: with a range maximum of 1000, an intro bottom of
  // 100, 10 lines of 25 and a button bottom of 700, the result is 1000 * 350 / 700 = 500. The
  // product is formed in 64 bits so that it cannot overflow before the division.
  const long long at = static_cast<long long>(GetBarRange(SB_VERT).max) *
                       (m_introRect.bottom + static_cast<long long>(m_lineHeight) * before) / m_okRect.bottom;
  SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, static_cast<int>(at)), 0);
}

void CRiskEvaluateDlg::OnNext() {
  std::string answer;
  // A result of 0 or more is used as the index of a question to answer; a negative one means the
  // answer text is complete.
  const int missing = RiskAnswerText(ChosenTags(), answer);
  // An empty questionnaire has nothing to evaluate.
  if (missing >= 0 || m_questions.empty()) {
    if (missing >= 0) ScrollToQuestion(missing);
    CAppContext::Instance().ShowMessageBox(kIncomplete, "提示", this, MB_OK);
    return;
  }
  std::string message;
  RiskEvalResult result;
  bool scored = false;
  if (SubmitRiskAnswers(answer, message, result, scored) != 0) {
    CAppContext::Instance().ShowMessageBox(message, "风险评估提示", this, MB_OK);
    return;
  }
  // The submission succeeded but brought no score, so there is no result window to show and the
  // page passes after the message.
  if (!scored) {
    CAppContext::Instance().ShowMessageBox(message, "风险评估提示", this, MB_OK);
    m_passed = true;
    EndDialog(IDOK);
    return;
  }
  // A scored evaluation shows its result window: confirmed, the page has
  // passed; below the threshold the customer answers again from the first
  // question; closed without confirming, the answers stay for another try.
  CRiskResult window(this, result);
  const INT_PTR outcome = window.DoModal();
  if (outcome == IDOK) {
    m_passed = true;
    EndDialog(IDOK);
    return;
  }
  if (result.score < CRiskResult::kThreshold) {
    ClearAnswers();
    ScrollToQuestion(0);
  }
}

// Ends the page without the question OnCancel asks, and leaves m_passed as it is.
LRESULT CRiskEvaluateDlg::OnForcedLogout(WPARAM, LPARAM) {
  EndDialog(IDCANCEL);
  return 0;
}

void CRiskEvaluateDlg::OnDestroy() {
  LeaveGroup(kForcedLogoutGroup, m_hWnd);
  CQuestionnairePage::OnDestroy();
}

CFitnessDlg::CFitnessDlg() : CQuestionnairePage(IDD_FITNESS, "2", IDOK) { SetVerticalStep(20); }

BOOL CFitnessDlg::OnInitDialog() {
  CQuestionnairePage::OnInitDialog();
  BuildQuestions(CConfigMgr::Instance().GetSettingIniPath("Fitness"));
  ApplyFonts();
  if (HFONT big = SchemeFont("BigFont")) GetDlgItem(IDC_FITNESS_TITLE)->SetFont(CFont::FromHandle(big));
  SetDlgItemText(IDC_FITNESS_TITLE, "适合度调查");
  SetFocus();
  return FALSE;
}

// Judges the option texts, not the tags. An empty message means the answers suffice; otherwise the
// page stays open with the answers kept.
void CFitnessDlg::OnOK() {
  const std::string message = CheckFitness(ChosenTexts());
  if (!message.empty()) {
    CAppContext::Instance().ShowMessageBox(message, "提示", this, MB_OK);
    return;
  }
  m_passed = true;
  EndDialog(IDOK);
}
