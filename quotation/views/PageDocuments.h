#pragma once
// The page documents and their templates: every page is a document shown in
// one page frame (CChildFrame) whose view holds the page view. A template
// opens a page from its page file (".qte") or as a new page, with or
// without its page record, and brings a page that is open already to the
// front instead of opening it twice. Main thread only.
#include <afxwin.h>

#include <vector>

#include "quotation/shell/PageCommands.h"

class CViewCutPage;
class CQVChildFrame;
class PageInfo;

// The frame's view: a document view that holds the page view, filling it.
class CPageDocView : public CView {
  DECLARE_DYNCREATE(CPageDocView)
 public:
  CViewCutPage* Page() const { return m_page; }
  void OnDraw(CDC*) override {}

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
  // The page views of the document's views.
  std::vector<CViewCutPage*> PageViews();
};

// The program's page document: its title never changes (the frame sets its
// own caption).
class CTesselDoc : public CQVDoc {
  DECLARE_DYNCREATE(CTesselDoc)
 public:
  void SetTitle(LPCSTR) override {}
};

// The shell's record of a page frame from a page record.
qshell::FramePage ToFramePage(const PageInfo& record);

class CQVMultiDocTemplate : public CMultiDocTemplate {
  DECLARE_DYNAMIC(CQVMultiDocTemplate)
 public:
  // Resource 129, CTesselDoc, CChildFrame and the view class.
  explicit CQVMultiDocTemplate(CRuntimeClass* viewClass);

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
};
