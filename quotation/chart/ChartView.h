#pragma once
// The part of the chart view CQVView that the chart objects and the frame
// base call: its frame, its display request, its active stock and the
// redraw of one object. The view services of the chart pages grow from here.
#include <afxwin.h>

#include <vector>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/chart/KeyManager.h"

class CQVBase;
class CQVBaseMainFrame;
class StockUserInfo;

class CQVView : public CKeyManager, public CWnd {
 public:
  CQVView() = default;
  ~CQVView() override = default;

  // Invalidates the object's redraw rectangle.
  virtual void RedrawObject(CQVBase* object);
  virtual StockUserInfo* GetActiveStock() { return GetCurrentStock(); }
  virtual StockUserInfo* GetCurrentStock() { return currentStock; }
  virtual DisplayRequest* GetDisplayRequest() { return &displayRequest; }
  // Logical to device coordinates and back: the scroll origin moves them.
  virtual POINT LPtoDPPoint(POINT point) const { return POINT{point.x - scrollOrigin.x, point.y - scrollOrigin.y}; }
  virtual RECT DPtoLPRect(RECT rect) const {
    return RECT{rect.left + scrollOrigin.x, rect.top + scrollOrigin.y, rect.right + scrollOrigin.x,
                rect.bottom + scrollOrigin.y};
  }
  bool HasOption(uint32_t bits) const { return (options & bits) != 0; }
  bool TestShowFlag(uint32_t bits) const { return (showFlags & bits) != 0; }
  // The style bits of the view's active pane (pan mode and its steps).
  bool ActivePaneHasStyle(uint32_t bits) const;
  void AddObjectStyle(uint32_t bits);
  void SetViewRect(const RECT& rect) { viewRect = rect; }
  RECT GetChartRect() const { return chartRect; }
  // The view's object list: what it draws and passes input to.
  void AddObject(CQVBase* object) { objects.push_back(object); }
  void RemoveObject(CQVBase* object);
  void RemoveAllObjects() { objects.clear(); }
  bool HasObject(const CQVBase* object) const;
  // The re-layout hook of the page after a zoom.
  virtual void Relayout(int, int, int, int, int) { ++relayouts; }

  CQVBaseMainFrame* frame = nullptr;
  StockUserInfo* currentStock = nullptr;
  DisplayRequest displayRequest;
  POINT scrollOrigin{0, 0};
  uint32_t options = 0;
  uint32_t showFlags = 0;
  CQVBase* activePane = nullptr;
  int mouseTool = 0;
  RECT viewRect{};
  RECT chartRect{};
  std::vector<CQVBase*> objects;
  int relayouts = 0;
};
