// Documents: views of a document, loading and storing through CArchive and
// Serialize, the save prompt, titles and closing.
#include "mfc/ui/doctempl.h"

#include <vector>

// Keeps a document's views, path, title and modified state, and loads and stores its contents.
// Opening and saving work alike: GetFile opens the file, a CArchive runs Serialize over it, and
// ReleaseFile closes or aborts it; failures end in ReportSaveLoadException. Save commands pass
// through DoFileSave and DoSave, which settle the file name before OnSaveDocument writes. Closing
// asks through SaveModified, then OnCloseDocument destroys the frames and may delete the document,
// so nothing may touch it afterwards.
#define AFX_OFN_HIDEREADONLY 0x00000004
#define AFX_OFN_PATHMUSTEXIST 0x00000800

// A prompt from the string table, or the framework's own text when the
// program has none; "%1" becomes `arg`.
CString AfxPromptText(UINT nID, LPCSTR arg);
// The prompt in a message box.
void AfxPromptMessage(UINT nID);

void AfxPromptMessage(UINT nID) { AfxMessageBox(AfxPromptText(nID, nullptr), MB_OK | MB_ICONEXCLAMATION, nID); }

// Text from the string table wins over the built-in one. For "Save changes to %1?" and "a.txt" the
// result is "Save changes to a.txt?". A null arg removes the "%1", and an id known to neither
// source gives an empty text.
CString AfxPromptText(UINT nID, LPCSTR arg) {
  CString t;
  if (!AfxLoadString(nID, t)) {
    switch (nID) {
      case AFX_IDP_ASK_TO_SAVE:
        t = "Save changes to %1?";
        break;
      case AFX_IDP_FAILED_TO_OPEN_DOC:
        t = "Failed to open document.";
        break;
      case AFX_IDP_FAILED_TO_SAVE_DOC:
        t = "Failed to save document.";
        break;
      case AFX_IDP_FAILED_TO_CREATE_DOC:
        t = "Failed to create empty document.";
        break;
      case AFX_IDP_INVALID_FILENAME:
        t = "Invalid filename.";
        break;
      case AFX_IDP_FILE_NOT_FOUND:
        t = "%1 was not found.";
        break;
      case AFX_IDP_FILE_BAD_PATH:
        t = "%1 contains an invalid path.";
        break;
      case AFX_IDP_FILE_ACCESS_DENIED:
        t = "%1 could not be accessed.";
        break;
      case AFX_IDP_ARCH_BADFORMAT:
      case AFX_IDP_ARCH_ENDOFFILE:
        t = "Unexpected file format.";
        break;
      case AFX_IDP_COMMAND_FAILURE:
        t = "Command failed.";
        break;
      case AFX_IDS_UNTITLED:
        t = "Untitled";
        break;
      default:
        break;
    }
  }
  CString out;
  for (const char* p = t; *p; ++p) {
    if (p[0] == '%' && p[1] == '1') {
      out += arg ? arg : "";
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Returns the name after the last slash: in "C:\a\b.txt" that slash is at 4, so Mid(5) gives
// "b.txt"; without a slash, -1 + 1 takes the whole text. Double-byte characters are skipped as
// pairs because their second byte can equal a backslash.
static CString fileTitle(const CString& path) {
  int slash = -1;
  for (int i = 0; i < path.GetLength(); i++) {
    unsigned char c = (unsigned char)path[i];
    if (c >= 0x81 && i + 1 < path.GetLength()) {  // a double-byte character
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') slash = i;
  }
  return path.Mid(slash + 1);
}

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument() {
  // the views outlive a deleted document only without it
  m_bAutoDelete = FALSE;
  // The back pointers are cleared directly, since RemoveView would call OnChangedViewList on a
  // document being destroyed.
  for (POSITION pos = m_viewList.GetHeadPosition(); pos;) ((CView*)m_viewList.GetNext(pos))->m_pDocument = nullptr;
  m_viewList.RemoveAll();
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle) {
  m_strTitle = lpszTitle ? lpszTitle : "";
  UpdateFrameCounts();
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU) {
  char full[MAX_PATH];
  if (::GetFullPathName(lpszPathName, MAX_PATH, full, nullptr) == 0)
    strncpy(full, lpszPathName, MAX_PATH - 1), full[MAX_PATH - 1] = 0;
  m_strPathName = full;
  m_bEmbedded = FALSE;
  SetTitle(fileTitle(m_strPathName));
  if (bAddToMRU)
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView) {
  m_viewList.AddTail(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

// A view that isn't in the list is ignored. Removing the last one can delete this document through
// OnChangedViewList, so callers must not count on it afterwards.
void CDocument::RemoveView(CView* pView) {
  POSITION pos = m_viewList.Find(pView);
  if (!pos) return;
  m_viewList.RemoveAt(pos);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  // a document without views closes itself
  if (m_viewList.IsEmpty() && m_bAutoDelete) {
    OnCloseDocument();
    return;
  }
  UpdateFrameCounts();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* v = GetNextView(pos);
    if (v != pSender) v->OnUpdate(pSender, lHint, pHint);
  }
}

// Each frame is collected once, so a split frame with two views counts as one: three visible views
// in two frames give the numbers 1 and 2. Views that aren't visible don't count. Titles are
// refreshed only after all numbers are set.
void CDocument::UpdateFrameCounts() {
  // number the frames that show this document: 1, 2, ... or 0 when alone
  std::vector<CFrameWnd*> frames;
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* v = GetNextView(pos);
    if (!v->m_hWnd || !v->IsWindowVisible()) continue;
    CFrameWnd* f = v->GetParentFrame();
    if (!f) continue;
    bool seen = false;
    for (CFrameWnd* g : frames) seen = seen || g == f;
    if (!seen) frames.push_back(f);
  }
  for (size_t i = 0; i < frames.size(); i++) frames[i]->m_nWindow = frames.size() == 1 ? 0 : (int)i + 1;
  for (CFrameWnd* f : frames) f->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The caller owns the returned file and gives it back through ReleaseFile, which deletes it.
CFile* CDocument::GetFile(LPCSTR name, UINT flags, CFileException* pError) {
  CFile* f = new CFile;
  if (!f->Open(name, flags, pError)) {
    delete f;
    return nullptr;
  }
  return f;
}

void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort) {
  if (bAbort) {
    pFile->Abort();
  } else {
    try {
      pFile->Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
  delete pFile;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName) {
  CFileException fe;
  CFile* f = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
  if (!f) {
    ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  // Cleared only once the file is open, so a file that can't be opened leaves the current contents
  // alone.
  DeleteContents();
  SetModifiedFlag();  // dirty while it loads
  // The archive object outlives the file, which ReleaseFile deletes, so Close or Abort must detach
  // it first; the flag keeps its destructor from flushing into the file.
  CArchive ar(f, CArchive::load | CArchive::bNoFlushOnDelete);
  ar.m_pDocument = this;
  ar.m_bForceFlat = FALSE;
  try {
    // An empty file opens as an empty document. Serialize is not called, as its first read would
    // hit the end of the file.
    if (f->GetLength() != 0) Serialize(ar);
    ar.Close();
    ReleaseFile(f, FALSE);
  } catch (CException* e) {
    ar.Abort();
    ReleaseFile(f, TRUE);
    DeleteContents();
    ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName) {
  CFileException fe;
  CFile* f = GetFile(lpszPathName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe);
  if (!f) {
    ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_INVALID_FILENAME);
    return FALSE;
  }
  CArchive ar(f, CArchive::store | CArchive::bNoFlushOnDelete);
  ar.m_pDocument = this;
  ar.m_bForceFlat = FALSE;
  try {
    Serialize(ar);
    // The archive writes out its buffered bytes here, while the file is still open and a write
    // error still reaches the handler.
    ar.Close();
    ReleaseFile(f, FALSE);
  } catch (CException* e) {
    ar.Abort();
    ReleaseFile(f, TRUE);
    ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Chooses the prompt by the cause of the failure; a cause without its own prompt keeps the
// caller's default.
void CDocument::ReportSaveLoadException(LPCSTR path, CException* e, BOOL, UINT nIDPDefault) {
  if (e && dynamic_cast<CUserException*>(e)) return;  // the user has been told already
  UINT id = nIDPDefault;
  CString name = path ? fileTitle(path) : CString();
  if (CFileException* fe = dynamic_cast<CFileException*>(e)) {
    switch (fe->m_cause) {
      case CFileException::fileNotFound:
        id = AFX_IDP_FILE_NOT_FOUND;
        break;
      case CFileException::badPath:
        id = AFX_IDP_FILE_BAD_PATH;
        break;
      case CFileException::accessDenied:
        id = AFX_IDP_FILE_ACCESS_DENIED;
        break;
      default:
        break;
    }
  } else if (CArchiveException* ae = dynamic_cast<CArchiveException*>(e)) {
    if (ae->m_cause == CArchiveException::badSchema || ae->m_cause == CArchiveException::badClass ||
        ae->m_cause == CArchiveException::genericException)
      id = AFX_IDP_ARCH_BADFORMAT;
    else if (ae->m_cause == CArchiveException::endOfFile) id = AFX_IDP_ARCH_ENDOFFILE;
  }
  AfxMessageBox(AfxPromptText(id, name), MB_ICONEXCLAMATION, id);
}

void CDocument::OnCloseDocument() {
  // the frames go first; the last one must not delete the document early
  BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  while (!m_viewList.IsEmpty()) {
    CView* v = (CView*)m_viewList.GetHead();
    CFrameWnd* f = v->GetParentFrame();
    if (f) {
      PreCloseFrame(f);
      f->DestroyWindow();
    } else {
      v->DestroyWindow();
    }
    // Taking the view off the list guarantees progress; otherwise the loop would meet the same
    // view forever.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == v) RemoveView(v);  // a view that outlived its window
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  // A document kept for reuse has the flag off and survives with its contents cleared.
  if (m_bAutoDelete) delete this;
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame) {
  // only the document's last frame asks to save
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* v = GetNextView(pos);
    // One view in another frame is enough to let this frame close without asking.
    if (v->GetParentFrame() != pFrame) return TRUE;
  }
  return SaveModified();
}

// TRUE means that the caller may go on closing. Yes returns the result of the save, so a failed or
// abandoned save keeps the document open, as Cancel does.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name;
  if (m_strPathName.IsEmpty()) {
    name = m_strTitle;
    if (name.IsEmpty()) name = AfxPromptText(AFX_IDS_UNTITLED, nullptr);
  } else {
    name = fileTitle(m_strPathName);
  }
  switch (AfxMessageBox(AfxPromptText(AFX_IDP_ASK_TO_SAVE, name), MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;  // the changes are dropped
  }
}

BOOL CDocument::DoFileSave() {
  DWORD attr = ::GetFileAttributes(m_strPathName);
  // a read-only or vanished file asks for a new name
  if (m_strPathName.IsEmpty() || attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_READONLY))
    return DoSave(nullptr);
  return DoSave(m_strPathName);
}

// A null or empty path asks for a name. With bReplace the document takes over the new name after
// saving; without it, a copy is written and path and title stay as they were.
BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  CString newName = lpszPathName ? lpszPathName : "";
  if (newName.IsEmpty()) {
    newName = m_strPathName;
    if (bReplace && newName.IsEmpty()) {
      // the title as a file name, up to the first character a name can't hold
      newName = m_strTitle;
      // The title "Report #2" has its first such character, the space, at 6, so Left(6) keeps
      // "Report"; with the extension ".txt" the proposed name is "Report.txt".
      int bad = newName.FindOneOf(" #%;/\\");
      if (bad != -1) newName = newName.Left(bad);
      CString ext;
      if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty())
        newName += ext;
    }
    CWinApp* app = AfxGetApp();
    if (!app || !app->DoPromptFileName(newName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                       AFX_OFN_HIDEREADONLY | AFX_OFN_PATHMUSTEXIST, FALSE, m_pDocTemplate))
      return FALSE;
  }
  if (!OnSaveDocument(newName)) {
    // A path passed in may be the document's own existing file, which must not be deleted. Remove
    // raises an exception when there is no file to delete, and that is ignored.
    if (!lpszPathName) {
      // a file made for a new name is not left half written
      try {
        CFile::Remove(newName);
      } catch (CException* e) {
        e->Delete();
      }
    }
    return FALSE;
  }
  if (bReplace) SetPathName(newName);
  return TRUE;
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

// The document's own handlers come before those of its template, which gets only what they left.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
