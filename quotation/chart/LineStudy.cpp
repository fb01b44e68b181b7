/*
 * Keeps line studies in data terms and turns them into pixels only when asked. A drawing command
 * finds its row in a fixed table, which gives a study its name and handle count. The constructor
 * and SetRect turn a pixel rectangle into anchors through the owner figure, and GetRect turns them
 * back, so hit tests and handle moves work through that pair. The installed factory and the
 * keystroke flag are shared by the whole process.
 */
#include "quotation/chart/LineStudy.h"

#include <string.h>

#include <algorithm>
#include <iterator>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/Figure.h"

namespace {

constexpr LineStudyType LineStudyTypes[] = {
    {30095, "阻速线", 2, 100, 100},     {30096, "上下甘线", 2, 100, 100}, {30097, "线段", 2, 100, 100},
    {30098, "直线", 2, 100, 100},       {30099, "平行线", 2, 100, 100},   {30100, "黄金分割线", 2, 100, 100},
    {30101, "波段线", 2, 100, 100},     {30102, "百分比线", 2, 100, 100}, {30103, "线性回归", 2, 100, 100},
    {30104, "线性回归带", 2, 100, 100}, {30105, "回归通道", 2, 100, 100}, {30106, "周期线", 2, 100, 100},
    {30107, "费波拉契线", 2, 100, 100}, {30108, "矩形", 5, 100, 100},     {30109, "圆弧", 2, 100, 100},
    {30110, "圆弧", 2, 100, 100},       {30111, "文本", 5, 100, 20},      {30112, "向上箭头", 5, 12, 18},
    {30113, "向下箭头", 5, 12, 18},
};

LineStudyFactory g_factory = nullptr;

}  // namespace

const LineStudyType* FindLineStudyType(int command) {
  for (const LineStudyType& type : LineStudyTypes)
    if (type.command == command) return &type;
  return nullptr;
}

void SetLineStudyFactory(LineStudyFactory factory) { g_factory = factory; }

bool& KeystrokeTaken() {
  static bool taken = false;
  return taken;
}
LineStudyFactory GetLineStudyFactory() { return g_factory; }

CLineStudy::CLineStudy(int type, const RECT& rect, CQVMinuteFigure* figure) : typeId(type), owner(figure) {
  if (const LineStudyType* known = FindLineStudyType(type)) SetName(known->name);
  if (owner) anchors = owner->RectToAnchors(rect, nullptr);
}

void CLineStudy::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive << anchors.start.index << anchors.start.value << anchors.end.index << anchors.end.value;
    archive.Write(name, sizeof name);
  } else {
    archive >> anchors.start.index >> anchors.start.value >> anchors.end.index >> anchors.end.value;
    // A short read raises the end-of-file error, so a cut-off record stops the load instead of
    // passing as a study.
    if (archive.Read(name, sizeof name) != sizeof name) AfxThrowArchiveException(CArchiveException::endOfFile);
  }
}

int CLineStudy::HitTestHandle(int x, int y, CQVView* view, int buttonDown, UINT flags) {
  RECT box = GetRect();
  // MoveHandleTo can carry one corner past the other, so this local copy is put in order before
  // the test.
  if (box.left > box.right) std::swap(box.left, box.right);
  if (box.top > box.bottom) std::swap(box.top, box.bottom);
  if (x < box.left - 3 || x > box.right + 3 || y < box.top - 3 || y > box.bottom + 3) return 0;
  return 1;
}

int CLineStudy::MoveHandleTo(int handle, int x, int y, UINT flags, int extra) {
  RECT box = GetRect();
  // Handle 1 moves the start corner, and every other number the opposite one. Moving handle 2 of
  // (10, 10, 50, 40) to (70, 5) gives (10, 10, 70, 5), which is not sorted.
  if (handle == 1) {
    box.left = x;
    box.top = y;
  } else {
    box.right = x;
    box.bottom = y;
  }
  SetRect(box, view_);
  return 1;
}

int CLineStudy::SetRect(const RECT& rect, CQVView* view) {
  if (owner) anchors = owner->RectToAnchors(rect, nullptr);
  if (view && owner) view->RedrawObject(owner);
  return owner ? 1 : 0;
}

RECT CLineStudy::GetRect() const { return owner ? owner->AnchorsToRect(anchors) : RECT{}; }

// The owner, the view and previousRect stay the target's own.
void CLineStudy::CopyFrom(const CLineStudy& source) {
  typeId = source.typeId;
  memcpy(name, source.name, sizeof name);
  anchors = source.anchors;
}

void CLineStudy::SetName(const char* text) {
  // Null text leaves the name empty through this fill alone.
  memset(name, 0, sizeof name);
  if (text) strncpy(name, text, sizeof name);  // at most 32 bytes, no terminator when full
}

CString CLineStudy::GetName() const { return CString(name, static_cast<int>(strnlen(name, sizeof name))); }

int CLineStudy::GetHandleCount() const {
  const LineStudyType* known = FindLineStudyType(typeId);
  return known ? known->handles : 2;
}
