#pragma once
// CQVBase, the root of every object on a chart page (panes, figures, tables,
// line studies, splitters, tips, drag managers): its id and object type, its
// view, parent pane, rectangles, style word and state byte, its borrowed
// children and help id, and the table of hooks through which views, panes
// and the data link talk to it. The base answers every hook neutrally.
//
// Requests carry the object's key, a 32-bit id of the platform's id table
// that is released when the object goes, so an answer to a destroyed object
// never reaches another object that took its address (IsOwnerOf).
//
// CQVSuperAsk and CQVHelpID are its data-request and help-id parts.
#include <afxwin.h>
#include <stdint.h>

#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

class CQVView;
class CCutBase;
class CQVPlot;

// Style bits the chart framework tests.
namespace ObjectStyle {
constexpr uint32_t Selected = 0x4;
constexpr uint32_t NoHitTest = 0x8;
constexpr uint32_t StaleFigure = 0x100000;
constexpr uint32_t HiddenByPane = 0x2000000;
constexpr uint32_t NoRedraw = 0x4000000;
}  // namespace ObjectStyle

// State bits.
namespace ObjectState {
constexpr int Active = 1;
constexpr int StarField = 2;
constexpr int DragManager = 4;
constexpr int TakesButtonDown = 8;
constexpr int TakesCursor = 16;
}  // namespace ObjectState

// Object types.
namespace ObjectType {
constexpr uint8_t Horizontal = 0;
constexpr uint8_t Vertical = 1;
constexpr uint8_t Free = 2;
}  // namespace ObjectType

// The size of the base's archive form.
constexpr int ChartObjectArchiveSize = 49;

// The data-request part: answers and notifications reach an object here.
class CQVSuperAsk {
 public:
  virtual ~CQVSuperAsk() = default;
  // The object's view, else the active view of the current frame.
  virtual CQVView* GetView();
  virtual int AskEntry1(int, int a, int b, int) { return AskEntry(a, b); }
  virtual int AskEntry2(int, int a, int b, int) { return AskEntry(a, b); }
  virtual int AskEntry(int, int) { return -1; }
  virtual void OnAnswerData(const void* answer, CQVView* view) {}
  virtual void OnNotifyData(const void* notification, CQVView* view) {}

 protected:
  CQVView* ownView_ = nullptr;
};

class CQVHelpID {
 public:
  virtual ~CQVHelpID() = default;
  virtual void SetHelpID(const char* text) {
    if (text) helpId_ = text;
  }
  virtual CString GetHelpID() const { return helpId_; }

 protected:
  CString helpId_;
};

class CQVBase : public CObject, public CQVSuperAsk, public CQVHelpID {
  DECLARE_DYNCREATE(CQVBase)
 public:
  CQVBase();
  explicit CQVBase(const RECT& rect);
  ~CQVBase() override;
  CQVBase(const CQVBase&) = delete;
  CQVBase& operator=(const CQVBase&) = delete;

  void Serialize(CArchive& archive) override;
  virtual int TestState(int16_t mask) const { return static_cast<int8_t>(state_) & mask; }
  virtual void SetState(int16_t mask) { state_ |= static_cast<uint8_t>(mask); }
  virtual void SetView(CQVView* view) { ownView_ = view; }
  virtual void SetParentCut(CCutBase* pane) { parent_ = pane; }
  virtual int OnText(CString text) { return 0; }
  virtual void ReleaseStock() {}
  virtual void Relayout(RECT rect);
  virtual RECT& GetRect(RECT& out);
  virtual int SetRect(const RECT& rect, CQVView* view) { return 0; }
  virtual int OnMouseWheel(UINT flags, short delta, int x, int y) { return 0; }
  virtual void Show(uint8_t show, CQVView* view);
  virtual int IsVisible() const { return (style_ & ObjectStyle::HiddenByPane) ? 0 : visible_; }
  virtual RECT& GetObjectRect(RECT& out) const;
  virtual RECT& GetDrawRect(RECT& out) const;
  virtual RECT& GetRedrawRect(RECT& out) const;
  virtual uint32_t GetStyle() const { return style_; }
  virtual void ClearLinks() {}
  virtual int AddLeftLink(uint32_t) { return 0; }
  virtual int AddRightLink(uint32_t) { return 0; }
  virtual int AddTopLink(uint32_t) { return 0; }
  virtual int AddBottomLink(uint32_t) { return 0; }
  virtual int Hook25() { return 0; }
  virtual void SetUserData(int32_t first, int32_t second) {
    user1_ = first;
    user2_ = second;
  }
  virtual int GetDragLimitRect(RECT& out, int x, int y);
  virtual void OnDragged() {}
  virtual void UpdateCursor(CQVView* view, int value, int flag) {}
  virtual void OnChildMoved(CQVBase* child) {}
  virtual void OnCursorSet() {}
  virtual int IsActive() const { return IsVisible() && (state_ & ObjectState::Active); }
  virtual void RedrawRect(int left, int top, int right, int bottom);
  virtual void Redraw(CQVView* view);
  virtual int Export(const char* fileName, int kind, CWnd* window);
  virtual int ExchangeSettings(void* record, int save) { return 0; }
  virtual int DrawOverlay(CQVPlot* plot, CQVView* view) { return 0; }
  virtual void EraseBackground(CDC* dc) {}
  // The modal drag loop: moves the rectangle as a halftone ghost; 1 when
  // the object moved.
  virtual int OnLButtonDown(UINT flags, int x, int y, CQVView* view);
  virtual int OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) { return 0; }
  virtual int OnLButtonUp(UINT flags, int x, int y, CQVView* view) { return IsVisible() ? 1 : 0; }
  virtual int OnMouseMove(UINT flags, int x, int y, CQVView* view) { return 0; }
  virtual int OnRButtonDown(UINT flags, int x, int y, CQVView* view, int extra) { return 0; }
  virtual int OnRButtonUp(UINT flags, int x, int y, CQVView* view, int extra) { return 0; }
  virtual int OnSetCursor(UINT flags, int x, int y) { return 0; }
  virtual int Hook46(int, int, int) { return 1; }
  virtual StockUserInfo* GetStock() { return nullptr; }
  virtual int AttachToView(CQVView* view, int addSelf) { return 0; }
  virtual void RequestData() {}
  // The object's requests; the base has none (length 0, null).
  virtual void* MakeAskData(void* record, int a, int b, int16_t* length, int c, int d, int e);
  // The answer searches read at most `answerLength` bytes: an entry that
  // runs past them ends the search unmatched.
  // Byte offset of the stock's entry from the first entry, or -1.
  virtual int FindEntry12(const void* answer, int answerLength, StockUserInfo* stock);
  virtual int FindEntry20(const void* answer, int answerLength, StockUserInfo* stock);
  // With `entries`: every matching entry, answering their count; else the
  // first one in `entry`, answering its index; -1 for none.
  virtual int FindRealTimeEntry(const void* answer, int answerLength, const void** entry, StockUserInfo* stock,
                                std::vector<const void*>* entries);
  virtual int IsAnswerForStock(const void* answer, StockUserInfo* stock);
  virtual int IsOwnerOf(const void* answer) const;
  virtual int Hook56(int, int) { return 0; }
  virtual int Hook57(int, int) { return 0; }
  virtual int Hook58(int, int, int) { return 0; }
  virtual int OnMouseTrack(UINT flags, int x, int y, CQVView* view, int extra) { return 0; }
  virtual int GetTipText(int, int, int) { return 0; }
  virtual int TakeNotify() { return 0; }
  virtual int GetCurrentIndex() { return 0; }
  virtual void Hook63(int) {}
  virtual void SetRedraw(int enable) {
    if (enable) style_ &= ~ObjectStyle::NoRedraw;
    else style_ |= ObjectStyle::NoRedraw;
  }
  virtual void PlaceInfoBox(int, int, int, int, int) {}
  virtual CString& GetSaveFolder(CString& out);
  virtual int OnCommand(UINT command, CQVView* view) { return 0; }
  virtual int Hook68(int) { return 0; }
  virtual int GetContextMenuId(UINT flags, int x, int y) { return -1; }
  virtual void Notify(int value) {}
  virtual int Hook71() { return 0; }
  // A pane's own step back (a zoomed figure restoring itself); non-zero
  // when it went back, so the view keeps its page.
  virtual int GoBack() { return 0; }
  virtual double GetDefaultMax() { return 50.0; }
  virtual double GetDefaultMin() { return -50.0; }
  virtual CString GetTimeText(CString& out, int index, CString& second, int kind);
  virtual int UpdateSameStock(StockUserInfo* stock) { return 0; }
  // A numbered command of the view's pane menu (0 to 5; `flag` 1 for 3 to 5).
  virtual int OnPaneCommand(CQVView* view, int number, int flag) { return 0; }

  // The key the object's requests carry (registered on first use).
  uint32_t GetRequestKey() const;
  uint32_t GetObjectID() const { return objectId_; }
  uint8_t GetObjectType() const { return objectType_; }
  int SetObjectID(uint32_t id, uint8_t type);
  void SetObjectType(uint8_t type) { objectType_ = type; }
  void AddStyle(uint32_t bits) { style_ |= bits; }
  void RemoveStyle(uint32_t bits) { style_ &= ~bits; }
  int IsStyle(uint32_t bits) const { return (style_ & bits) != 0; }
  CQVBase* FindChild(uint32_t id) const;
  CQVBase* GetChildAt(int16_t index) const;
  void AddChild(CQVBase* child) { children_.push_back(child); }
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  void SetAreaNo(uint8_t area) { area_ = area; }
  int IsAreaNo(int16_t value) const { return static_cast<int8_t>(area_) == value; }
  CCutBase* GetParentCut() const { return parent_; }
  uint8_t GetVisibleByte() const { return visible_; }
  void GetUserData(int32_t& first, int32_t& second) const {
    first = user1_;
    second = user2_;
  }

  // The library's id counter (the last id handed out).
  static uint32_t GetIdCounter();

 protected:
  // Whether Show asks the view to redraw (drawing objects do).
  virtual bool IsDrawingObject() const { return false; }
  void Init();

  uint32_t objectId_ = 0;
  std::vector<CQVBase*> children_;
  uint8_t objectType_ = ObjectType::Free;
  uint8_t state_ = 0;
  CCutBase* parent_ = nullptr;
  RECT rect_{};
  RECT redrawRect_{};
  int32_t user1_ = 0;
  int32_t user2_ = 0;
  uint32_t style_ = 0;
  uint8_t visible_ = 1;
  uint8_t area_ = 0;
};

// ---- answers and codes
int IsAnswerType(const void* answer, uint16_t type);
int IsPushAnswer(const void* answer);
int IsTrendPushAnswer(const void* answer);
int IsCurrentAnswer(const void* answer);
// Whether the answer carries `serial` (a pane's own request's, noted when it
// asked; none below 0): the answer stays that pane's when others have asked
// since and moved the program's serial on.
int IsAnswerOfSerial(const void* answer, int serial);
int IsSameCode(const CodeInfo* first, const CodeInfo* second);
int GetLibrarySwitch();
