// The figure's side of its line studies: placing, selecting, moving,
// copying and deleting them, passing input to the selected one, drawing
// them, and their file per contract and period.
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "platform/paths.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Figure.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

constexpr UINT MouseMoveMessage = 0x200;
constexpr UINT DeleteKey = 46;
constexpr int ArchiveBufferSize = 4096;
constexpr int SavedDrawingsFolder = 1;

// A study's rectangle runs from its start point to its end point, so left may exceed right and top
// may exceed bottom when it was drawn backwards.
RECT Normalized(RECT rect) {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  return rect;
}

// Left and top edges count as inside, right and bottom do not: a box from 10 to 20 holds x from 10
// to 19.
bool Contains(const RECT& rect, int x, int y) {
  RECT box = Normalized(rect);
  return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

}  // namespace

// Returns null when no factory is set or the type is not in the table. The caller owns the new
// study until it is pushed into lineStudies, whose entries this figure deletes.
CLineStudy* CQVMinuteFigure::CreateLineStudy(int typeId, const RECT& rect) {
  LineStudyFactory factory = GetLineStudyFactory();
  if (!factory || !FindLineStudyType(typeId)) return nullptr;
  CLineStudy* study = factory(typeId, rect, this, typeId == 30111 ? ownView_ : nullptr);
  if (study) study->owner = this;
  return study;
}

// The corners are converted as they stand, without ordering them, so the direction of the study
// survives. In maxMin, x takes the figure's maximum and y its minimum, both cut to whole numbers.
LineAnchors CQVMinuteFigure::RectToAnchors(const RECT& rect, POINT* maxMin) {
  LineAnchors anchors;
  DoublePoint start = PointToValue(rect.left, rect.top);
  DoublePoint end = PointToValue(rect.right, rect.bottom);
  anchors.start = LineAnchor{start.x, start.y};
  anchors.end = LineAnchor{end.x, end.y};
  if (maxMin) *maxMin = POINT{static_cast<LONG>(max), static_cast<LONG>(min)};
  return anchors;
}

RECT CQVMinuteFigure::AnchorsToRect(const LineAnchors& anchors) const {
  POINT start = ValueToPoint(anchors.start.index, anchors.start.value);
  POINT end = ValueToPoint(anchors.end.index, anchors.end.value);
  return RECT{start.x, start.y, end.x, end.y};
}

void CQVMinuteFigure::SetLineStudyName(CLineStudy* study, const char* text) {
  if (study) study->SetName(text);
}

// Redraws the whole figure; the study only serves as a null check, so callers may pass activeLine
// without testing it first.
void CQVMinuteFigure::RedrawLineStudy(CLineStudy* study, CQVView* view) {
  if (study && view) view->RedrawObject(this);
}

bool CQVMinuteFigure::IsOnActiveLineStudy(int x, int y) const {
  return activeLine && Contains(activeLine->GetRect(), x, y);
}

// Only the selection is dropped. The study itself stays in lineStudies.
void CQVMinuteFigure::ReleaseActiveIfOutside(int x, int y) {
  if (activeLine && !Contains(activeLine->GetRect(), x, y)) activeLine = nullptr;
}

// The first study in list order that reports a hit wins. Its own handle number goes to activeHit,
// while the figure's callers see just LineStudyHit.
CLineStudy* CQVMinuteFigure::HitTestLineStudies(POINT point, CQVView* view, UINT flags) {
  for (CLineStudy* study : lineStudies) {
    int hit = study->HitTestHandle(point.x, point.y, view, 1, flags);
    if (hit != 0) {
      activeHit = hit;
      return study;
    }
  }
  activeHit = 0;
  return nullptr;
}

// With no tool chosen, a nonzero mode selects a study and mode 0 tests only the one already
// selected. With a tool chosen, a nonzero mode places a new study at the point. LineStudyHit
// always goes together with activeHit, which the move, cursor and property calls pass on to the
// study.
int CQVMinuteFigure::HitTestHandle(int x, int y, CQVView* view, int mode, UINT flags) {
  const int tool = view ? view->mouseTool : 0;
  if (tool == 0 && mode) {
    // A mouse move never changes the selection: a selected study is reported without testing the
    // position, so the pointer can cross other studies without picking them up.
    if (view && view->lastMouseMessage == MouseMoveMessage) {
      if (activeLine) return LineStudyHit;
    } else {
      RedrawLineStudy(activeLine, view);
      activeLine = HitTestLineStudies(POINT{x, y}, view, flags);
      if (activeLine) {
        RedrawLineStudy(activeLine, view);
        return LineStudyHit;
      }
    }
    // The shift by one keeps index 0 apart from the 0 that the other paths return for no hit.
    return HitTestIndex(x, y, true) + 1;
  }
  if (tool == 0) {
    if (activeLine) {
      int hit = activeLine->HitTestHandle(x, y, view, 0, flags);
      if (hit != 0) {
        activeHit = hit;
        if (view) view->RedrawObject(this);
        return LineStudyHit;
      }
    }
    activeHit = 0;
    return 0;
  }
  if (!mode) {
    activeHit = 0;
    return 0;
  }
  if (tool == RubberBandTool) {
    TrackDrag(0, x, y, nullptr);
    return -1;
  }
  // The tool number is also the study's type id. The new study gets its type's default size: a
  // press at 100, 50 with width 40 and height 20 gives the rectangle 100, 50, 140, 70.
  const LineStudyType* type = FindLineStudyType(tool);
  CLineStudy* study = type ? CreateLineStudy(tool, RECT{x, y, x + type->width, y + type->height}) : nullptr;
  if (!study) {
    activeHit = 0;
    return 0;
  }
  study->typeId = tool;
  study->SetName(type->name);
  study->SetView(view);
  // The handle count serves as the grabbed handle, so a drag that follows goes to that handle
  // through MoveLineStudyHandle.
  activeHit = type->handles;
  lineStudies.push_back(study);
  RedrawLineStudy(activeLine, view);
  activeLine = study;
  RedrawLineStudy(study, view);
  // The view cannot be null here, since without one the tool is 0 and an earlier branch has
  // returned.
  view->mouseTool = PlacedStudyTool;
  return LineStudyHit;
}

int CQVMinuteFigure::MoveLineStudyHandle(int hit, int x, int y, UINT flags, int extra) {
  if (hit != LineStudyHit || !activeLine) return 0;
  // ClipCursor confines the pointer for the whole desktop and stays in force after this call
  // returns.
  if (ownView_ && ownView_->GetSafeHwnd()) {
    RECT limit{};
    if (GetDragLimitRect(limit, x, y)) ::ClipCursor(&limit);
  }
  return activeLine->MoveHandleTo(activeHit, x, y, flags, extra);
}

void CQVMinuteFigure::MoveHandleTo(int handle, int x, int y, CQVView* view, int extra) {
  MoveLineStudyHandle(handle, x, y, 0, extra);
}

void CQVMinuteFigure::ShowProperties(int hit, CQVView* view) {
  if (hit != LineStudyHit || !activeLine) return;
  // Taken before the properties open, so the study still knows its old position if they change it.
  activeLine->previousRect = activeLine->GetRect();
  activeLine->ShowProperties(activeHit, view);
}

HCURSOR CQVMinuteFigure::GetHandleCursor(int hit) {
  if (hit != LineStudyHit || !activeLine) return nullptr;
  return activeLine->GetHandleCursor(activeHit);
}

// The study leaves the list before the redraw and is freed after it, so the redraw neither finds
// it in the list nor meets a freed pointer in activeLine. A null activeLine is not found and
// changes nothing.
void CQVMinuteFigure::DeleteActiveLineStudy(CQVView* view) {
  auto found = std::find(lineStudies.begin(), lineStudies.end(), activeLine);
  if (found == lineStudies.end()) return;
  lineStudies.erase(found);
  redrawRect_ = rect_;
  if (view) view->RedrawObject(this);
  delete activeLine;
  activeLine = nullptr;
}

void CQVMinuteFigure::ClearLineStudies() {
  for (CLineStudy* study : lineStudies) delete study;
  lineStudies.clear();
  activeLine = nullptr;
  activeHit = 0;
}

void CQVMinuteFigure::DeleteAllLineStudies(CQVView* view) {
  for (CLineStudy* study : lineStudies) {
    RedrawLineStudy(study, view);
    delete study;
  }
  lineStudies.clear();
  activeLine = nullptr;
  if (view) view->RedrawObject(this);
}

int CQVMinuteFigure::OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) {
  if (!activeLine || !view) return 0;
  // Delete removes a study only if it is in the list; otherwise the key goes to the study like any
  // other key.
  if (key == DeleteKey && std::find(lineStudies.begin(), lineStudies.end(), activeLine) != lineStudies.end()) {
    DeleteActiveLineStudy(view);
    return 1;
  }
  return activeLine->OnKey(key, repeat, flags, view);
}

// A nonzero force lets the commands on the whole list run without a selection. Kinds 0, 1 and 2
// need a selected study and still return 0 without one. Kind 5 does nothing but answer 1, and kind
// 6 returns the number of studies.
int CQVMinuteFigure::LineStudyCommand(CQVView* view, int kind, int force) {
  if (!view || (!force && !activeLine)) return 0;
  switch (kind) {
    case 0:
      if (!activeLine) return 0;
      ShowProperties(LineStudyHit, view);
      return 1;
    case 1:
      return CopyLineStudy(activeLine, view);
    case 2:
      if (!activeLine) return 0;
      DeleteActiveLineStudy(view);
      return 1;
    case 3:
      if (lineStudies.empty()) return 0;
      DeleteAllLineStudies(view);
      return 1;
    case 4:
      if (lineStudies.empty()) return 0;
      view->ShowLineStudyList(this);
      return 1;
    case 5:
      return 1;
    case 6:
      return static_cast<int>(lineStudies.size());
    default:
      return 0;
  }
}

int CQVMinuteFigure::SetActiveLineStudy(CLineStudy* study, CQVView* view, int kind, int force) {
  if (!study) return 0;
  RedrawLineStudy(activeLine, view);
  activeLine = study;
  RedrawLineStudy(study, view);
  return LineStudyCommand(view, kind, force);
}

int CQVMinuteFigure::CopyLineStudy(CLineStudy* source, CQVView* view) {
  if (!source) return 0;
  RECT moved = source->GetRect();
  // The copy is shifted so it does not hide its source: 100, 50, 140, 70 becomes 110, 60, 150, 80.
  OffsetRect(&moved, 10, 10);
  CLineStudy* copy = CreateLineStudy(source->typeId, moved);
  if (!copy) return 0;
  copy->CopyFrom(*source);
  copy->owner = this;
  copy->SetView(view);
  lineStudies.push_back(copy);
  activeLine = copy;
  RedrawLineStudy(copy, view);
  // Set after CopyFrom, so the shifted position stands whatever was taken from the source.
  copy->SetRect(moved, view);
  return 1;
}

void CQVMinuteFigure::DrawLineStudies(CDC* dc, const RECT& clip) {
  for (CLineStudy* study : lineStudies) study->Draw(dc, clip);
}

// The format is a 32-bit count, then for each study its type id and its own data. The id comes
// first because loading needs it to create the object that reads the rest. Loading appends to
// lineStudies, and studies read before a failure stay there.
void CQVMinuteFigure::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive << static_cast<int32_t>(lineStudies.size());
    for (CLineStudy* study : lineStudies) {
      archive << static_cast<int32_t>(study->typeId);
      study->Serialize(archive);
    }
    return;
  }
  int32_t count = 0;
  archive >> count;
  for (int32_t i = 0; i < count; ++i) {
    int32_t typeId = 0;
    archive >> typeId;
    CLineStudy* study = CreateLineStudy(typeId, RECT{});
    // The record of an unknown type has no length to skip: the rest of the
    // file cannot be read.
    if (!study) AfxThrowArchiveException(CArchiveException::badClass);
    try {
      study->Serialize(archive);
    } catch (...) {
      // The study is not in the list yet, so nothing else would free it.
      delete study;
      throw;
    }
    study->SetView(ownView_);
    study->typeId = typeId;
    study->owner = this;
    lineStudies.push_back(study);
    RedrawLineStudy(study, ownView_);
    study->SetRect(study->GetRect(), ownView_);
  }
}

// An empty result means that nothing is stored for this figure or contract. Code 600000 gives
// 600000.dawline, while a K-line figure puts an underscore and its period text before the
// extension, so each period has its own file.
CString CQVMinuteFigure::GetLineStudyPath(const StockUserInfo* stock) const {
  if (!stock || GetObjectID() != MainPriceFigureId) return CString();
  CString code = stock->GetCode();
  code.Trim();
  if (code.IsEmpty()) return CString();
  CString path = GetSystemPath(SavedDrawingsFolder) + code;
  if (IsKLineFigure()) path += "_" + GetPeriodText();
  return path + ".dawline";
}

int CQVMinuteFigure::SerializeLineStudies(const StockUserInfo* stock, bool store) {
  CString path = GetLineStudyPath(stock);
  if (path.IsEmpty()) return 0;
  return LineStudyFile(this, path, !store);
}

int CQVMinuteFigure::LineStudyFile(CQVMinuteFigure* figure, const char* path, bool load) {
  if (!figure || !path) return 0;
  if (load) {
    CFile file;
    if (!file.Open(path, CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary)) return 0;
    bool damaged = false;
    try {
      CArchive archive(&file, CArchive::load, ArchiveBufferSize);
      figure->Serialize(archive);
      archive.Close();
    } catch (CException* error) {
      error->Delete();
      damaged = true;
    } catch (...) {
      damaged = true;
    }
    // Closed before the move below, because Windows does not rename a file while this handle is
    // open. MoveFileA does not replace an existing target either, so an older .bad file is deleted
    // first.
    file.Close();
    if (!damaged) return 1;
    // Kept aside, so the next store does not overwrite what the user drew.
    CString kept = CString(path) + ".bad";
    ::DeleteFileA(kept);
    ::MoveFileA(path, kept);
    return 0;
  }
  // The studies are written to memory first, so an exception while storing leaves the file on disk
  // untouched.
  CMemFile memory;
  try {
    CArchive archive(&memory, CArchive::store, ArchiveBufferSize);
    figure->Serialize(archive);
    // Close flushes the archive's buffer into the memory file; the length read below would
    // otherwise fall short.
    archive.Close();
  } catch (CException* error) {
    error->Delete();
    return 0;
  } catch (...) {
    return 0;
  }
  // Read before Detach, which resets the length and hands the buffer over to be freed here.
  const ULONGLONG length = memory.GetLength();
  BYTE* bytes = memory.Detach();
  std::string data(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  free(bytes);
  // An empty list still writes its count, four zero bytes, so deleting the last study does replace
  // the old file.
  if (data.empty()) return 1;
  return platform::ReplaceFileContents(platform::NativePath(path), data) ? 1 : 0;
}
