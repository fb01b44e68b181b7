#pragma once
// The page documents and their templates: every page is a document shown in
// one page frame (CChildFrame) whose view holds the page view. A template
// opens a page from its page file (".qte") or as a new page, with or
// without its page record, and brings a page that is open already to the
// front instead of opening it twice. Main thread only.
#include <afxwin.h>

#include <vector>

#include "quotation/shell/PageCommands.h"
#include "quotation/views/PageRecords.h"

class CViewCutPage;
class CQVBase;
class CQVChildFrame;
class PageInfo;

// The trace of a pane of a page view once it holds the server's data (with
// QUOTATION_TRACE, and told to the program while it listens): one line for
// each pane, display and instrument, "page CViewQuote shows AUTD in its
// K-line pane, ..." (`head` in place of "page" and the class when given).
// `answer` is the type of the answer the page took last (0 for none);
// `hosted`: the page is the tab's page of another. Main thread only.
void TraceShownPane(CViewCutPage* content, CQVBase* pane, uint16_t answer, const char* head = nullptr,
                    bool hosted = false);

// The frame's view: a document view that holds the page view of its
// template's class, filling it. The answers its frame hands it ("QEL Comm Data") go to the page view.
class CPageDocView : public CView {
  DECLARE_DYNCREATE(CPageDocView)
 public:
  CViewCutPage* Page() const { return m_page; }
  // The page that fills the view now (the kept half of a closed root split).
  void SetPage(CViewCutPage* page) { m_page = page; }
  void OnDraw(CDC* dc) override;
  // The frame's market commands (26201-28401) go to the page first.
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override;
  // The page the frame's page commands (WM_COMMAND to the view) go to: the
  // frame's current page in this view, else the page the view's page hosts,
  // else the view's page.
  CViewCutPage* CommandPage() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CViewCutPage* m_page = nullptr;  // a child window that deletes itself
};

// A page document: the page file of its frame's page views, read whole
// before any page changes.
class CQVDoc : public CDocument {
  DECLARE_DYNCREATE(CQVDoc)
 public:
  BOOL OnOpenDocument(LPCSTR path) override;
  BOOL OnSaveDocument(LPCSTR path) override;
  // Outside shutdown refused without an active page or for the last open
  // page; else each named, unprotected page writes its record and its page
  // file before its frame goes.
  void OnCloseDocument() override;
  // The page views of the document's views.
  std::vector<CViewCutPage*> PageViews();
  // Saves to the record's page file: mode 1 unless the record is
  // protected, mode 2 always, mode 4 as 1 and then closes (true); false
  // for other modes or without a record.
  bool SaveToPageFile(const PageInfo* record, int mode);
  // Set while the program shuts down: the last page may close.
  static void SetShuttingDown(bool on);

 protected:
  afx_msg void OnFileClose();
  afx_msg void OnFileSave();
  afx_msg void OnFileSaveAs();
  DECLARE_MESSAGE_MAP()
};

// The program's page document: its title never changes (the frame sets its
// own caption).
class CTesselDoc : public CQVDoc {
  DECLARE_DYNCREATE(CTesselDoc)
 public:
  void SetTitle(LPCSTR) override {}
};

// The shell's record of a page frame from a page record, and back (the
// fields the frame keeps; the others their defaults).
qshell::FramePage ToFramePage(const PageInfo& record);
PageInfo FromFramePage(const qshell::FramePage& page);

class CQVMultiDocTemplate : public CMultiDocTemplate {
  DECLARE_DYNAMIC(CQVMultiDocTemplate)
 public:
  // Resource 129, CTesselDoc, CChildFrame (or `frameClass`) and the view
  // class; its page views are of `pageClass` (CViewCutPage when null),
  // standing for the view class named `className`.
  explicit CQVMultiDocTemplate(CRuntimeClass* viewClass, CRuntimeClass* frameClass = nullptr,
                               CRuntimeClass* pageClass = nullptr, const char* className = "");
  CRuntimeClass* PageClass() const { return m_pageClass; }
  const CString& ClassName() const { return m_className; }

  using CMultiDocTemplate::OpenDocumentFile;
  CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible) override {
    return OpenDocumentFile(path, makeVisible, nullptr);
  }
  // Opens the page file `path` (null: a new page) under `record` (may be
  // null). A file that does not exist or cannot be read is null without a
  // message and leaves no frame; a file that does not load destroys its
  // frame.
  CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible, const PageInfo* record);
  // A new page frame for `document`, given the record before its window
  // exists; null when it cannot be made.
  CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other, const PageInfo* record);
  // The page of the record: its open frame brought to the front, else its
  // page file opened; null without a record or when the file does not open.
  CQVChildFrame* OpenPageRecord(const PageInfo* record);
  // A new untitled page: its document in `document`, the active frame back.
  CQVChildFrame* OpenNewPage(CDocument** document);
  // The document name and the untitled count plus one (61443 without a
  // name); the page document ignores it.
  void SetDefaultTitle(CDocument* document) override;

 private:
  CRuntimeClass* m_pageClass;
  CString m_className;
};
