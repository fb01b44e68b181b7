// The wrappers of image lists, header controls and list controls.
#include "mfc/ui/cmn_list.h"
#include "ctl_wrap.h"

#include <memory>
#include <mutex>
#include <unordered_map>

// Ties CImageList objects to system image list handles and wraps the header and list view
// controls. An object that owns a handle is entered in a process-wide map by Attach and removed by
// Detach, with a mutex guarding the map. FromHandle looks there first and otherwise hands out a
// non-owning wrapper from a per-thread map, which lives until DeleteTempMap or the end of the
// thread. The control methods mostly pack their arguments into the structure a message expects and
// forward it.
IMPLEMENT_DYNCREATE(CImageList, CObject)

// ---- image lists ----
namespace {
std::mutex g_ilMutex;
// Being local to the function, the map is built on first use, so it exists even if another file's
// static initialiser attaches a list early. Callers hold g_ilMutex while they use it.
std::unordered_map<HIMAGELIST, CImageList*>& permanentLists() {
  static std::unordered_map<HIMAGELIST, CImageList*> m;
  return m;
}
// Temporary wrappers: they hold a handle they don't own.
struct ListTemps {
  std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>> map;
  ~ListTemps() { clear(); }
  void clear() {
    // ~CImageList destroys whatever handle it still holds. Clearing the handle first lets the
    // wrapper go without destroying a list that belongs to someone else.
    for (auto& kv : map) kv.second->m_hImageList = nullptr;
    map.clear();
  }
};
// One map per thread, so no lock is needed, and a temporary wrapper should stay on the thread that
// obtained it.
thread_local ListTemps t_lists;
}  // namespace

HIMAGELIST AFXAPI _AfxImageListHandle(const CImageList* p) { return p ? p->m_hImageList : nullptr; }

CImageList::~CImageList() { DeleteImageList(); }

CImageList* PASCAL CImageList::FromHandlePermanent(HIMAGELIST h) {
  std::lock_guard<std::mutex> g(g_ilMutex);
  auto it = permanentLists().find(h);
  return it == permanentLists().end() ? nullptr : it->second;
}

// Repeated calls on one thread return the same temporary wrapper until the map is cleared. An
// owning object, if there is one, always wins over a temporary.
CImageList* PASCAL CImageList::FromHandle(HIMAGELIST h) {
  if (!h) return nullptr;
  if (CImageList* p = FromHandlePermanent(h)) return p;
  auto& slot = t_lists.map[h];
  if (!slot) {
    slot.reset(new CImageList);
    slot->m_hImageList = h;
  }
  return slot.get();
}

void PASCAL CImageList::DeleteTempMap() { t_lists.clear(); }

BOOL CImageList::Attach(HIMAGELIST h) {
  // Refusing null is what turns a failed ImageList_* call in the Create overloads into FALSE.
  if (!h || m_hImageList) return FALSE;
  std::lock_guard<std::mutex> g(g_ilMutex);
  permanentLists()[h] = this;
  m_hImageList = h;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  if (h) {
    std::lock_guard<std::mutex> g(g_ilMutex);
    auto it = permanentLists().find(h);
    // The entry is erased only if it names this object. A temporary wrapper, or an object whose
    // entry was replaced by a later Attach of the same handle, must not remove another object's
    // registration.
    if (it != permanentLists().end() && it->second == this) permanentLists().erase(it);
  }
  m_hImageList = nullptr;
  return h;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // Detach runs before the destroy call, so the map no longer names the handle when the system is
  // free to reuse it.
  return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  return Attach(ImageList_LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask));
}
BOOL CImageList::Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
  return Attach(ImageList_LoadBitmap(AfxGetResourceHandle(), lpszBitmapID, cx, nGrow, crMask));
}
BOOL CImageList::Create(CImageList& list1, int nImage1, CImageList& list2, int nImage2, int dx, int dy) {
  return Attach(ImageList_Merge(list1.m_hImageList, nImage1, list2.m_hImageList, nImage2, dx, dy));
}
BOOL CImageList::Create(CImageList* pImageList) { return Attach(ImageList_Duplicate(_AfxImageListHandle(pImageList))); }

// ---- header and list controls ----
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, WC_HEADER, 0, dwStyle, rect, pParentWnd, nID);
}
BOOL CHeaderCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, WC_HEADER, dwExStyle, dwStyle, rect, pParentWnd, nID);
}
BOOL CHeaderCtrl::GetOrderArray(LPINT piArray, int iCount) {
  // A negative count means all items, and piArray must then have room for GetItemCount() integers.
  if (iCount < 0) iCount = GetItemCount();
  return (BOOL)SendMessage(HDM_GETORDERARRAY, iCount, (LPARAM)piArray);
}
BOOL CHeaderCtrl::OnChildNotify(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  return ctlwrap::reflectDrawItem(this, m, l, r) || CWnd::OnChildNotify(m, w, l, r);
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, WC_LISTVIEW, 0, dwStyle, rect, pParentWnd, nID);
}
BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, WC_LISTVIEW, dwExStyle, dwStyle, rect, pParentWnd, nID);
}
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam) {
  return SetItem(nItem, nSubItem, nMask, lpszItem, nImage, nState, nStateMask, lParam, 0);
}
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam, int nIndent) {
  // Only the fields named by nMask are read by the control, so arguments outside the mask may hold
  // anything.
  LVITEM it{};
  it.mask = nMask;
  it.iItem = nItem;
  it.iSubItem = nSubItem;
  it.stateMask = nStateMask;
  it.state = nState;
  it.pszText = (LPSTR)lpszItem;
  it.iImage = nImage;
  it.lParam = lParam;
  it.iIndent = nIndent;
  return SetItem(&it);
}
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  LVITEM it{};
  it.mask = nMask;
  it.iItem = nItem;
  it.state = nState;
  it.stateMask = nStateMask;
  it.pszText = (LPSTR)lpszItem;
  it.iImage = nImage;
  it.lParam = lParam;
  return InsertItem(&it);
}
CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // grows the buffer until the text fits
  CString s;
  for (int n = 256;; n *= 2) {
    LVITEM it{};
    it.iSubItem = nSubItem;
    it.cchTextMax = n;
    it.pszText = s.GetBuffer(n);
    int got = (int)SendMessage(LVM_GETITEMTEXT, nItem, (LPARAM)&it);
    s.ReleaseBuffer();
    // A reply that fills the buffer may have been cut, so the size doubles and the text is fetched
    // again. With n = 256, 254 characters are accepted, but 255 lead to another try at 512. Growth
    // stops at 1 << 20, where the text is returned even if it was cut.
    if (got < n - 1 || n >= (1 << 20)) break;
  }
  return s;
}
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEM it{};
  it.mask = LVIF_PARAM;
  it.iItem = nItem;
  // The result is not checked; lParam starts at zero, so an item that cannot be read gives 0, the
  // same as an item whose stored data is 0.
  GetItem(&it);
  return (DWORD_PTR)it.lParam;
}
BOOL CListCtrl::GetColumnOrderArray(LPINT piArray, int iCount) const {
  if (iCount < 0) {
    CHeaderCtrl* h = GetHeaderCtrl();
    // Without a header, as outside report view, there are no columns to ask for and the count
    // becomes 0.
    iCount = h ? h->GetItemCount() : 0;
  }
  return (BOOL)SendMessage(LVM_GETCOLUMNORDERARRAY, iCount, (LPARAM)piArray);
}
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO hi{};
  hi.pt = pt;
  int r = HitTest(&hi);
  if (pFlags) *pFlags = hi.flags;
  return r;
}
int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMN c{};
  c.mask = LVCF_TEXT | LVCF_FMT;
  c.pszText = (LPSTR)lpszColumnHeading;
  c.fmt = nFormat;
  // -1 means "not given" for width and subitem. Their mask bits are then left off, so the control
  // applies its defaults instead of reading the zero fields.
  if (nWidth != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = nWidth;
  }
  if (nSubItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &c);
}
BOOL CListCtrl::OnChildNotify(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  return ctlwrap::reflectDrawItem(this, m, l, r) || CWnd::OnChildNotify(m, w, l, r);
}
