#pragma once
// The line studies a user draws on the K-line figures: the integer pixel
// geometry they share (CMathLine, CMathBreakLine), their base CDrawLine
// (anchors, pen, open ends, clipping to the plot, handles, hit tests, key
// moves, the common record and the per-type defaults of the profile) and
// every study type of the drawing commands 30095 to 30113. The figure
// (CQVMinuteFigure) owns them and makes them through the factory that
// InstallLineStudies installs. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include "quotation/chart/LineStudy.h"

class CDrawTechKLine;

namespace studytools {
inline HCURSOR SystemCursor(LPCSTR id) { return ::LoadCursor(nullptr, id); }
// Truncation toward zero, held within the int range.
inline int Trunc(double value) {
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}
}  // namespace studytools

// ---- pixel geometry

class CMathLine {
 public:
  CMathLine() = default;
  // Through two points, the first the base; equal x make it vertical.
  CMathLine(POINT first, POINT second);
  // Through a point with a slope; the largest double makes it vertical.
  CMathLine(POINT base, double slope);
  virtual ~CMathLine() = default;

  // False on a vertical line.
  bool YAt(int x, int& y) const;
  // x0 on a vertical line; false when the slope is 0.
  bool XAt(int y, int& x) const;
  // False for parallel lines (two vertical ones too).
  bool Intersect(const CMathLine& other, POINT& at) const;
  // The chord across the rectangle and its number of points (0 to 2).
  int ClipToRect(const RECT& rect, POINT& first, POINT& second) const;
  // Distance from the line, negative left of it.
  double SignedDistance(POINT point) const;
  // Closer than 3 pixels.
  bool IsNear(POINT point) const;
  // The perpendicular through the point (the base point for null).
  CMathLine Perpendicular(const POINT* point) const;
  // The point at a distance along the line from the point (when it lies on
  // the line) or the base point.
  POINT PointAtDistance(double distance, const POINT* point) const;

  bool IsVertical() const { return vertical != 0; }
  POINT Base() const { return POINT{x0, y0}; }
  double Slope() const { return slope; }

  int32_t x0 = 0, y0 = 0;
  double slope = 0;
  int32_t vertical = 0;
};

class CMathBreakLine : public CMathLine {
 public:
  CMathBreakLine() = default;
  CMathBreakLine(POINT first, POINT second);
  // Within the x or the y range of the segment and near its line.
  bool HitTest(POINT point) const;
  // All four ends zero.
  bool IsEmpty() const { return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0; }
  POINT Start() const { return POINT{x1, y1}; }
  POINT End() const { return POINT{x2, y2}; }

  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// ---- the base of the studies

namespace StudyStyle {
constexpr uint32_t Base = 0x1 | 0x2 | 0x4;
constexpr uint32_t HandlesDrawn = 0x4;
constexpr uint32_t NoIntersect = 0x8;
constexpr uint32_t LeftOpen = 0x1000;
constexpr uint32_t RightOpen = 0x2000;
}  // namespace StudyStyle

// The size of the record every study begins with.
constexpr int DrawLineRecordSize = 153;
constexpr int StudyLevelCount = 12;
constexpr int StudyMoveStepMin = 4, StudyMoveStepMax = 30;
// The view's style bit that leaves out the level labels.
constexpr uint32_t NoStudyLabelsStyle = 0x200000;

class CDrawLine : public CLineStudy {
 public:
  CDrawLine(int typeId, const RECT& box, CQVMinuteFigure* figure);

  // The common record; the study types append their fields.
  void Serialize(CArchive& archive) override;
  int HitTestHandle(int x, int y, CQVView* view, int searching, UINT recordOffset) override;
  // The figure's drag: the study's own move with its view.
  int MoveHandleTo(int handle, int x, int y, UINT flags, int extra) override;
  int OnKey(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;
  int SetRect(const RECT& rect, CQVView* view) override;
  // The stored pixel rectangle (the anchors' place at the last drawing).
  RECT GetRect() const override { return rect_; }
  HCURSOR GetHandleCursor(int handle) override { return nullptr; }
  void ShowProperties(int handle, CQVView* view) override;
  void CopyFrom(const CLineStudy& source) override;
  LOGPEN GetPen() const override { return pen; }
  // The pen, and the pen and open ends as the defaults of the type.
  void ApplyProperties(const LOGPEN& given) override;
  int GetHandleCount() const override { return 8; }

  // Handle i (from 1), or (-1, -1) when it has none.
  virtual POINT GetHandle(int handle);
  // What dragging a handle or the body (negative) to a point does.
  virtual int MoveStudyHandle(int handle, int x, int y, CQVView* view);
  virtual void DrawTracker(CDC* dc, int mode, const RECT& clip);
  virtual int Intersects(const RECT& rect);
  // Piece i as a clipped pixel segment, empty when there is none.
  virtual CMathBreakLine GetSegment(int piece) = 0;
  // Draws the pieces with the pen already selected.
  virtual void DrawShape(CDC* dc) = 0;
  // The shape for rubber-band feedback (XOR in the inverse colour).
  virtual void DrawXor(CDC* dc, int penStyle);
  // The type key of the study's section of the profile.
  virtual const char* TypeKey() const = 0;
  // Whether the properties pass the style word.
  virtual bool PassesStyleWord() const { return false; }

  // The pixel rectangle widened to the plot at the open ends.
  RECT GetExtendedRect() const;
  // The pixel segment between two data points, extended at the open ends
  // the style gives (0 for none).
  CMathBreakLine ClipSegment(LineAnchor first, LineAnchor second, uint32_t style) const;
  void LoadProperties(const char* key);
  void SaveProperties(const char* key);
  void LoadLevels(const char* key, double* values, int count);
  void SaveLevels(const char* key, const double* values, int count);

  POINT DataToPixel(const LineAnchor& anchor) const;
  LineAnchor PixelToData(POINT point) const;
  RECT PlotRect() const;
  uint32_t Style() const { return style_; }
  void SetStyleBits(uint32_t bits, bool on) { style_ = on ? (style_ | bits) : (style_ & ~bits); }
  int MoveStep() const { return moveStep_; }
  POINT LastHit() const { return lastHit_; }
  CQVView* View() const { return view_; }

  LOGPEN pen{PS_SOLID, {1, 0}, RGB(255, 0, 0)};

 protected:
  // The pixel rectangle again from the anchors.
  void RefreshRect();
  // The anchors and the placement range from a pixel rectangle.
  void TakeRect(const RECT& rect);
  // M1: handle 1 or 2 takes the point, a body hit moves both anchors by the
  // distance from the last hit point; then SetRect. 0 for other handles.
  int MoveAnchors(int handle, int x, int y, CQVView* view);
  // M2: as M1, a body hit keeping the grab offset.
  int MoveKeepingGrab(int handle, int x, int y, CQVView* view);
  // A box moved whole (the arrow, the text): handles 1 to 8 move the box by
  // the distance from the last hit point, then SetRect; 0 for other handles
  // or before a hit.
  int MoveWholeBox(int handle, int x, int y, CQVView* view);
  // The cursor of a box moved whole: the four-way arrow on handles 1 to 8.
  static HCURSOR WholeBoxCursor(int handle);
  // The two ends of a line drawn from corner to corner: handle 1 the top
  // left of the box, 2 the bottom right; NoHandle for any other.
  POINT EndHandle(int handle) const;
  // The end handle (1 or 2) within three pixels of the point; else 0 with the
  // point kept as the last hit (the arcs).
  int HitEndHandle(int x, int y);
  // The box edges in data coordinates: pieces 1, 3, 5 and 7.
  CMathBreakLine BoxEdge(int piece) const;
  // The active pane of the view redrawn.
  void RedrawPane(CQVView* view) const;
  // SetRect of the studies whose pane is redrawn around the change and
  // whose placement range stays.
  int SetRectRedrawingPane(const RECT& rect, CQVView* view);
  bool IsActive() const;
  void DrawSegment(CDC* dc, const CMathBreakLine& segment) const;
  // A label in the pen colour.
  void DrawLabel(CDC* dc, const CString& text, RECT box) const;
  bool LabelsShown() const;
  CFont* StudyFont() const;
  // The levels cleared, then the defaults from the first on.
  static void SetDefaultLevels(double* levels, const double* defaults, int count);

  uint32_t objectId_ = 0;
  RECT rect_{};
  int32_t user1_ = 0, user2_ = 0;
  uint32_t style_ = StudyStyle::Base;
  uint8_t visible_ = 1;
  POINT lastHit_{-1, -1};
  POINT grab_{-1, -1};
  int32_t moveStep_ = StudyMoveStepMin;
  int32_t range_[2] = {0, 0};
};

// A study with twelve levels after the base record.
class CDrawLevelLine : public CDrawLine {
 public:
  using CDrawLine::CDrawLine;
  void Serialize(CArchive& archive) override;
  void CopyFrom(const CLineStudy& source) override;
  // The number of positive levels.
  int PositiveLevels() const;

  double levels[StudyLevelCount] = {};
};

// ---- straight studies

class CDrawLTrendLine : public CDrawLine {
 public:
  CDrawLTrendLine(int typeId, const RECT& box, CQVMinuteFigure* figure, bool load = true);
  int GetHandleCount() const override { return 2; }
  POINT GetHandle(int handle) override;
  HCURSOR GetHandleCursor(int handle) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  CMathBreakLine GetSegment(int piece) override;
  void DrawShape(CDC* dc) override;
  const char* TypeKey() const override { return "trendline"; }
  bool PassesStyleWord() const override { return true; }
};

class CDrawLLongLine : public CDrawLTrendLine {
 public:
  CDrawLLongLine(int typeId, const RECT& box, CQVMinuteFigure* figure);
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  const char* TypeKey() const override { return "LongLine"; }
};

class CDrawLArrow : public CDrawLine {
 public:
  CDrawLArrow(int typeId, const RECT& box, CQVMinuteFigure* figure);
  void Draw(CDC* dc, const RECT& clip) override;
  int HitTestHandle(int x, int y, CQVView* view, int searching, UINT recordOffset) override;
  HCURSOR GetHandleCursor(int handle) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  CMathBreakLine GetSegment(int piece) override { return BoxEdge(piece); }
  void DrawShape(CDC* dc) override {}
  const char* TypeKey() const override { return typeId == 30113 ? "DownArrow" : "UpArrow"; }
  static constexpr int Width = 12, Height = 18;
};

class CDrawLRect : public CDrawLine {
 public:
  CDrawLRect(int typeId, const RECT& box, CQVMinuteFigure* figure);
  HCURSOR GetHandleCursor(int handle) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  CMathBreakLine GetSegment(int piece) override { return BoxEdge(piece); }
  void DrawShape(CDC* dc) override;
  const char* TypeKey() const override { return "dwrect"; }
};

class CDrawLText;
// The in-place editor of a text study.
class CDrawLEdit : public CEdit {
 public:
  CDrawLEdit() = default;
  explicit CDrawLEdit(CDrawLText* owner) : owner_(owner) {}
  BOOL PreTranslateMessage(MSG* message) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The window text to the owner, the editor hidden; once per edit.
  void Commit();
  void BeginEditing() { editing_ = true; }
  // The study goes: nothing is committed to it any more.
  void Detach() {
    owner_ = nullptr;
    editing_ = false;
  }
  bool IsEditing() const { return editing_; }

 private:
  CDrawLText* owner_ = nullptr;
  bool editing_ = false;
};

class CDrawLText : public CDrawLine {
 public:
  static constexpr const char* Prompt = "请输入文本";
  static constexpr int TextSize = 256;
  CDrawLText(int typeId, const RECT& box, CQVMinuteFigure* figure);
  ~CDrawLText() override;
  void Serialize(CArchive& archive) override;
  void CopyFrom(const CLineStudy& source) override;
  void Draw(CDC* dc, const RECT& clip) override;
  int HitTestHandle(int x, int y, CQVView* view, int searching, UINT recordOffset) override;
  HCURSOR GetHandleCursor(int handle) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  int OnKey(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  int SetRect(const RECT& rect, CQVView* view) override;
  CMathBreakLine GetSegment(int piece) override { return BoxEdge(piece); }
  void DrawShape(CDC* dc) override;
  void DrawXor(CDC* dc, int penStyle) override;
  const char* TypeKey() const override { return "Text"; }
  bool PassesStyleWord() const override { return true; }
  void ShowProperties(int handle, CQVView* view) override;
  // The box outline.
  void DrawFrame(CDC* dc);
  // Opens the editor over the box for a key (some keys open nothing).
  void BeginEdit(UINT key, CQVView* view);
  // The editor's commit: an empty text changes nothing; else the text, the
  // box from its extent, and the figure's studies stored.
  void SetText(const char* text, CWnd* window);
  const char* Text() const { return text_; }
  CDrawLEdit* Editor() const { return editor_; }

 private:
  CDrawLEdit* editor_ = nullptr;
  int32_t reserved_ = 0;
  CQVView* keyView_ = nullptr;
  char text_[TextSize] = {};
};

class CDrawLParallelLine : public CDrawLevelLine {
 public:
  CDrawLParallelLine(int typeId, const RECT& box, CQVMinuteFigure* figure);
  void Serialize(CArchive& archive) override;
  void CopyFrom(const CLineStudy& source) override;
  void Draw(CDC* dc, const RECT& clip) override;
  int SetRect(const RECT& rect, CQVView* view) override;
  int OnKey(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  int GetHandleCount() const override { return PositiveLevels() + 3; }
  POINT GetHandle(int handle) override;
  HCURSOR GetHandleCursor(int handle) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  CMathBreakLine GetSegment(int piece) override;
  void DrawShape(CDC* dc) override;
  const char* TypeKey() const override { return "prline"; }

  int32_t distance = 20;
  LineAnchor point{-1, -1};

 private:
  CMathLine BaseLine();
};

// Percent, wave band and golden section levels.
class CDrawLPercentLine : public CDrawLevelLine {
 public:
  CDrawLPercentLine(int typeId, const RECT& box, CQVMinuteFigure* figure);
  int GetHandleCount() const override { return PositiveLevels() + 3; }
  POINT GetHandle(int handle) override;
  HCURSOR GetHandleCursor(int handle) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  CMathBreakLine GetSegment(int piece) override;
  void DrawShape(CDC* dc) override;
  const char* TypeKey() const override { return "PercentLine"; }

 protected:
  // The number of the first level handle (4; 3 for golden).
  virtual int FirstLevelHandle() const { return 4; }
  virtual CString LabelOf(double level) const;
  virtual bool LabelFirst() const { return true; }
  void SpreadAnchors();
};

class CDrawLWaveBandLine : public CDrawLPercentLine {
 public:
  CDrawLWaveBandLine(int typeId, const RECT& box, CQVMinuteFigure* figure);
  const char* TypeKey() const override { return "bdline"; }

 protected:
  bool LabelFirst() const override { return false; }
};

class CDrawLGoldenLine : public CDrawLPercentLine {
 public:
  CDrawLGoldenLine(int typeId, const RECT& box, CQVMinuteFigure* figure);
  int GetHandleCount() const override { return PositiveLevels() + 2; }
  HCURSOR GetHandleCursor(int handle) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  const char* TypeKey() const override { return "GoldenLine"; }

 protected:
  int FirstLevelHandle() const override { return 3; }
  CString LabelOf(double level) const override;
  bool LabelFirst() const override { return false; }
};

class CDrawLSpeedLine : public CDrawLevelLine {
 public:
  CDrawLSpeedLine(int typeId, const RECT& box, CQVMinuteFigure* figure);
  int GetHandleCount() const override { return 4 * PositiveLevels() + 5; }
  POINT GetHandle(int handle) override;
  HCURSOR GetHandleCursor(int handle) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override { return MoveAnchors(handle, x, y, view); }
  CMathBreakLine GetSegment(int piece) override;
  void DrawShape(CDC* dc) override;
  const char* TypeKey() const override { return "IvrelSpeedLine"; }
};

class CDrawLGannLine : public CDrawLevelLine {
 public:
  CDrawLGannLine(int typeId, const RECT& box, CQVMinuteFigure* figure);
  int GetHandleCount() const override { return 4 * PositiveLevels() + 5; }
  POINT GetHandle(int handle) override;
  HCURSOR GetHandleCursor(int handle) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  CMathBreakLine GetSegment(int piece) override;
  void DrawShape(CDC* dc) override;
  const char* TypeKey() const override { return "spline"; }
};

// ---- cycle, arc and channel studies

class CDrawLPeriodicLine : public CDrawLevelLine {
 public:
  CDrawLPeriodicLine(int typeId, const RECT& box, CQVMinuteFigure* figure);
  void Draw(CDC* dc, const RECT& clip) override;
  int GetHandleCount() const override { return PositiveLevels(); }
  POINT GetHandle(int handle) override;
  HCURSOR GetHandleCursor(int handle) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override { return MoveAnchors(handle, x, y, view); }
  CMathBreakLine GetSegment(int piece) override;
  void DrawShape(CDC* dc) override;
  const char* TypeKey() const override { return "dengbi"; }

 protected:
  // The label of a piece; empty for none.
  virtual CString LabelOf(int piece) const;
};

class CDrawLFibonacciLine : public CDrawLPeriodicLine {
 public:
  CDrawLFibonacciLine(int typeId, const RECT& box, CQVMinuteFigure* figure);
  void Draw(CDC* dc, const RECT& clip) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  const char* TypeKey() const override { return "FeiBoNaQi"; }

 protected:
  CString LabelOf(int piece) const override;
  // The second anchor one bar after the first.
  void KeepUnit();
};

class CDrawLArc : public CDrawLine {
 public:
  CDrawLArc(int typeId, const RECT& box, CQVMinuteFigure* figure);
  int GetHandleCount() const override { return 2; }
  POINT GetHandle(int handle) override;
  HCURSOR GetHandleCursor(int handle) override;
  int HitTestHandle(int x, int y, CQVView* view, int searching, UINT recordOffset) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override { return MoveAnchors(handle, x, y, view); }
  CMathBreakLine GetSegment(int piece) override;
  void DrawShape(CDC* dc) override;
  const char* TypeKey() const override { return "ArcLine1"; }
  bool PassesStyleWord() const override { return true; }
};

class CDrawLRadiusArc : public CDrawLevelLine {
 public:
  CDrawLRadiusArc(int typeId, const RECT& box, CQVMinuteFigure* figure);
  void Serialize(CArchive& archive) override;
  void CopyFrom(const CLineStudy& source) override;
  int GetHandleCount() const override { return PositiveLevels() + 3; }
  POINT GetHandle(int handle) override;
  HCURSOR GetHandleCursor(int handle) override;
  int HitTestHandle(int x, int y, CQVView* view, int searching, UINT recordOffset) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  CMathBreakLine GetSegment(int piece) override;
  void DrawShape(CDC* dc) override;
  const char* TypeKey() const override { return "ArcLine2"; }

  double radius = 1.0;
};

// Two data points of a calculated line.
struct StudyLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class CDrawLRecursiveLine : public CDrawLine {
 public:
  CDrawLRecursiveLine(int typeId, const RECT& box, CQVMinuteFigure* figure);
  void Serialize(CArchive& archive) override;
  void CopyFrom(const CLineStudy& source) override;
  int SetRect(const RECT& rect, CQVView* view) override;
  int GetHandleCount() const override { return 2; }
  POINT GetHandle(int handle) override;
  HCURSOR GetHandleCursor(int handle) override;
  int MoveStudyHandle(int handle, int x, int y, CQVView* view) override;
  CMathBreakLine GetSegment(int piece) override;
  void DrawShape(CDC* dc) override;
  const char* TypeKey() const override { return "HGLine"; }
  bool PassesStyleWord() const override { return true; }
  // The least-squares line of the closes between the anchors' bars.
  virtual void Recalculate();

  StudyLine line;

 protected:
  // The piece whose ends are the handles.
  virtual int HandlePiece() const { return 0; }
  // Steps 1 to 5 of the calculation: the bars used (from g) and the line's
  // intercept and slope; false when nothing was calculated.
  bool Regress(int& first, int& last, double& a, double& b);
};

class CDrawLRecursiveStrip : public CDrawLRecursiveLine {
 public:
  CDrawLRecursiveStrip(int typeId, const RECT& box, CQVMinuteFigure* figure);
  void Serialize(CArchive& archive) override;
  void CopyFrom(const CLineStudy& source) override;
  CMathBreakLine GetSegment(int piece) override;
  void DrawShape(CDC* dc) override;
  const char* TypeKey() const override { return "HGDLine"; }
  void Recalculate() override;

  double above = 0, below = 0;
  StudyLine upper, lower;

 protected:
  int HandlePiece() const override { return 1; }
  // The style the upper and lower lines are clipped with.
  virtual uint32_t OuterStyle() const { return 0; }
};

class CDrawLRecursiveChunnel : public CDrawLRecursiveStrip {
 public:
  CDrawLRecursiveChunnel(int typeId, const RECT& box, CQVMinuteFigure* figure);
  const char* TypeKey() const override { return "HGChannel"; }

 protected:
  uint32_t OuterStyle() const override { return style_; }
};

// Makes the study of a drawing command (30095 to 30113); null for others.
CLineStudy* MakeLineStudy(int typeId, const RECT& box, CQVMinuteFigure* figure, CQVView* view);
// Installs MakeLineStudy as the chart's line-study factory.
void InstallLineStudies();
