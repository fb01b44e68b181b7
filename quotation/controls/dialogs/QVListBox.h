#pragma once
// The owner-drawn list of the settings pages: one row per chart setting (a
// colour with its pen, a font, an option flag or page, a heading) with a
// small editing cell and the setting's name. A click on the cell opens the
// matching editor and a change goes straight into the settings; the same
// class also serves as a free-floating pop-up choice list.
#include <afxcmn.h>
#include <afxwin.h>
#include <stdint.h>

class CFOPopupColorPaletteWnd;

// What the list needs of the chart settings and the program's frames; the
// program installs its own at start. The stand-in knows no settings.
class SettingsListHost {
 public:
  virtual ~SettingsListHost() = default;
  virtual bool FindColor(int id, COLORREF& colour, int& penStyle, int& penWidth) { return false; }
  virtual void SetColor(int id, COLORREF colour) {}
  virtual bool FindFont(int id, CString& name, LOGFONT& font) { return false; }
  virtual void SetFont(int id, const LOGFONT& font) {}
  virtual bool FindOption(int id, uint64_t& bit, CString& text) { return false; }
  // The settings' 64-bit option flags.
  virtual uint64_t& OptionFlags();
  virtual COLORREF PanelBackground() { return ::GetSysColor(COLOR_BTNFACE); }
  virtual COLORREF HeadingText() { return RGB(0, 0, 128); }
  // The active view runs a command (30030 from the heading rows).
  virtual void RunViewCommand(UINT command) {}
  // The active page frame applies the settings to its panes again.
  virtual void ReapplySettings() {}
  // The system parameter page, modal: true when confirmed.
  virtual bool RunParameterPage(CWnd* parent) { return false; }
  // The setting's pen style dialog, modal: true when confirmed.
  virtual bool RunPenStyleDialog(int id, CWnd* parent) { return false; }
  // The page of the active page frame, activated, for keys the headings pass on.
  virtual CWnd* ActivatePage() { return nullptr; }
  // The active view, for the pop-up list's choice.
  virtual CWnd* ActiveView() { return nullptr; }
};
SettingsListHost& GetSettingsListHost();
void SetSettingsListHost(SettingsListHost* host);

// Messages the list answers (colour palette, 1244 to 1248, and the owners').
constexpr UINT WM_LIST_CELLCLICK = 2025;
constexpr UINT WM_LIST_SETCOLOR2 = 2028, WM_LIST_SETCOLOR3 = 2029;
constexpr UINT WM_LIST_REMOVEALL = 2030;
constexpr UINT CommandActiveIndicator = 30030;
constexpr int PanelListId = 10214;

class CQVListBox : public CListBox {
  DECLARE_DYNAMIC(CQVListBox)
 public:
  enum Kind : BYTE { Colour = 1, Font = 2, Option = 8, Heading = 16, JumpHeading = 32, Inert = 64 };
  struct ListData {
    BYTE kind = Colour;
    BYTE subKind = 0;  // options: 1 flag, 2 option page
    int itemId = 0;
    int value = 0;
    CString text;
  };

  CQVListBox();
  ~CQVListBox() override;

  CArray<ListData*, ListData*> m_items;
  CImageList m_images;
  BOOL* m_pAlive = nullptr;
  CFOPopupColorPaletteWnd* m_pPalette = nullptr;

  int InsertItem(int index, const ListData& item);
  void RemoveItem(int index);
  void RemoveAllItems();
  BOOL CreatePopupList(BOOL* alive, DWORD style, const RECT& rect, CWnd* owner);
  ListData* Record(int index) const;
  // The editing cell's width for a row of that kind, for drawing or for clicks.
  int CellWidth(const ListData& item, bool forClicks);

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  int CompareItem(LPCOMPAREITEMSTRUCT item) override;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  virtual void OnCellClick();
  virtual void OnDoubleClick();
  virtual bool OnKeyDown(UINT key);
  virtual LRESULT OnPaletteMessage(UINT message, WPARAM wParam);

 private:
  void Changed();
  void RedrawRow(int index);
  int m_nAWidth = 0;
};
