#pragma once
// CQVHtmlView, the page of web pages (the main-menu start page, page 30134,
// and information pages), and CQVBrowseWnd, the host window of its browser.
//
// This program carries no web browser engine. The host window stands in
// for the browser control: it takes every navigation (the address, the
// posted bytes, the headers), hands it to the view's address commands and
// shows the address it was asked for with a note that nothing is loaded;
// it fetches and shows nothing from outside. The address command protocol,
// the back list and the key adaptation are the view's own and work as with
// a browser. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <vector>

#include "quotation/views/ViewCutPage.h"

namespace htmlview {
constexpr int PageId = 30134;
constexpr const char* HomeSection = "首页超文本";
constexpr const char* HomeKey = "首页超文本";
constexpr const char* DefaultHome = "%swebmenu.htm";
constexpr const char* MenuTitle = "主菜单";
constexpr UINT ConnectInformationCommand = 30045;
constexpr UINT BackCommand = 30020;
constexpr UINT FirstCommand = 29794, LastCommand = 30294;
// What the host window shows in place of a page.
extern const char* const NoEngineNote;  // "本程序不含网页浏览器，不从外部载入任何内容。"

// The text after the last "?" (separator "-", or after the last "/" without
// one) or after the separator's last occurrence, that follows `key`
// (compared without case; an empty key takes all of it); empty otherwise.
CString ExtractUrlCommand(const CString& url, const CString& key, const CString& separator);
// With at least two parts separated by "&": the text between the first "?"
// and the first "&" without its last character; else empty.
CString ParseUrlQuery(const CString& url);
// The home page: the profile's "首页超文本", else webmenu.htm of the menu
// folder.
CString HomePage();
// The address of the last navigation of the program and whether one was
// seen; tests reset them.
const CString& LastNavigation();
void ResetNavigations();
}  // namespace htmlview

class CQVHtmlView;

// The browser's host window: every navigation goes to the view (the very
// first of the program's run excepted, as the control reports its own
// start page), and the window paints the address it was asked to show.
class CQVBrowseWnd : public CWnd {
 public:
  explicit CQVBrowseWnd(CQVHtmlView* view) : view_(view) {}
  BOOL CreateHost(CWnd* parent, const RECT& rect, UINT id);
  // A navigation the browser starts: false when the view cancelled it.
  bool Navigate(const CString& url, const std::vector<uint8_t>& posted = {}, const CString& headers = CString());
  const CString& Shown() const { return shown_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

 private:
  CQVHtmlView* view_;
  CString shown_;
};

class CQVHtmlView : public CViewCutPage {
  DECLARE_DYNCREATE(CQVHtmlView)
 public:
  CQVHtmlView();
  ~CQVHtmlView() override;

  // The host window over the client area; the home page (or the own
  // address) shown. Once; the view posts itself its first update when its
  // window is made.
  void OnInitialUpdate() override;
  // The address commands: true cancels the navigation.
  virtual bool OnBeforeNavigate2(const CString& url, uint32_t flags, const CString& targetFrame,
                                 const std::vector<uint8_t>& posted, const CString& headers);
  // Goes to an address (through the host, as a link would); false when the
  // navigation was cancelled.
  bool Navigate(const CString& url);
  // Escape: the address before the current one.
  bool GoToPreviousPage();
  // Own-address mode: the view shows `url` and its keys are not adapted.
  void SetOwnUrl(const CString& url) {
    m_bOwnUrl = TRUE;
    m_strUrl = url;
  }
  void SetFunctionKeys(bool on) { m_bFunctionKeys = on ? TRUE : FALSE; }
  // The document's title becomes "主菜单".
  void SetMenuTitle();
  void FocusBrowser();
  CQVBrowseWnd* BrowseWnd() const { return m_pBrowseWnd; }
  const std::vector<CString>& History() const { return m_history; }
  bool HomeShown() const { return m_bHomeShown != 0; }
  // Key adaptation of a message before it is dispatched: true when the
  // message was consumed.
  bool AdaptKey(MSG* message);
  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int m_bHomeShown = 0;
  // A packed record kept on its natural boundary, wherever a base's tail ends.
  alignas(8) DisplayRequest m_request;
  CQVBrowseWnd* m_pBrowseWnd = nullptr;
  int m_bOwnUrl = 0;
  int m_bFunctionKeys = 0;
  CString m_strUrl;
  std::vector<CString> m_history;
  bool m_bInitialised = false;
};
