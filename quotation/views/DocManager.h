#pragma once
// The program's document manager: every file open goes to the page
// template (26043), File New opens the market quote page, and the page
// openers find the open frame of a page id, an instrument or a code text
// among the templates' documents before they open a new page. The
// templates are registered under their page ids. Main thread only.
#include <afxwin.h>

#include <functional>

#include "quotation/shell/ChildFrame.h"

namespace pages {
// The page id every page file opens with.
constexpr int PageFileTemplateId = 26043;
}  // namespace pages

class CQVDocManager : public CDocManager {
  DECLARE_DYNAMIC(CQVDocManager)
 public:
  // "System"/"LastOpenDoc" takes the path as given; the path without its
  // quotes, made absolute and with a link followed, opens with the page
  // file template; null without that template or when it does not open.
  CDocument* OpenDocumentFile(LPCSTR path) override;
  // The market quote page (26201), unless the main frame restores the last
  // pages; with no template the standard message.
  void OnFileNew() override;
  // The file dialog with the filters of `pageTemplate` (or of every
  // template), then the page files and all files; "qte" by default; the
  // title from the string table. TRUE when the user confirmed.
  BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openDialog,
                        CDocTemplate* pageTemplate) override;
  // Asks for a page file and opens it through the application.
  void OnFileOpen() override;
  // The dialog's filter text ("name|pattern|…||").
  CString PageFileFilter(CDocTemplate* pageTemplate) const;

  // The page of a page id (its template, else the first one): an open
  // system page frame that fits, else a new page when `activate`. A new
  // technical-analysis page (-1), made while its template had none, runs
  // `command` (the trend page 30024 when there is none and `argument` is
  // not 0).
  CQVChildFrame* OpenPage(int pageId, bool activate, int argument, const qshell::PageCommandRecord* command = nullptr);
  // The same, the frame chosen by the instrument code (a "000001" page
  // kept as the fallback); the frame opens that code (and a new
  // technical-analysis page takes it as its fixed tab name too).
  CQVChildFrame* OpenPageForRecord(const CString& code, int pageId, bool activate, int argument,
                                   const qshell::PageCommandRecord* command = nullptr);
  // The same, the frame chosen by a code text.
  CQVChildFrame* OpenPageForCode(const CString& code, int pageId, bool activate, int argument,
                                 const qshell::PageCommandRecord* command = nullptr);

  // What File New asks first: the main frame's restore of the last
  // displayed pages; true when it restored them (File New then opens
  // nothing). None by default.
  static void SetLastPagesRestorer(std::function<bool()> restorer);
  // The added service: fills `request`'s text with the `SelfDir` folder.
  struct FolderRequest {
    int32_t kind = 0;
    CString path;
  };
  static void GetSelfDir(FolderRequest* request);

  static void RegisterPageTemplate(int pageId, CDocTemplate* pageTemplate);
  static CDocTemplate* FindPageTemplate(int pageId);
  // Forgets every registered template (tests).
  static void ForgetPageTemplates();
  // A path as the file open takes it: the part after one leading quote up
  // to the last quote, at most 260 characters.
  static CString UnquotePath(LPCSTR path);

 private:
  enum class Match { ById, ByRecord, ByCode };
  CQVChildFrame* FindOrCreatePageFrame(CDocTemplate* pageTemplate, int pageId, bool activate, int argument, Match match,
                                       const CString& code, const qshell::PageCommandRecord* command);
  CDocTemplate* TemplateOf(int pageId);
};

// The program's document manager, made on first use and handed to the
// application (which deletes it); its page templates made once.
CQVDocManager* ProgramDocManager(CWinApp* app);
// Makes the eight page templates in `app`'s manager; their number.
int CreatePageTemplates(CWinApp* app);
// The new-window command: a new page of the new-window template (the
// technical-analysis pages'); false, with the standard message when the
// document or its frame cannot be made, and nothing at all without the
// template.
bool OpenNewWindow();
// The new-window command: a new window as above whose page shows the
// technical analysis of the instrument (the one the page in front showed;
// none leaves the page empty).
bool OpenNewWindowOf(const StockUserInfo* stock);

// Installs the page views, the page services and the document services in
// the shell (the program does so at start).
void InstallProgramViews();
