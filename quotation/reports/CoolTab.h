#pragma once
// The market tab strip of the report windows: one row (or two) of
// owner-drawn text tabs between fixed category buttons on the left and
// fixed command buttons on the right, push buttons at the right end (the
// two scroll buttons, the settings button, ...), scrolling of its tabs, the
// market, block and ranking menus of its category buttons, and every
// choice reported to the parent with "BCGM_ONCHANGE_ACTIVE_TAB" and
// "BCGM_ONRBUP_ACTIVE_TAB" (lParam: a TabNotify). Main thread only.
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "quotation/controls/dialogs/QelButton.h"
#include "quotation/foundation/stocks/CodeInfo.h"

struct TabItemData;
class CQelCoolTab;

// What lParam of the strip's notifications points to (valid while the
// message is handled).
struct TabNotify {
  int32_t code;  // -1 chosen, -2 double click, -3 button, -5 button right click, -6 hover, -7 outside, -8 add
  CQelCoolTab* strip;
};

namespace cooltab {
// Notification codes.
constexpr int Chosen = -1, DoubleClicked = -2, ButtonClicked = -3, ButtonRightClicked = -5, Hovered = -6, Outside = -7,
              AddPressed = -8;
// Style bits.
constexpr DWORD LeftMoreZone = 0x1, RightMoreZone = 0x2, EqualTabs = 0x2000, TwoRows = 0x4000, ProgramColors = 0x8000,
                InsetButtons = 0x20000, RightScroll = 0x100000, LeftScroll = 0x200000, AddButton = 0x800000,
                OrderButton = 0x1000000, PageButton = 0x2000000, MobileButton = 0x4000000, SettingsButton = 0x20000000;
// The style the report windows add.
constexpr DWORD ReportStyle = 0x20308000;
// Push button ids.
constexpr UINT RightScrollId = 1201, LeftScrollId = 1202, AddId = 1203, PageId = 1204, OrderId = 1205, MobileId = 1206,
               SettingsId = 1208;
// Item flags: a click on the current tab is reported; the 沪深 menu
// without the A and B share categories.
constexpr DWORD ReportsCurrentClick = 0x2000, WithoutShares = 0x100000;
// InsertItem: a left button rather than a tab.
constexpr DWORD LeftButtonFlag = 0x10000000;
// The command that opens the tab-set dialog.
constexpr UINT TabSetCommand = 27881;
// The command that opens the block wizard, and the wizard the program
// installs: runs modally over `parent` with the block (and category)
// preset; true on OK with the maintained block in `block`.
constexpr UINT BlockWizardCommand = 27882;
using BlockWizard = std::function<bool(CWnd* parent, CString& block, CString& category)>;
void SetBlockWizard(BlockWizard wizard);
}  // namespace cooltab

// A push button of the strip: its id and, for the mobile and settings
// buttons, the value of its id in the profile section "TAB添加按钮"
// ("first;second;number", at least three parts; the number -1 otherwise).
// The strip keeps the values; nothing acts on them.
class CExtButtonTab : public CQelButton {
 public:
  explicit CExtButtonTab(UINT id);
  UINT Id() const { return m_id; }
  int Number() const { return m_number; }
  const CString& First() const { return m_first; }
  const CString& Second() const { return m_second; }
  // Whether this is the page button (1204).
  virtual bool IsPageButton() const;

 private:
  UINT m_id;
  int m_number = -1;
  CString m_first, m_second;
};

class CQelCoolTab : public CWnd {
  DECLARE_DYNAMIC(CQelCoolTab)

 public:
  struct QelTCItem {
    DWORD flags = 0;
    CRect rect{0, 0, 0, 0};
    CString text;
    int id = -1;
    void* data = nullptr;
    int glyph = -1;
    int value = 0;
    // The button's own menu (market, block, ranking, child records) at the
    // cursor, then the parent gets `code` with the item.
    void OnClick(CQelCoolTab* strip, int code);
  };
  using TabItemData = ::TabItemData;

  explicit CQelCoolTab(DWORD style = 0);
  ~CQelCoolTab() override;

  static CQelCoolTab* CreateCoolTab(CWnd* parent, DWORD style);
  BOOL Create(CWnd* parent, DWORD windowStyle, UINT id);

  void AddFixedButtons(DWORD flags, CQelCoolTab* linked = nullptr);
  int InsertItem(DWORD flags, int index, const CString& text, int id, void* data, int value = 0);
  int DeleteTab(int index);
  void DeleteAllItems();
  void DeleteLeftButtons();

  int GetItemCount() const { return static_cast<int>(m_tabs.size()); }
  QelTCItem* GetTab(int index) const;
  int GetCurSel() const { return m_nCurSel; }
  int GetFirstVisible() const { return m_nFirstVisible; }
  const std::vector<std::unique_ptr<QelTCItem>>& LeftButtons() const { return m_leftButtons; }
  const std::vector<std::unique_ptr<QelTCItem>>& RightButtons() const { return m_rightButtons; }
  BOOL GetItem(int index, TCITEM* item) const;
  BOOL SetItem(int index, const TCITEM* item);
  // -1 when `index` already is current (unless forced); no notification.
  int SetCurSel(int index, bool force = false);
  int EnsureVisible(int index);
  int FindItemByText(const CString& text) const;
  int FindItemByData(const void* data) const;

  DWORD GetStyle() const { return m_dwStyle; }
  void ModifyStyle(DWORD remove, DWORD add) { m_dwStyle = (m_dwStyle & ~remove) | add; }
  void SetCode(const CodeInfo& code) { m_code = code; }
  int GetRows() const { return m_nRows; }
  CSize GetWantedSize();
  CRect GetWantedRect();
  void RefreshFont();
  void SetLimit(int limit) { m_nLimit = static_cast<short>(limit); }
  // The 1-based choice of a pop-up of tabs from..to-1, or 0.
  int ShowTabMenu(int from, int to);
  void Serialize(CArchive& archive) override;

  // The push button of an id; null when not made.
  CButton* GetPushButton(UINT id) const;
  // What a push button does (the scroll and settings buttons on a press).
  void OnButton(UINT id);
  // Which item a point hits: a tab index, else -1; `button` gets a hit
  // left or right button.
  int HitTabs(CPoint point) const;
  QelTCItem* HitButtons(CPoint point) const;

  // Shows a pop-up at a screen point and answers the chosen command (0:
  // none). Tests replace it.
  virtual UINT TrackMenu(CMenu* popup, CPoint screen);
  // Runs the tab-set dialog over the report tabs; true on OK. Tests
  // replace it.
  virtual bool RunTabSet(const CString& section, int codeType);

 protected:
  void Notify(UINT message, WPARAM wParam, int code);
  int TextWidth(CDC* dc, const CString& text) const;
  int LeftButtonsRight(CDC* dc) const;
  int GetRightButtonsWidth(CDC* dc) const;
  void LayoutPushButtons();
  void DrawItem(CDC* dc, QelTCItem* item, bool current);
  void LeftDown(CPoint point, bool fromRightButton);
  CFont* StripFont() const;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

  std::vector<std::unique_ptr<QelTCItem>> m_leftButtons;
  std::vector<std::unique_ptr<QelTCItem>> m_tabs;
  std::vector<std::unique_ptr<QelTCItem>> m_rightButtons;
  std::map<WORD, CQelCoolTab*> m_linkedStrips;
  short m_nCurSel = -1;
  short m_nHover = -1;
  short m_nFirstVisible = 0;
  short m_nLimit = -1;
  DWORD m_dwStyle = 0;
  CodeInfo m_code{};
  short m_nRows = 1;
  short m_nGap = 6;
  short m_nRightWidth = 0;
  std::map<UINT, std::unique_ptr<CButton>> m_buttons;
  std::vector<CButton*> m_visibleButtons;
  CWnd* m_pEmbedded = nullptr;
  BOOL m_bShowLinked = FALSE;
  CQelCoolTab* m_pLinked = nullptr;
};
