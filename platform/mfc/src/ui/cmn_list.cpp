// The wrappers of image lists, header controls and list controls.
#include "mfc/ui/cmn_list.h"

#include <memory>
#include <mutex>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CImageList, CObject)

// ---- image lists ----
namespace {
std::mutex g_ilMutex;
std::unordered_map<HIMAGELIST, CImageList*>& permanentLists() {
  static std::unordered_map<HIMAGELIST, CImageList*> m;
  return m;
}
// Temporary wrappers: they hold a handle they don't own.
struct ListTemps {
  std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>> map;
  ~ListTemps() { clear(); }
  void clear() {
    for (auto& kv : map) kv.second->m_hImageList = nullptr;
    map.clear();
  }
};
thread_local ListTemps t_lists;
}  // namespace

HIMAGELIST AFXAPI _AfxImageListHandle(const CImageList* p) { return p ? p->m_hImageList : nullptr; }

CImageList::~CImageList() { DeleteImageList(); }

CImageList* PASCAL CImageList::FromHandlePermanent(HIMAGELIST h) {
  std::lock_guard<std::mutex> g(g_ilMutex);
  auto it = permanentLists().find(h);
  return it == permanentLists().end() ? nullptr : it->second;
}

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
    if (it != permanentLists().end() && it->second == this) permanentLists().erase(it);
  }
  m_hImageList = nullptr;
  return h;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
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
BOOL CImageList::Create(CImageList* pImageList) {
  return Attach(ImageList_Duplicate(pImageList->GetSafeHandle()));
}
