#pragma once
// CQVDrawObj, the base of every chart object that draws itself on a view:
// a SetRect that redraws the old and the new area, the eight selection
// handles of its rectangle (points, cursors, hit tests, dragging), an
// intersection test for drawing, its own copy of the stock it shows, and
// the CReplayer part that marks an object replaying recorded data.
#include "quotation/chart/ChartBase.h"

class CReplayer {
 public:
  virtual ~CReplayer() = default;
  virtual int IsReplaying() const { return replaying_; }
  virtual int32_t GetReplayEnd() const { return replayValues_[2]; }
  virtual int32_t GetReplayStart() const { return replayValues_[0]; }
  virtual void StartReplay() { replaying_ = 1; }
  virtual void StopReplay() { replaying_ = 0; }
  virtual void OnReplayValue(int) {}
  virtual bool CanReplay(int, int) { return false; }
  virtual int GetReplayIndex(int) { return -1; }
  virtual void DrawReplay(int, int) {}

 protected:
  uint8_t replaying_ = 0;
  int32_t replayValues_[4] = {};
};

// A point of no handle.
constexpr POINT NoHandle{-1, -1};
constexpr int ZoomLevelCount = 17;

// Moves the edge or corner of a rectangle that a selection handle stands
// for (1 top left, then clockwise to 8, the left edge) to the point; false
// for any other handle, the rectangle as it was.
bool MoveRectHandle(RECT& rect, int handle, int x, int y);

class CQVDrawObj : public CQVBase, public CReplayer {
  DECLARE_DYNCREATE(CQVDrawObj)
 public:
  CQVDrawObj() = default;
  explicit CQVDrawObj(const RECT& rect) : CQVBase(rect) {}
  ~CQVDrawObj() override { delete ownStock_; }

  void Serialize(CArchive& archive) override;
  void ReleaseStock() override;
  int SetRect(const RECT& rect, CQVView* view) override;
  void Show(uint8_t show, CQVView* view) override;
  StockUserInfo* GetStock() override { return ownStock_; }
  int UpdateSameStock(StockUserInfo* stock) override;

  virtual int GetHandleCount() { return 8; }
  virtual POINT& GetHandle(POINT& out, int handle);
  // The system cursor of a handle; null for other numbers.
  virtual HCURSOR GetHandleCursor(int handle);
  virtual void Draw(CDC* dc, const RECT& clip) {}
  virtual void DrawTracker(CDC* dc, int state, const RECT& clip);
  virtual int SetSize(SIZE size, CQVView* view);
  virtual int HitTestHandle(int x, int y, CQVView* view, int mode, UINT flags);
  virtual int Intersects(const RECT& rect);
  virtual void MoveHandleTo(int handle, int x, int y, CQVView* view, int ignored);
  virtual void OnHandleDblClk(int hit, CQVView* view) {}
  virtual void Delete() { delete this; }
  virtual int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) { return 0; }
  virtual void Hook88(int, int) {}
  virtual void SetStock(const StockUserInfo* stock);
  virtual int Hook90(int) { return 0; }
  virtual int Hook91(int, int, int, int) { return 0; }

  // The 6 × 6 device-pixel square around a handle, in logical coordinates.
  RECT GetHandleRect(int handle, CQVView* view);
  static int GetZoomLevelCount(int mode) { return ZoomLevelCount; }
  void* GetDocument() const { return document_; }

 protected:
  bool IsDrawingObject() const override { return true; }

 private:
  void* document_ = nullptr;
  StockUserInfo* ownStock_ = nullptr;
};

// The right-bottom pane's sub-pages, one bit per command of its menu.
class RBottomPageOptions {
 public:
  // 1 for every command with a view of option 0x800000; else -1 for a set
  // bit, 0 for a clear one or an unknown command.
  int IsPageShown(unsigned command, const CQVView* view) const;
  // The lowest bit of `value`; unknown commands change nothing.
  void SetPageShown(unsigned command, int value, const CQVView* view);
  uint8_t bytes[2] = {};
};
