/*
 * Turns addresses into either commands or a page that only displays them. The view passes an
 * address to its host window, which records it, lets the view's command test cancel it, and
 * otherwise keeps and paints it; accepted addresses then join the view's back list. Window
 * creation posts a message that makes the host and starts the first navigation, so an own address
 * has to be set before that message is handled. The last address and the first-navigation flag are
 * shared by all hosts of the program. Key messages pass through one filter, whether they come from
 * the message loop or directly to the host.
 */
#include "quotation/views/HtmlView.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/PageFrame.h"

namespace htmlview {
const char* const NoEngineNote = "本程序不含网页浏览器，不从外部载入任何内容。";

namespace {
// The program's one record of navigations.
CString g_lastUrl;
bool g_seen = false;
constexpr int MenuFolderKind = 6;
}  // namespace

const CString& LastNavigation() { return g_lastUrl; }

// After a reset the next navigation counts as the first of the run again, so the view's command
// test is not asked about it.
void ResetNavigations() {
  g_lastUrl.Empty();
  g_seen = false;
}

// For "page?QelExpressCommand12" with the separator "-", the "?" is at 4, the rest starts at 5,
// and removing the key leaves "12". An address that ends right after the key gives an empty
// string, the same as no match.
CString ExtractUrlCommand(const CString& url, const CString& key, const CString& separator) {
  int at = -1;
  if (separator == "-") {
    at = url.ReverseFind('?');
    if (at < 0) at = url.ReverseFind('/');
    if (at >= 0) ++at;
  } else if (!separator.IsEmpty()) {
    // after the separator's last occurrence
    for (int found = url.Find(separator); found >= 0; found = url.Find(separator, found + 1))
      at = found + separator.GetLength();
  }
  if (at < 0) return CString();
  const CString rest = url.Mid(at);
  if (key.IsEmpty()) return rest;
  if (rest.GetLength() >= key.GetLength() && rest.Left(key.GetLength()).CompareNoCase(key) == 0)
    return rest.Mid(key.GetLength());
  return CString();
}

// In "a?bcd&e" the "?" is at 1 and the "&" at 5, so the length is 5 - 1 - 2 = 2 and the result is
// "bc". A single character between the two marks gives an empty string.
CString ParseUrlQuery(const CString& url) {
  const int amp = url.Find('&');
  if (amp < 0) return CString();
  const int ask = url.Find('?');
  if (ask < 0 || ask >= amp) return CString();
  // the text between them without its last character
  const int length = amp - ask - 2;
  return length > 0 ? url.Mid(ask + 1, length) : CString();
}

CString HomePage() {
  CString home;
  if (CWinApp* app = AfxGetApp()) home = app->GetProfileString(HomeSection, HomeKey, "");
  // The format puts nothing between folder and file name, so the folder path has to bring its own
  // trailing separator.
  if (home.IsEmpty()) home.Format(DefaultHome, static_cast<const char*>(GetSystemPath(MenuFolderKind)));
  return home;
}
}  // namespace htmlview

using namespace htmlview;

namespace {
// Posted to the view at its creation: its first update.
constexpr UINT InitialUpdateMessage = WM_APP + 0x310;
}  // namespace

// ---- the host window

BOOL CQVBrowseWnd::CreateHost(CWnd* parent, const RECT& rect, UINT id) {
  // CreateEx takes a width and a height, hence the subtractions. The class has no background
  // brush; the paint code fills the whole client area itself.
  return CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

bool CQVBrowseWnd::Navigate(const CString& url, const std::vector<uint8_t>& posted, const CString& headers) {
  // Recorded before the view is asked, so a cancelled command address also counts as the last
  // navigation.
  g_lastUrl = url;
  bool cancelled = false;
  // the very first navigation of the run is the control's own
  if (g_seen && view_) cancelled = view_->OnBeforeNavigate2(url, 0, CString(), posted, headers);
  g_seen = true;
  // A cancelled navigation leaves the address shown before on the screen.
  if (cancelled) return false;
  shown_ = url;
  if (GetSafeHwnd()) Invalidate();
  return true;
}

LRESULT CQVBrowseWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    CDC* dc = BeginPaint(&paint);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    CRect line = client;
    line.DeflateRect(8, 8);
    dc->DrawText(shown_, -1, &line, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS);
    line.top += 24;
    dc->SetTextColor(RGB(128, 128, 128));
    dc->DrawText(NoEngineNote, -1, &line, DT_LEFT | DT_TOP | DT_SINGLELINE);
    EndPaint(&paint);
    return 0;
  }
  // WM_PAINT fills the whole client area, so erasing first would only make it flicker.
  if (message == WM_ERASEBKGND) return TRUE;
  // no context menu of the browser
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_CONTEXTMENU) return 0;
  // keys typed in the host are the view's
  if ((message == WM_KEYDOWN || message == WM_CHAR) && view_ && view_->GetSafeHwnd()) {
    // A key sent straight to this window never passes PreTranslateMessage, so it is wrapped in a
    // message here and given to the same filter.
    MSG msg{m_hWnd, message, wParam, lParam, 0, {0, 0}};
    if (view_->AdaptKey(&msg)) return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the view

IMPLEMENT_DYNCREATE(CQVHtmlView, CViewCutPage)

CQVHtmlView::CQVHtmlView() = default;

// The view owns the host object, since destroying a host window does not delete its object.
// Usually WM_DESTROY has already taken the window and only the object is left.
CQVHtmlView::~CQVHtmlView() {
  if (m_pBrowseWnd && m_pBrowseWnd->GetSafeHwnd()) m_pBrowseWnd->DestroyWindow();
  delete m_pBrowseWnd;
}

void CQVHtmlView::OnInitialUpdate() {
  // The update can be requested by the framework as well as by the posted message; the first
  // request does the work and later ones return here.
  if (m_bInitialised) return;
  m_bInitialised = true;
  if (!m_pBrowseWnd && GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    auto* host = new CQVBrowseWnd(this);
    // The pointer is kept only for a host that has a window. Without one, Navigate returns false
    // and the back list stays empty.
    if (host->CreateHost(this, client, 0xE900)) m_pBrowseWnd = host;
    else delete host;
  }
  // In own-address mode neither the home page nor the menu title is set, and an empty address
  // navigates nowhere.
  if (m_bOwnUrl) {
    if (!m_strUrl.IsEmpty()) Navigate(m_strUrl);
    return;
  }
  Navigate(HomePage());
  m_bHomeShown = 1;
  SetMenuTitle();
  if (getenv("QUOTATION_TRACE") && m_pBrowseWnd) {
    printf("Quotation: the web page shows %s, loading nothing: no browser engine\n",
           static_cast<const char*>(m_pBrowseWnd->Shown()));
    fflush(stdout);
  }
}

bool CQVHtmlView::Navigate(const CString& url) {
  if (!m_pBrowseWnd) return false;
  if (!m_pBrowseWnd->Navigate(url)) return false;
  // Added only after the host accepted the address, so a cancelled command never becomes a page to
  // go back to.
  m_history.push_back(url);
  return true;
}

// With A, B, C in the list, C is dropped, B is taken out and navigated to, and Navigate appends it
// again, leaving A, B. Without the second removal B would be listed twice. The address is copied
// because removing the entry destroys its string.
bool CQVHtmlView::GoToPreviousPage() {
  if (m_history.size() < 2 || !m_pBrowseWnd) return false;
  m_history.pop_back();
  const CString previous = m_history.back();
  m_history.pop_back();
  return Navigate(previous);
}

bool CQVHtmlView::OnBeforeNavigate2(const CString& url, uint32_t, const CString&, const std::vector<uint8_t>&,
                                    const CString&) {
  // This command counts only with text after its name. The tests below compare the whole query and
  // need one more character before the "&", as in "page?QelHttpConnectCommand1&x", because
  // ParseUrlQuery cuts the last one off.
  if (!ExtractUrlCommand(url, "QelExpressCommand", "-").IsEmpty()) return true;
  const CString query = ParseUrlQuery(url);
  // "QelAddUsrCommand=": the rest of the query is not used further
  const CString addUser = "QelAddUsrCommand=";
  if (query.GetLength() == addUser.GetLength() && query.CompareNoCase(addUser) == 0) return true;
  if (query.CompareNoCase("QelHttpConnectCommand") == 0) {
    if (CWnd* frame = qshell::GetActiveChildFrame(nullptr)) frame->SendMessage(WM_COMMAND, ConnectInformationCommand);
    return true;
  }
  if (query.CompareNoCase("QelDownIndexCommand") == 0) return true;
  return false;
}

void CQVHtmlView::SetMenuTitle() {
  CFrameWnd* frame = GetParentFrame();
  CDocument* document = frame ? frame->GetActiveDocument() : nullptr;
  if (document) document->SetTitle(MenuTitle);
}

void CQVHtmlView::FocusBrowser() {
  if (m_pBrowseWnd && m_pBrowseWnd->GetSafeHwnd()) m_pBrowseWnd->SetFocus();
}

bool CQVHtmlView::AdaptKey(MSG* message) {
  if (!message) return false;
  CWnd* frame = qshell::GetActiveChildFrame(nullptr);
  // Tested before the own-address mode, so it holds in both modes. The function keys are consumed
  // even when there is no other page to receive them.
  if (m_bFunctionKeys && message->message == WM_KEYDOWN && message->wParam >= VK_F1 && message->wParam <= VK_F12) {
    if (CPageFrameState* state = FindPageFrame(frame))
      if (CViewCutPage* page = state->currentPage; page && page->GetSafeHwnd() && page != this) {
        page->SetActiveWindow();
        page->SendMessage(message->message, message->wParam, message->lParam);
      }
    return true;
  }
  const bool keyboard = message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST;
  // WM_CHAR lies in the keyboard range, so it gets into this branch only in own-address mode,
  // where characters still go to the frame. Other keys are left to the window, and the right mouse
  // button is swallowed.
  if (m_bOwnUrl || !keyboard) {
    if (message->message == WM_CHAR && frame) {
      frame->SendMessage(WM_CHAR, message->wParam, message->lParam);
      return true;
    }
    return message->message == WM_RBUTTONDOWN || message->message == WM_RBUTTONUP;
  }
  // Escape is consumed even when the list holds no earlier address.
  if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
    GoToPreviousPage();
    return true;
  }
  if (message->message == WM_CHAR) {
    const WPARAM ch = message->wParam;
    if (ch == VK_RETURN || ch == VK_ESCAPE || (ch >= 37 && ch <= 40)) return false;
    // the keyboard wizard takes the characters
    if (frame) frame->SendMessage(WM_CHAR, ch, message->lParam);
    return true;
  }
  return false;
}

BOOL CQVHtmlView::PreTranslateMessage(MSG* message) {
  if (AdaptKey(message)) return TRUE;
  return CViewCutPage::PreTranslateMessage(message);
}

LRESULT CQVHtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
    // the first update once the opener has set an own address
    if (result != -1) PostMessage(InitialUpdateMessage);
    return result;
  }
  if (message == InitialUpdateMessage) {
    OnInitialUpdate();
    return 0;
  }
  if (message == WM_SIZE) {
    const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
    // WM_SIZE also arrives while the view is being created, before there is a host. Later the host
    // keeps its corner at 0, 0 and only its size follows.
    if (m_pBrowseWnd && m_pBrowseWnd->GetSafeHwnd()) {
      CRect client;
      GetClientRect(&client);
      m_pBrowseWnd->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(),
                                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
    return result;
  }
  if (message == WM_ERASEBKGND) return 0;
  if (message == WM_CONTEXTMENU) return 0;
  // The host window goes while its parent still exists; its handle is then null, which keeps the
  // destructor from destroying it a second time.
  if (message == WM_DESTROY && m_pBrowseWnd && m_pBrowseWnd->GetSafeHwnd()) m_pBrowseWnd->DestroyWindow();
  return CViewCutPage::WindowProc(message, wParam, lParam);
}
