#pragma once
// In-process drag and drop and clipboard data: COleDataSource offers data
// (global memory blocks by clipboard format, cached or rendered on demand)
// to a drag or to the clipboard, COleDataObject reads what a drag or the
// clipboard offers, COleDropTarget receives drags over a registered window.
//
// There is no COM: a drag runs entirely inside the process, as a modal loop
// of the calling thread that follows the mouse (the window under the cursor,
// or its nearest registered ancestor, is the target), ends with a drop when
// the button comes up and is cancelled by Esc. The clipboard is the layer's
// clipboard, so data put there is readable through GetClipboardData too.
// The registered targets and the clipboard's source are the process's: a
// drag that a library loaded by the program starts finds the program's
// targets and those of other libraries, and each target is called with the
// window object of the copy of this layer that registered it. The drag and
// scroll thresholds (nDragMinDist and the like) are the process's too: one
// copy's setting holds for every drag.
#include <map>
#include <vector>

#include "mfc/ui/wnd.h"
#include "afxadv.h"

typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

#ifndef MK_ALT
#define MK_ALT 0x20
#endif

typedef LONG SCODE;
#define DRAGDROP_S_DROP ((SCODE)0x00040100L)
#define DRAGDROP_S_CANCEL ((SCODE)0x00040101L)
#define DRAGDROP_S_USEDEFAULTCURSORS ((SCODE)0x00040102L)
#define DD_DEFSCROLLINSET 11
#define DD_DEFSCROLLDELAY 50
#define DD_DEFSCROLLINTERVAL 50
#define DD_DEFDRAGDELAY 200
#define DD_DEFDRAGMINDIST 2

typedef WORD CLIPFORMAT;
#define TYMED_NULL 0
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define DVASPECT_CONTENT 1

struct FORMATETC {
  CLIPFORMAT cfFormat;
  void* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
};
typedef FORMATETC* LPFORMATETC;

struct STGMEDIUM {
  DWORD tymed;
  HGLOBAL hGlobal;
  void* pUnkForRelease;
};
typedef STGMEDIUM* LPSTGMEDIUM;
// Frees the memory a medium carries.
void ReleaseStgMedium(LPSTGMEDIUM pMedium);

HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();
// Starts OLE for the calling thread; TRUE on success.
BOOL AFXAPI AfxOleInit();

class COleDataSource;

// The data of a drag, or of the clipboard.
class COleDataObject {
 public:
  COleDataObject();
  ~COleDataObject();
  // Reads what the clipboard holds at the time of each call.
  BOOL AttachClipboard();
  // Reads the data a source offers (what a drag hands to its targets).
  void Attach(COleDataSource* pSource);
  void Release();
  COleDataSource* Detach();

  void BeginEnumFormats();
  BOOL GetNextFormat(LPFORMATETC lpFormatEtc);
  BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
  // A copy of the data in new global memory, which the caller frees; NULL
  // when the format is not offered.
  HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
  BOOL GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
  // The data as a new file (a CSharedFile) the caller deletes; NULL when absent.
  CFile* GetFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);

 private:
  std::vector<CLIPFORMAT> formats() const;
  COleDataSource* m_pSource = nullptr;
  BOOL m_bClipboard = FALSE;
  std::vector<CLIPFORMAT> m_enum;
  size_t m_nEnum = 0;
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;
};

// One of the process's drag and scroll settings: reads and writes go to
// the process's one record of them, made at its first use, so that code
// run at start-up in any file (before or after this layer's own) reads the
// setting as it is. Holds no state of its own and needs no start-up.
template <typename T>
class AfxDragSetting {
 public:
  constexpr explicit AfxDragSetting(int field) : m_field(field) {}
  operator T() const { return Value(); }
  const AfxDragSetting& operator=(T value) const {
    Value() = value;
    return *this;
  }
  AfxDragSetting(const AfxDragSetting&) = delete;

 private:
  T& Value() const;
  int m_field;
};
template <>
UINT& AfxDragSetting<UINT>::Value() const;
template <>
int& AfxDragSetting<int>::Value() const;

// The source side of a drag: decides when the drag starts, goes on, drops
// or is cancelled, and shows the feedback.
class COleDropSource : public CCmdTarget {
  DECLARE_DYNAMIC(COleDropSource)
 public:
  COleDropSource();
  // Waits (capturing the mouse) until the mouse leaves the start rectangle
  // or the drag delay passes; FALSE when the button came up first.
  virtual BOOL OnBeginDrag(CWnd* pWnd);
  // DRAGDROP_S_CANCEL on Esc, DRAGDROP_S_DROP once no mouse button is
  // down, otherwise S_OK.
  virtual SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
  // Sets the cursor for the effect the target offers.
  virtual SCODE GiveFeedback(DROPEFFECT dropEffect);

  CRect m_rectStartDrag;
  BOOL m_bDragStarted = FALSE;
  DWORD m_dwButtonCancel = 0;
  DWORD m_dwButtonDrop = 0;
  static constexpr AfxDragSetting<UINT> nDragMinDist{0};
  static constexpr AfxDragSetting<UINT> nDragDelay{1};
};

class COleDataSource : public CCmdTarget {
  DECLARE_DYNAMIC(COleDataSource)
 public:
  COleDataSource();
  ~COleDataSource() override;

  // Offers hGlobal (which the source owns from now on) as cfFormat.
  void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
  // The same for the memory of a medium (TYMED_HGLOBAL).
  void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
  // Offers cfFormat, made by OnRenderGlobalData / OnRenderData /
  // OnRenderFileData when someone asks for it.
  void DelayRenderData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
  void DelayRenderFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
  void Empty();

  // Runs the drag; the effect the target carried out (DROPEFFECT_NONE when
  // cancelled or refused).
  DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT lpRectStartDrag = nullptr, COleDropSource* pDropSource = nullptr);
  // Puts every offered format on the clipboard (delayed ones are rendered
  // now). The clipboard owns the source from now on: it is deleted when
  // another source takes the clipboard or on FlushClipboard.
  void SetClipboard();
  static void PASCAL FlushClipboard();
  static COleDataSource* PASCAL GetClipboardOwner();

  virtual BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL* phGlobal) { return FALSE; }
  virtual BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile) { return FALSE; }
  virtual BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium);
  virtual void OnSetData(LPFORMATETC, LPSTGMEDIUM, BOOL) {}

  // The formats offered, in the order they were added.
  std::vector<CLIPFORMAT> GetFormats() const;
  // A copy of the data of cfFormat, rendering it when delayed; NULL when absent.
  HGLOBAL CopyGlobalData(CLIPFORMAT cfFormat);

 private:
  struct Entry {
    CLIPFORMAT cf;
    HGLOBAL h;  // NULL while the rendering is delayed
    bool file;
  };
  std::vector<Entry> m_entries;
  Entry* find(CLIPFORMAT cf);
};

// Receives drags over the window it is registered for.
class COleDropTarget : public CCmdTarget {
  DECLARE_DYNAMIC(COleDropTarget)
 public:
  COleDropTarget();
  ~COleDropTarget() override;
  BOOL Register(CWnd* pWnd);
  virtual void Revoke();

  // The key and button state (MK_*) and the point in client coordinates
  // of pWnd; the effect wanted (DROPEFFECT_NONE refuses).
  virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  // TRUE when the drop was carried out.
  virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
  // Called first; (DROPEFFECT)-1 (the default) has OnDrop called instead.
  virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                              CPoint point);
  virtual void OnDragLeave(CWnd* pWnd);
  // Asked before OnDragEnter and OnDragOver, and again while the mouse
  // rests: DROPEFFECT_SCROLL (with the effect) when the window scrolled
  // instead. The default scrolls nothing.
  virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);

  HWND m_hWnd = nullptr;
  static constexpr AfxDragSetting<int> nScrollInset{2};
  static constexpr AfxDragSetting<UINT> nScrollDelay{3};
  static constexpr AfxDragSetting<UINT> nScrollInterval{4};

  // The target registered for hWnd or its nearest ancestor, or NULL.
  static COleDropTarget* PASCAL FindTarget(HWND hWnd, HWND* phTargetWnd);
};
