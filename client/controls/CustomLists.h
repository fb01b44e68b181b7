#pragma once
// The last links of the list chain, each adding one feature.
//
// CCustomListCtrl lays its two drawn scroll bars out inside the list and
// hosts an optional companion window (such as a page bar) at the right end
// of the horizontal bar while that bar shows and the companion fits in the
// bar's height; a taller companion stays under the list with its own
// height. After each layout with a companion it tells its parent with
// message 3110. CPosiListCtl can align
// the direction column of a position list (long side left, short side
// right). CMulLanListCtl reads captions and widths in the client's language,
// falling back to the Chinese ones, and in the list design mode renames a
// column on a header click instead of sorting and saves its columns when it
// closes. CColCtrlList shows, in columns of the image kind, one of three
// shared images chosen by the cell's text. Everything runs on the
// user-interface thread.
#include "client/controls/TreeList.h"

// Sent (both parameters 0) to a list's parent after a layout that found a
// companion window.
constexpr UINT kMsgListLayoutChanged = 3110;

class CCustomListCtrl : public CTreeListCtrl {
 public:
  void UpdateScrollLayout() override;
  void PlaceScrollBars() override;

  // The companion is not owned; its width is taken from the horizontal bar.
  void SetCompanionWnd(CWnd* companion) { m_companion = companion; }
  void SetCompanionWidth(int width) { m_companionWidth = width; }
  // The height the companion's controls need; 0 (the default) or anything
  // up to the bar width lets it share the horizontal bar's strip.
  void SetCompanionHeight(int height) { m_companionHeight = height; }
  CWnd* GetCompanionWnd() const { return m_companion; }
  bool IsCompanionInside() const { return m_companionInside; }
  bool IsHorzScrollHidden() const;
  // 0 while the companion lies inside the list, else the height of the
  // strip under the list: the bar width, or the companion's own height
  // where that is more.
  int GetExternalBarHeight() const;

 private:
  bool HasLayoutWindows() const;
  int CompanionStripHeight() const;
  // The horizontal bar shows and a companion that fits beside it is set.
  bool CompanionFitsInside() const;

  bool m_companionInside = false;
  CWnd* m_companion = nullptr;
  int m_companionWidth = 0;
  int m_companionHeight = 0;
};

class CPosiListCtl : public CCustomListCtrl {
 public:
  void SetAlignByDirection(bool align) { m_alignByDirection = align; }
  void AdjustCellFormat(UINT& format, const CString& text) override;

 private:
  bool m_alignByDirection = false;
};

class CMulLanListCtl : public CPosiListCtl {
 public:
  BOOL IsColumnSortable(int column) override;
  bool ReadColumnConfig(const CString& file, ColumnConfig& config) override;
  // The language found at the last configuration read: 0 Chinese,
  // 1 English.
  int GetLanguage() const { return m_language; }

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  int m_language = 0;
};

class CColCtrlList : public CMulLanListCtl {
 public:
  static constexpr int kTextCell = 0;
  static constexpr int kImageCell = 1;
  static constexpr int kImageCount = 3;

  struct ColumnInfoEx : ColumnInfo {
    int kind = kTextCell;
  };

  // The three images are the shared bitmaps 0, 1 and 2 of the client.
  CColCtrlList();

  ColumnInfo* NewColumnInfo() override;
  void DrawCellText(CDC* dc, CRect rect, int column, int row) override;
  // An image may be larger than its cell.
  bool CellTextStaysInside() const override { return false; }
  // Nothing for an unknown key.
  void SetColumnKind(const CString& key, int kind);
  // "0", "1", "2" name images 0 to 2; any other text image 0.
  static int TextToImageIndex(const CString& text);
  // 0 to 2 as "0" to "2"; any other number "".
  static CString ImageIndexToText(int index);
  HBITMAP GetImage(int index) const;

 protected:
  HBITMAP m_images[kImageCount] = {nullptr, nullptr, nullptr};
};
