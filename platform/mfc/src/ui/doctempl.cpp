// Document templates, the application's document manager with the file
// commands, and the recent-file list.
#include "mfc/ui/doctempl.h"

// Turns the file commands into open documents with frames around them. CWinApp forwards to a
// CDocManager made on demand, which asks each registered template how well it matches a path and
// lets the best one open it. A template creates the document, then its frame, then loads the
// contents, and updates the frame last. Document and template stay linked both ways through
// AddDocument and RemoveDocument. The recent-file list is separate: it shifts a fixed array of
// paths, writes it to the profile after each change and rebuilds its menu items when the menu is
// updated.
void AfxPromptMessage(UINT nID);

#if __has_include("mfc/ui/commdlg.h")
#include "mfc/ui/commdlg.h"
#define AFX_HAVE_FILE_DIALOG 1
#endif

CString AfxPromptText(UINT nID, LPCSTR arg);

static CString fullPath(LPCSTR path) {
  char buf[MAX_PATH];
  // Null and empty input give an empty string, which samePath never matches.
  if (!path || !*path) return CString();
  // If the system cannot resolve the name, it is kept as given, so the caller still has something
  // to try.
  if (::GetFullPathName(path, MAX_PATH, buf, nullptr) == 0) return CString(path);
  return CString(buf);
}

// Compares text only, ignoring ASCII case and the direction of slashes: "C:/Docs/A.TXT" equals
// "c:\docs\a.txt". Relative names are not resolved, so callers pass names through fullPath first.
// An empty string matches nothing, not even another empty one, which keeps empty recent-file slots
// from counting as hits.
static bool samePath(LPCSTR a, LPCSTR b) {
  if (!a || !b || !*a || !*b) return false;
  for (; *a && *b; ++a, ++b) {
    char x = *a == '/' ? '\\' : *a, y = *b == '/' ? '\\' : *b;
    if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
    if (x != y) return false;
  }
  // The loop stops when either string ends; they are equal only if both did. "a.tx" against
  // "a.txt" compares the terminator with 't' and fails.
  return *a == *b;
}

// ---- CDocTemplate ----
// A frame for a document just made. A failing frame must not take the
// document along, so it is kept from deleting itself meanwhile; on failure the
// user is told and the document goes.
static CFrameWnd* frameForNewDocument(CDocTemplate* t, CDocument* doc) {
  BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;
  CFrameWnd* frame = t->CreateNewFrame(doc, nullptr);
  // The flag has to be back before the frame is used: CFrameWnd::OnClose closes a document along
  // with its last frame only while m_bAutoDelete is set.
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    AfxPromptMessage(AFX_IDP_FAILED_TO_CREATE_DOC);
    delete doc;
  }
  return frame;
}

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CDocManager, CObject)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate() {
  // An empty string means "not loaded yet", so later calls cost nothing once a string was found.
  // Resource ID 0 never loads anything.
  if (m_strDocStrings.IsEmpty() && m_nIDResource) AfxLoadString(m_nIDResource, m_strDocStrings);
}

// The index is the number of separators to skip, so index 2 gives the third field. The result is
// FALSE when there are too few fields, but a field that is present and empty gives TRUE, which is
// why callers test IsEmpty as well.
BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const {
  // Strings are loaded on first need, so even this const call can change the template.
  if (m_strDocStrings.IsEmpty()) const_cast<CDocTemplate*>(this)->LoadTemplate();
  return AfxExtractSubString(rString, m_strDocStrings, (int)index);
}

// The base class sets only the back link; the derived templates call this and then record the
// document themselves.
void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* obj = m_pDocClass->CreateObject();
  CDocument* doc = dynamic_cast<CDocument*>(obj);
  // Covers both a failed creation (the cast of null is null, and deleting null does nothing) and a
  // class that is not a document.
  if (!doc) {
    delete obj;
    return nullptr;
  }
  // The document is registered before any frame exists, so callers receive it already linked to
  // the template.
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  // The context lives on the stack and is valid only during LoadFrame. CFrameWnd::OnCreate picks
  // it up from the creation parameters, and OnCreateClient builds the view from m_pNewViewClass
  // while the window is being created.
  CCreateContext ctx;
  ctx.m_pCurrentFrame = pOther;
  ctx.m_pCurrentDoc = pDoc;
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pNewDocTemplate = this;
  if (!m_pFrameClass) return nullptr;
  CObject* obj = m_pFrameClass->CreateObject();
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(obj);
  if (!frame) {
    delete obj;
    return nullptr;
  }
  // a frame that fails is deleted by its PostNcDestroy
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) return nullptr;
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
  // The first document that answers FALSE ends the walk; those after it are not asked, and those
  // already saved stay saved.
  for (POSITION pos = GetFirstDocPosition(); pos;)
    if (!GetNextDoc(pos)->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* doc = GetNextDoc(pos);  // the position moves on before the document goes
    doc->OnCloseDocument();
  }
}

// An open document with the same path wins over everything, then a matching extension, then the
// weakest answer, yesAttemptForeign. The path must not be null, because the extension test
// searches it.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR path, CDocument*& rpDocMatch) {
  rpDocMatch = nullptr;
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* doc = GetNextDoc(pos);
    if (samePath(doc->GetPathName(), path)) {
      rpDocMatch = doc;
      return yesAlreadyOpen;
    }
  }
  CString ext;
  if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
    // The stored extension includes its dot. With ".txt", the path "C:\a\b.TXT" yields ".TXT" and
    // is native; "C:\a\notes" has no dot and is foreign.
    const char* dot = strrchr(path, '.');
    if (dot && ext.CompareNoCase(dot) == 0) return yesAttemptNative;
  }
  return yesAttemptForeign;
}

void CDocTemplate::OnIdle() {
  for (POSITION pos = GetFirstDocPosition(); pos;) GetNextDoc(pos)->OnIdle();
}

// ---- CSingleDocTemplate ----
CSingleDocTemplate::CSingleDocTemplate(UINT id, CRuntimeClass* d, CRuntimeClass* f, CRuntimeClass* v)
    : CDocTemplate(id, d, f, v) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // A document may outlive its template, so its back link is cleared rather than left pointing at
  // a deleted object.
  if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  // The position is just the marker 1, not an address. It is reset at once, so a walk visits at
  // most one document.
  CDocument* d = rPos == (POSITION)1 ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return d;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString name;
  if (!GetDocString(name, docName) || name.IsEmpty()) name = AfxPromptText(AFX_IDS_UNTITLED, nullptr);
  pDocument->SetTitle(name);
}

// A null path asks for a new document, any other path for a file to load. Null is returned on
// refusal or failure.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR path, BOOL bMakeVisible) {
  CDocument* doc = nullptr;
  CFrameWnd* frame = nullptr;
  bool created = false;
  if (m_pOnlyDoc) {
    // the one document is used again
    doc = m_pOnlyDoc;
    // Reusing the document replaces its contents, so unsaved changes are settled before anything
    // is touched.
    if (!doc->SaveModified()) return nullptr;
    frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  } else {
    doc = CreateNewDocument();
    created = true;
  }
  if (!doc) {
    AfxPromptMessage(AFX_IDP_FAILED_TO_CREATE_DOC);
    return nullptr;
  }
  if (!frame) {
    frame = frameForNewDocument(this, doc);
    if (!frame) return nullptr;
  }
  if (!path) {
    SetDefaultTitle(doc);
    if (!bMakeVisible) doc->m_bEmbedded = TRUE;
    if (!doc->OnNewDocument()) {
      if (created) frame->DestroyWindow();  // and with it the document
      return nullptr;
    }
  } else {
    // The cleared flag acts as a probe. If loading fails and it is still clear, the old contents
    // were not touched and the former state is put back: a modified document whose new file cannot
    // be opened is marked modified again. If the flag is set, the contents are gone.
    BOOL wasModified = doc->IsModified();
    doc->SetModifiedFlag(FALSE);
    if (!doc->OnOpenDocument(path)) {
      if (created) {
        frame->DestroyWindow();
      } else if (!doc->IsModified()) {
        doc->SetModifiedFlag(wasModified);  // the old contents are intact
      } else {
        SetDefaultTitle(doc);  // the old contents are gone: start empty
        doc->OnNewDocument();
      }
      return nullptr;
    }
    doc->SetPathName(path);
  }
  CWinThread* thread = AfxGetThread();
  // This must come before InitialUpdateFrame, which compares the frame with the application's main
  // window to decide whether to show it with m_nCmdShow. Set later, the first frame would ignore
  // the requested show state.
  if (created && thread && !thread->m_pMainWnd) thread->m_pMainWnd = frame;
  if (created && AfxGetApp() && !AfxGetApp()->m_pMainWnd) AfxGetApp()->m_pMainWnd = frame;
  InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}

// ---- CMultiDocTemplate ----
CMultiDocTemplate::CMultiDocTemplate(UINT id, CRuntimeClass* d, CRuntimeClass* f, CRuntimeClass* v)
    : CDocTemplate(id, d, f, v) {
  // Loaded at construction, so the resource handle must already be in place. Within a constructor
  // the call reaches this class's own version.
  LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate() {
  for (POSITION pos = m_docList.GetHeadPosition(); pos;) ((CDocument*)m_docList.GetNext(pos))->m_pDocTemplate = nullptr;
  // A window destroys the menu attached to it, so the handle may already be dead; IsMenu avoids a
  // second destruction.
  if (m_hMenuShared && ::IsMenu(m_hMenuShared)) ::DestroyMenu(m_hMenuShared);
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
}

void CMultiDocTemplate::LoadTemplate() {
  CDocTemplate::LoadTemplate();
  if (m_nIDResource && !m_hMenuShared) {
    // the menu bar and accelerators every child frame of the template shares
    HINSTANCE inst = AfxGetResourceHandle();
    m_hMenuShared = ::LoadMenu(inst, MAKEINTRESOURCE(m_nIDResource));
    // A null instance is the fallback when the resource module lacks the menu. If the handle was
    // null to begin with, the second call would only repeat the first.
    if (!m_hMenuShared && inst) m_hMenuShared = ::LoadMenu(nullptr, MAKEINTRESOURCE(m_nIDResource));
    m_hAccelTable = ::LoadAccelerators(inst, MAKEINTRESOURCE(m_nIDResource));
    if (!m_hAccelTable && inst) m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(m_nIDResource));
  }
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  // A document that is not in the list is ignored, so removing it twice does no harm.
  if (POSITION pos = m_docList.Find(pDoc)) m_docList.RemoveAt(pos);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString name;
  // With the name "Chart" and a count of 0 the title is "Chart1", and after one success "Chart2".
  // The fallback title carries no number.
  if (GetDocString(name, docName) && !name.IsEmpty()) name.AppendFormat("%u", m_nUntitledCount + 1);
  else name = AfxPromptText(AFX_IDS_UNTITLED, nullptr);
  pDocument->SetTitle(name);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR path, BOOL bMakeVisible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) {
    AfxPromptMessage(AFX_IDP_FAILED_TO_CREATE_DOC);
    return nullptr;
  }
  CFrameWnd* frame = frameForNewDocument(this, doc);
  if (!frame) return nullptr;
  if (!path) {
    // The title is set before OnNewDocument runs, so an override can still replace it.
    SetDefaultTitle(doc);
    if (!bMakeVisible) doc->m_bEmbedded = TRUE;
    if (!doc->OnNewDocument()) {
      frame->DestroyWindow();
      return nullptr;
    }
    // Counted only after success, so a failed attempt gives its number to the next document.
    m_nUntitledCount++;
  } else {
    if (!doc->OnOpenDocument(path)) {
      frame->DestroyWindow();
      return nullptr;
    }
    doc->SetPathName(path);
  }
  InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}

// ---- CDocManager ----
CDocManager::~CDocManager() {
  for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
    CDocTemplate* t = (CDocTemplate*)m_templateList.GetNext(pos);
    // Templates with m_bAutoDelete clear belong to someone else and are only dropped from the
    // list.
    if (t->m_bAutoDelete) delete t;
  }
  m_templateList.RemoveAll();
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
  // A template listed twice would have its documents counted twice and would be deleted twice by
  // the destructor.
  if (!pTemplate || m_templateList.Find(pTemplate)) return;
  pTemplate->LoadTemplate();
  m_templateList.AddTail(pTemplate);
}

int CDocManager::GetDocumentCount() {
  int n = 0;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    // GetNextDoc is called only to advance d; the document it returns is not needed.
    for (POSITION d = t->GetFirstDocPosition(); d; t->GetNextDoc(d)) n++;
  }
  return n;
}

BOOL CDocManager::SaveAllModified() {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession) {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

CDocument* CDocManager::OpenDocumentFile(LPCSTR lpszFileName) {
  CString path = fullPath(lpszFileName);
  CDocTemplate* best = nullptr;
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  CDocument* open = nullptr;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    CDocument* match = nullptr;
    CDocTemplate::Confidence c = t->MatchDocType(path, match);
    // Strictly greater, so the template registered first wins a tie. With templates for .txt and
    // .dat, "x.dat" is foreign to the first and native to the second, which replaces it; "x.bin"
    // is foreign to both and stays with the first.
    if (c > bestMatch) {
      bestMatch = c;
      best = t;
    }
    if (c == CDocTemplate::yesAlreadyOpen) {
      open = match;
      break;
    }
  }
  if (open) {
    // an open document comes to the front instead of opening twice
    POSITION pos = open->GetFirstViewPosition();
    // A document without views has no frame to raise and is simply returned.
    if (pos) {
      CView* v = open->GetNextView(pos);
      CFrameWnd* f = v->GetParentFrame();
      if (f) f->ActivateFrame();
      CFrameWnd* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
      // When the view sits in a child frame, the main frame around it has to be raised too.
      if (main && main != f) main->ActivateFrame();
    }
    return open;
  }
  // MatchDocType above answers at least yesAttemptForeign, so with these templates this happens
  // only when none is registered.
  if (!best) {
    AfxPromptMessage(AFX_IDP_FAILED_TO_OPEN_DOC);
    return nullptr;
  }
  return best->OpenDocumentFile(path);
}

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate) {
#ifdef AFX_HAVE_FILE_DIALOG
  // "Name (*.ext)|*.ext|" for the template (or every template), then all files
  CString filter;
  auto addFilter = [&filter](CDocTemplate* t) {
    CString name, ext;
    // A template lacking either the name or the extension adds no entry, since half a pair would
    // shift all the pairs after it.
    if (t->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty() &&
        t->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
      filter += name;
      filter += "|*";
      filter += ext;
      filter += "|";
    }
  };
  if (pTemplate) {
    addFilter(pTemplate);
  } else {
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) addFilter(GetNextDocTemplate(pos));
  }
  CString all;
  if (!AfxLoadString(AFX_IDS_ALLFILTER, all)) all = "All Files (*.*)";
  filter += all;
  // The doubled bar ends the filter list.
  filter += "|*.*||";
  CFileDialog dlg(bOpenFileDialog, nullptr, fileName.IsEmpty() ? nullptr : (LPCSTR)fileName,
                  lFlags | 0x00000002 /*OFN_OVERWRITEPROMPT*/, filter, AfxGetMainWnd());
  CString title;
  // The dialog structure keeps only a pointer, so title has to stay alive until DoModal returns.
  if (AfxLoadString(nIDSTitle, title)) dlg.m_ofn.lpstrTitle = title;
  // On cancel the caller's fileName is left unchanged.
  if (dlg.DoModal() != IDOK) return FALSE;
  fileName = dlg.GetPathName();
  return TRUE;
#else
  // no file dialog in this build: the command is cancelled
  (void)fileName, (void)nIDSTitle, (void)lFlags, (void)bOpenFileDialog, (void)pTemplate;
  return FALSE;
#endif
}

void CDocManager::OnFileNew() {
  if (m_templateList.IsEmpty()) {
    AfxPromptMessage(AFX_IDP_FAILED_TO_CREATE_DOC);
    return;
  }
  // with several templates the first one is used (there is no chooser)
  ((CDocTemplate*)m_templateList.GetHead())->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen() {
  CString name;
  if (!DoPromptFileName(name, AFX_IDS_OPENFILE, 0x00000004 /*OFN_HIDEREADONLY*/ | 0x00001000 /*OFN_FILEMUSTEXIST*/,
                        TRUE, nullptr))
    return;
  // Opening goes through the application, the same way recent files are opened.
  AfxGetApp()->OpenDocumentFile(name);
}

void CDocManager::OnIdle() {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) GetNextDocTemplate(pos)->OnIdle();
}

// ---- CRecentFileList ----
CRecentFileList::CRecentFileList(UINT nStart, LPCSTR section, LPCSTR entryFormat, int nSize, int)
    : m_nSize(nSize), m_strSectionName(section), m_strEntryFormat(entryFormat), m_nStart(nStart) {
  // The number of slots stays fixed and unused ones are empty strings. UpdateMenu stops at the
  // first empty slot, so Add and Remove shift names instead of leaving gaps.
  m_arrNames.SetSize(nSize);
}

void CRecentFileList::Add(LPCSTR lpszPathName) {
  CString path = fullPath(lpszPathName);
  // the name moves to the front; one already in the list leaves its place
  int at = m_nSize - 1;
  for (int i = 0; i < m_nSize; i++)
    if (samePath(m_arrNames[i], path)) {
      at = i;
      break;
    }
  // Runs from high to low so that no name is overwritten before it is copied. For A,B,C,D, adding
  // C finds at = 2 and gives C,A,B,D; adding a new E uses the last slot and gives E,A,B,C,
  // dropping D. With size 0, at is -1 and nothing moves.
  for (int i = at; i > 0; i--) m_arrNames[i] = m_arrNames[i - 1];
  if (m_nSize > 0) m_arrNames[0] = path;
  WriteList();
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nSize) return;
  // Closes the gap: removing index 1 from A,B,C leaves A,C and an empty last slot.
  for (int i = nIndex; i < m_nSize - 1; i++) m_arrNames[i] = m_arrNames[i + 1];
  m_arrNames[m_nSize - 1].Empty();
  WriteList();
}

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int i = 0; i < m_nSize; i++) {
    CString entry;
    // Entries are numbered from 1, so with "File%d" slot 0 is read from File1. WriteList must
    // build its names the same way.
    entry.Format(m_strEntryFormat, i + 1);
    m_arrNames[i] = app->GetProfileString(m_strSectionName, entry);
  }
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int i = 0; i < m_nSize; i++) {
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    // A null value deletes the profile entry, so a shortened list leaves no old names behind to be
    // read next time.
    if (m_arrNames[i].IsEmpty()) app->WriteProfileString(m_strSectionName, entry, nullptr);
    else app->WriteProfileString(m_strSectionName, entry, m_arrNames[i]);
  }
}

// Runs for the first recent-file item and replaces it with one item per name, moving the index and
// ID in pCmdUI along as it inserts.
void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* menu = pCmdUI->m_pMenu;
  // The placeholder's text is saved before the item is first deleted; it is needed again if the
  // list becomes empty.
  if (m_strOriginal.IsEmpty() && menu) menu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
  if (m_nSize == 0 || m_arrNames[0].IsEmpty()) {
    if (!m_strOriginal.IsEmpty()) pCmdUI->SetText(m_strOriginal);
    pCmdUI->Enable(FALSE);
    return;
  }
  if (!menu) return;
  // Removes what an earlier update inserted. IDs not in the menu are simply not found.
  for (int i = 0; i < m_nSize; i++) menu->DeleteMenu(pCmdUI->m_nID + i, MF_BYCOMMAND);
  for (int i = 0; i < m_nSize && !m_arrNames[i].IsEmpty(); i++) {
    // "&1 path", with the path's own '&' doubled
    CString text;
    // Only the last digit is the shortcut: with m_nStart 0 the first item gets &1, the tenth &0
    // and the eleventh &1 again.
    text.Format("&%d ", (int)((i + 1 + m_nStart) % 10));
    for (int k = 0; k < m_arrNames[i].GetLength(); k++) {
      if (m_arrNames[i][k] == '&') text += '&';
      text += m_arrNames[i][k];
    }
    menu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID++, text);
  }
  // Three names inserted at index 5 leave m_nIndex at 8, and this makes it 7. The loop in
  // CFrameWnd::OnInitMenuPopup then adds one and goes on with the item after the list.
  pCmdUI->m_nIndex--;  // the last item added
  // Telling the loop the new count keeps it from taking the change for removed items and moving
  // its index back.
  pCmdUI->m_nIndexMax = (UINT)menu->GetMenuItemCount();
  // Marks the enabled state as decided for this update, although Enable was not called.
  pCmdUI->m_bEnableChanged = TRUE;
}

// ---- the application's side ----
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

void AFXAPI AfxTermDocuments(CWinApp* app) {
  delete app->m_pDocManager;
  // Cleared so that later calls to the forwarding methods find no manager and do nothing.
  app->m_pDocManager = nullptr;
  delete app->m_pRecentFileList;
  app->m_pRecentFileList = nullptr;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  if (!m_pDocManager) m_pDocManager = new CDocManager;
  m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

// Needs a non-null position from GetFirstDocTemplatePosition; that also guarantees the manager
// exists, so it is not tested here.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const { return m_pDocManager->GetNextDocTemplate(pos); }

CDocument* CWinApp::OpenDocumentFile(LPCSTR name) {
  return m_pDocManager ? m_pDocManager->OpenDocumentFile(name) : nullptr;
}

void CWinApp::AddToRecentFileList(LPCSTR path) {
  if (m_pRecentFileList) m_pRecentFileList->Add(path);
}

// With no manager there is nothing to save, and TRUE lets the main frame go on closing.
BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  if (m_pDocManager) m_pDocManager->CloseAllDocuments(bEndSession);
}

int CWinApp::GetOpenDocumentCount() { return m_pDocManager ? m_pDocManager->GetDocumentCount() : 0; }

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate) {
  // The prompt also works in a program that has registered no templates.
  if (!m_pDocManager) m_pDocManager = new CDocManager;
  return m_pDocManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  // 0 means no recent-file list. A second call keeps the existing list and its size.
  if (nMaxMRU == 0 || m_pRecentFileList) return;
  // The command range in the message map ends at ID_FILE_MRU_FILE16, so further entries could not
  // be chosen.
  if (nMaxMRU > 16) nMaxMRU = 16;
  m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", (int)nMaxMRU);
  m_pRecentFileList->ReadList();
}

void CWinApp::HideApplication() {
  // Hiding a window does not hide the popups it owns, so they are hidden separately, and first.
  if (m_pMainWnd && m_pMainWnd->m_hWnd) {
    ::ShowOwnedPopups(m_pMainWnd->m_hWnd, FALSE);
    m_pMainWnd->ShowWindow(SW_HIDE);
  }
}

// Calls have to be paired, because the frame counts them: after two calls with FALSE, one with
// TRUE leaves the frame disabled and the second enables it.
void CWinApp::EnableModeless(BOOL bEnable) {
  CFrameWnd* f = dynamic_cast<CFrameWnd*>(m_pMainWnd);
  if (!f) return;
  if (bEnable) f->EndModalState();
  else f->BeginModalState();
}

void CWinApp::OnFileNew() {
  if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {
  if (m_pDocManager) m_pDocManager->OnFileOpen();
}

void CWinApp::OnAppExit() {
  // Leaving goes through WM_CLOSE, so CFrameWnd::OnClose can ask about unsaved documents and still
  // refuse.
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

// FALSE means the command was not handled: there is no list, or the slot is out of range or empty.
// A file that fails to open still counts as handled.
BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (!m_pRecentFileList) return FALSE;
  int i = (int)(nID - ID_FILE_MRU_FILE1);
  if (i < 0 || i >= m_pRecentFileList->GetSize()) return FALSE;
  // A copy, because opening a document may reorder the list while the path is still in use.
  CString path = (*m_pRecentFileList)[i];
  if (path.IsEmpty()) return FALSE;
  // a file that no longer opens leaves the list
  if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(i);
  return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (!m_pRecentFileList) pCmdUI->Enable(FALSE);
  else m_pRecentFileList->UpdateMenu(pCmdUI);
}
