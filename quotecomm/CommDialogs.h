#pragma once
// The quote library's dialogs: the communication settings sheet with its
// site page and advanced page, the site dialog, the proxy list and proxy
// dialog, and the login dialog. They edit the library's common site record
// and the sections of its profile at once, as their controls change.
// Main thread only.
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include <cstdint>
#include <map>
#include <string>

#include "quotation/datalink/SiteConfig.h"
#include "quotecomm/CommRecords.h"
#include "quotecomm/res/CommResource.h"

namespace quotecomm {

// A dialog template of this library (its own resources first).
LPCDLGTEMPLATE LibraryTemplate(UINT id);

// The images of a site or proxy list row: the current one's mark, and none
// for the others (never I_IMAGECALLBACK, -1, which would have the list ask
// for the image and read back as the mark).
constexpr int CurrentRowImage = 0;
constexpr int OtherRowImage = I_IMAGENONE;

// Adds a column of `width` pixels to a report list, widened where its title
// or the widest text it is to show whole (`widest`, such as "65535" for a
// port) would show cut in the list's font.
int InsertFittedColumn(CListCtrl& list, int column, const char* title, int width, const char* widest = nullptr);

// A dialog on one of the library's templates.
class CCommDialog : public CDialog {
 public:
  CCommDialog(UINT templateId, CWnd* parent);
  std::string ItemText(int id) const;
  void SetItemText(int id, const std::string& text);
  bool Checked(int id) const;
  void Check(int id, bool on);
  void Enable(int id, bool on);
  int Box(const char* text, const char* caption, UINT type);
};

// The site dialog ("添加信息"): mode 1 adds, 3 changes.
class CDlgAddHQServer : public CCommDialog {
 public:
  CDlgAddHQServer(CWnd* parent, int mode, int marketClass);
  BOOL OnInitDialog() override;
  void OnOK() override;

  std::string name, oldName, address, user, password;
  int port = 0;
  int savePassword = 0;
  uint8_t lineType = 0;
  int mode;
  int marketClass;
};

// The site page of a market class (template 11001 for class 1).
class CPropertyPageAddress : public CPropertyPage {
 public:
  explicit CPropertyPageAddress(UINT templateId);
  int MarketClass() const { return m_class; }
  BOOL OnInitDialog() override;
  // Enables and unchecks the main-login box (another page took it).
  void ReleaseMainLogin();
  CListCtrl& List() { return m_list; }
  // The steps of the buttons, also reached through the list.
  void SetAsDefault();
  void AddSite();
  void ChangeSite();
  void DeleteSite();
  void UpdateButtons();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void MakeCurrent(int row);
  void FillRow(int row, const siteconfig::ConnectInfo& site, bool insert);
  void RecordFromDialog(siteconfig::ConnectInfo& site, const CDlgAddHQServer& dialog);
  bool IsCurrentRow(int row) const;
  int m_class;
  CListCtrl m_list;
};

// The proxy dialog ("设置代理服务器").
class CDlgProxySetting : public CCommDialog {
 public:
  explicit CDlgProxySetting(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;

  std::string name, address, user, password;
  int port = 0;
  int type = 0;
  std::string openingName;
  std::string sectionName;  // "代理1-" + name after OK

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The proxy list ("代理服务器").
class VPKDlgProxyList : public CCommDialog {
 public:
  explicit VPKDlgProxyList(CWnd* parent);
  BOOL OnInitDialog() override;
  CListCtrl& List() { return m_list; }
  void SetAsDefault();
  void AddProxy();
  void ChangeProxy();
  void DeleteProxy();
  void UpdateButtons();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void MakeCurrent(int row);
  void FillRow(int row, const std::string& section, const ProxyRecord& record, bool insert);
  CListCtrl m_list;
};

// The advanced page ("高级设置").
class CPropertyPageSetting : public CPropertyPage {
 public:
  CPropertyPageSetting();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void BrowserStep();
  bool Checked(int id) const;
  void Enable(int id, bool on);
};

// A property sheet whose pages are chosen in a tree on its left.
class CTreePropSheet : public CPropertySheet {
 public:
  explicit CTreePropSheet(LPCSTR caption);
  void SetTreeViewMode(BOOL tree, BOOL pageCaption, BOOL treeImages);
  void SetTreeWidth(int width) { m_treeWidth = width; }
  void SetTreeDefaultImages(CImageList* images) { m_images = images; }
  BOOL OnInitDialog() override;
  HWND Tree() const { return m_tree; }
  // Shows a page as the tree does.
  void ShowPage(int index);

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // pages turned without the tree (Ctrl+Tab, PSM_SETCURSEL) are placed
  // beside the tree too, and the tree follows them
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 private:
  void FollowActivePage();
  BOOL m_treeMode = FALSE;
  int m_treeWidth = 120;
  CImageList* m_images = nullptr;
  HWND m_tree = nullptr;
  CPoint m_pageAt;
};

// The login dialog ("用户登录").
class CPropertyPageLogin : public CCommDialog {
 public:
  explicit CPropertyPageLogin(SiteRecord* connect);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  virtual bool ValidateLogin();
  void RefreshLoginSites();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void SiteChanged();
  void FillLogin();
  SiteRecord* m_connect;
};

// The open site pages by market class, while a sheet runs.
std::map<uint16_t, CPropertyPageAddress*>& PageRegistry();

// The settings sheet; true when it ended with OK.
bool ShowCommSettingsSheet(SiteRecord* site, const char* suffix, bool notifyTrade, bool allowSitePage);
// The login dialog; true when it ended with OK or is switched off.
bool ShowLoginDialog(SiteRecord* connect);
// "行情" ... "港股" for the main-login class 1 to 5, else "".
std::string GetMainLoginMarketWord();
// The site record's fields a connection is made from: the site's name,
// address and port, and the login of the common record when unified login
// is on, else the site's own.
void SetConnectionSite(SiteRecord& connect, const siteconfig::ConnectInfo& site, const uint8_t* common);

// The window that receives the trade-quote notification; kept in memory
// only, never in the profile.
void SetTradeQuoteWindow(HWND window);
HWND TradeQuoteWindow();

// The secret name the update programs read the current proxy's password
// under.
std::string ProxyPasswordSecretName(const ProxyRecord& proxy);
// Writes section "proxy" of proxy.ini in the program folder from the current
// proxy and the proxy switch (the password to the secret store).
void WriteProxyIni(const ProxyRecord& proxy, int useProxy);
// proxy.ini in the program folder unless a test names another.
void SetProxyIniPath(const std::string& path);

}  // namespace quotecomm
