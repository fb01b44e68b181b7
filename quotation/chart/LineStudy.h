#pragma once
// The figure's side of the line studies a user draws over a figure: the
// base every study derives from (its type id, name, owner figure, value
// anchors and the operations the figure calls), the table of study types
// by drawing command, and the factory through which the K-line charts make
// the studies of each type. Without an installed factory no study can be
// made. Main thread only.
#include <afxwin.h>
#include <stdint.h>

class CArchive;
class CQVView;
class CQVMinuteFigure;

// What a figure's mouse operations answer when a line study took the input.
constexpr int LineStudyHit = -32000;
// The view's mouse tool after a study was placed: 30114 in the upper half,
// matching no tool; the view's button-up handler resets it to 0.
constexpr int PlacedStudyTool = 0x75A20000;
// The rubber-band tool of the view.
constexpr int RubberBandTool = 3;
constexpr int LineStudyNameSize = 32;

// One anchor of a study: a data index and a value.
struct LineAnchor {
  double index = 0;
  double value = 0;
};
struct LineAnchors {
  LineAnchor start, end;
};

// A line-study type: its drawing command, name, handle count and the size
// of the rectangle a click creates.
struct LineStudyType {
  int command;
  const char* name;
  int handles;
  int width, height;
};
// The type of a drawing command (30095 to 30113), or null.
const LineStudyType* FindLineStudyType(int command);

class CLineStudy {
 public:
  CLineStudy(int typeId, const RECT& rect, CQVMinuteFigure* owner);
  virtual ~CLineStudy() = default;
  CLineStudy(const CLineStudy&) = delete;
  CLineStudy& operator=(const CLineStudy&) = delete;

  // The study's own record (no length field precedes it). The base writes
  // its anchors and name; the studies of each type replace it with theirs.
  virtual void Serialize(CArchive& archive);
  // 0 for a miss, else a handle number or a (negative) part code.
  virtual int HitTestHandle(int x, int y, CQVView* view, int buttonDown, UINT flags);
  virtual int MoveHandleTo(int handle, int x, int y, UINT flags, int extra);
  virtual void ShowProperties(int handle, CQVView* view) {}
  // 1 when the key was handled.
  virtual int OnKey(UINT key, UINT repeat, UINT flags, CQVView* view) { return 0; }
  virtual void Draw(CDC* dc, const RECT& clip) {}
  // A pixel rectangle becomes the new anchors; the view redraws. 1 when
  // the study changed.
  virtual int SetRect(const RECT& rect, CQVView* view);
  // The current pixel rectangle, from the anchors through the owner.
  virtual RECT GetRect() const;
  virtual void SetView(CQVView* view) { view_ = view; }
  virtual HCURSOR GetHandleCursor(int handle) { return nullptr; }
  // Takes over every setting of another study of the same type (type id,
  // name, anchors and the type's own settings).
  virtual void CopyFrom(const CLineStudy& source);

  // The pen the study draws with (the list of studies shows it).
  virtual LOGPEN GetPen() const { return LOGPEN{PS_SOLID, {1, 0}, RGB(255, 0, 0)}; }
  // The pen the property sheet gave (confirmed), which also becomes the
  // default of the study's type; the base keeps nothing.
  virtual void ApplyProperties(const LOGPEN& pen) {}

  void SetName(const char* text);
  CString GetName() const;
  // The handles of the study's type, as a drawing tool creates it.
  virtual int GetHandleCount() const;

  int typeId;
  char name[LineStudyNameSize] = {};
  CQVMinuteFigure* owner;
  LineAnchors anchors;
  RECT previousRect{};

 protected:
  CQVView* view_ = nullptr;
};

// One item a study hands the view's property sheet: its kind (32 the
// study, 1 the figure, 2 the pen, 3 the type key, 4 twelve levels, 16 the
// style word, 48 the text), address and size; a list ends with a null
// address.
struct LineStudyItem {
  int kind;
  void* address;
  int size;
};

// Set when a text study's editor opened on a key press: the view that gets
// that key's character clears it and leaves the character alone (so it
// starts no keyboard-wizard entry).
bool& KeystrokeTaken();

// Makes the study of a type (its command) over a pixel rectangle; null for
// a type it does not make. The text study also receives the view.
typedef CLineStudy* (*LineStudyFactory)(int typeId, const RECT& rect, CQVMinuteFigure* owner, CQVView* view);
// The K-line charts install theirs at start; null removes it.
void SetLineStudyFactory(LineStudyFactory factory);
LineStudyFactory GetLineStudyFactory();
