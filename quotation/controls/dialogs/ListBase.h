#pragma once
// The report list of the market program's dialogs: owner-drawn rows with an
// ellipsis per column and a grey frame for the selected row, a kind code
// that decides how keys, double clicks, drags and selection changes reach
// the parent, check-list keys for kinds 18 and 19, a drag-out gesture that
// reports the drop point (kind 8), and owned item data records.
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>

constexpr UINT QelListNotify = WM_USER + 10;
constexpr UINT QelListImages = 28604;
constexpr UINT QelDragInsideCursor = 28547;
constexpr UINT QelDragOutsideCursor = 28548;

// The text of a cell shortened to `available` pixels: the longest prefix of
// n characters that fits, less four (or only the first character when n is
// 1 to 3), followed by "..."; the whole text when it fits or nothing does.
CString ShortenToFit(const CString& text, int available, const std::function<int(const CString&)>& width);

class CQelListCtrlBase : public CListCtrl {
  DECLARE_DYNAMIC(CQelListCtrlBase)
 public:
  struct ItemData {
    CString text;
    DWORD_PTR param = 0;
  };

  CQelListCtrlBase() = default;
  ~CQelListCtrlBase() override;

  void SetListStyle(BYTE kind) { m_nListKind = kind; }
  BYTE ListStyle() const { return m_nListKind; }
  void AddItemData(ItemData* data) { m_itemData.Add(data); }
  INT_PTR ItemDataCount() const { return m_itemData.GetSize(); }
  void DeleteAllItemData();
  INT_PTR CollectCheckedItems(CPtrArray& out);
  void Activate();
  void SetDragEnabled(BOOL on) { m_bDragEnabled = on; }
  void SetNotifySelect(BOOL on) { m_bNotifySelect = on; }

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  virtual int TrackDrag(UINT flags, CPoint point);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  bool ToggleRow(int row, int forceImage);
  void SendCheckToggle(LVITEM& item);

  CPtrArray m_itemData;
  BYTE m_nListKind = 0;
  CImageList m_imageList;
  COLORREF m_crItemBk = 0;
  BOOL m_bDragEnabled = 1;
  BOOL m_bNotifySelect = 0;
  BOOL m_bSuppressSelect = 0;
};
