#include "quotation/kline/GannAnalysis.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {
constexpr int BackgroundItem = 4, TextItem = 5, LineItem = 18;
constexpr int NumberFont = 2010, TitleFont = 2013;
constexpr COLORREF CrossColour = 0xC8C800, DiagonalColour = 0xC80000, CentreColour = 0x0000C8,
                   SelectionColour = 0xFF64C8;
constexpr UINT ShowTipCommand = 30021;
constexpr int ScrollStep = 2;

COLORREF ItemColour(int id, COLORREF fallback) {
  ColorProperty* item = GetPublicData()->FindColorProperty(id);
  return item ? item->GetColor() : fallback;
}

bool FontOf(int id, LOGFONT& font) {
  FontProperty* item = GetPublicData()->FindFontProperty(id);
  return item && item->font && item->font->GetLogFont(&font);
}
}  // namespace

// ---- the tool base

CDrawGannBase::CDrawGannBase()
    : textColour(ItemColour(TextItem, RGB(255, 255, 255))),
      background(ItemColour(BackgroundItem, RGB(0, 0, 0))),
      lineColour(ItemColour(LineItem, RGB(128, 0, 0))) {
  startDate = static_cast<int>(GetTodayNumber());
}

void CDrawGannBase::UpdateRects(const RECT& rect) {
  title_ = RECT{rect.left, rect.top, rect.right, std::min<LONG>(rect.top + gann::TitleHeight, rect.bottom)};
  body_ = RECT{rect.left, title_.bottom, rect.right, rect.bottom};
}

RECT CDrawGannBase::ZoomedBody() const {
  return RECT{body_.left, body_.top, body_.left + (body_.right - body_.left) * zoom / 10,
              body_.top + (body_.bottom - body_.top) * zoom / 10};
}

void CDrawGannBase::Layout() {
  if (layoutValid || IsRectEmpty(&body_)) return;
  layoutValid = true;
  DoLayout();
}

void CDrawGannBase::Draw(CDC*, const RECT&) {
  UpdateRects(rect_);
  Layout();
}

void CDrawGannBase::DrawTitle(CDC* dc) {
  if (!dc) return;
  dc->FillSolidRect(&title_, background);
  CFont own;
  LOGFONT logFont;
  CFont* old = nullptr;
  if (FontOf(TitleFont, logFont) && own.CreateFontIndirect(&logFont)) old = dc->SelectObject(&own);
  const COLORREF oldColour = dc->SetTextColor(RGB(255, 255, 255) ^ (background & 0xFFFFFF));
  RECT text = title_;
  text.left += 1;
  dc->DrawText(GetTitle(), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  dc->SetTextColor(oldColour);
  CPen dotted(PS_DOT, 1, lineColour);
  CPen* oldPen = dc->SelectObject(&dotted);
  dc->MoveTo(title_.left, title_.bottom - 1);
  dc->LineTo(title_.right, title_.bottom - 1);
  dc->SelectObject(oldPen);
  if (old) dc->SelectObject(old);
}

int CDrawGannBase::GetDataTip(DataTipInfo& tip, POINT) {
  tip.title.Empty();
  tip.text = "江恩分析公具";
  return 1;
}

int CDrawGannBase::OnLButtonDown(UINT, int x, int y, CQVView*) {
  const POINT point{x, y};
  if (!PtInRect(&body_, point) && !ownView_) return 0;
  dragging = true;
  dragX = x;
  dragY = y;
  return 1;
}

int CDrawGannBase::OnMouseMove(UINT, int x, int y, CQVView*) {
  if (!dragging) return 1;
  if (!ownView_ || !ownView_->GetSafeHwnd()) return 0;
  scrollX += x - dragX;
  scrollY += y - dragY;
  dragX = x;
  dragY = y;
  ownView_->RedrawObject(this);
  return 1;
}

int CDrawGannBase::OnLButtonUp(UINT, int, int, CQVView*) {
  dragging = false;
  return 1;
}

int CDrawGannBase::OnLButtonDblClk(UINT, int x, int y, CQVView*) {
  const POINT point{x, y};
  if (PtInRect(&title_, point)) EditParams();
  else SelectCellAt(1, x, y);
  return 0;
}

// ---- the square

int CDrawGannSquare::showNumbers = 0;
int CDrawGannSquare::pricesFit = 1;

CDrawGannSquare::CDrawGannSquare() {
  SetObjectID(gann::SquareId, 2);
  SetHelpID("[江恩正方]");
}

CString CDrawGannSquare::GetTitle() const {
  CString format, title;
  format.Format("江恩正方   起始价格:%%.%df   变换系数:%%.3f   格数:%%d   %%s   %%s   ", decimals);
  title.Format(format, static_cast<double>(startPrice), static_cast<double>(step), columns,
               algorithm == 0 ? "阻力位" : "支撑位", arrangement == 0 ? "逆时针螺旋排列" : "普通排列");
  title += showNumbers || !pricesFit ? "显示编号" : "显示价格";
  return title;
}

void CDrawGannSquare::DoLayout() {
  columns = rows = std::max(1, std::min(columns, 25));
  for (auto& column : numbers_)
    for (int& cell : column) cell = 0;
  const int total = columns * rows;
  if (arrangement == 1) {
    // column by column, each from the bottom row up
    int number = 1;
    for (int x = 0; x < columns; ++x)
      for (int y = rows - 1; y >= 0; --y) numbers_[x][y] = number++;
  } else {
    const int cx = columns / 2, cy = rows / 2;
    int x = cx, y = cy;
    numbers_[x][y] = 1;
    ++x;
    for (int number = 2; number <= total && x >= 0 && x < columns && y >= 0 && y < rows; ++number) {
      numbers_[x][y] = number;
      const int dx = std::abs(x - cx), dy = std::abs(y - cy);
      if (x >= cx && y >= cy) {
        if (dx <= dy) ++x;
        else --y;
      } else if (x >= cx) {
        if (dx <= dy) --x;
        else --y;
      } else if (y >= cy) {
        if (dx <= dy) ++x;
        else ++y;
      } else {
        if (dx < dy) --x;
        else ++y;
      }
    }
  }
  cells_.clear();
  for (int number = 1; MakeCell(number); ++number) {
  }
}

bool CDrawGannSquare::MakeCell(int number) {
  if (number < 1 || number > columns * rows) return false;
  CellParam cell;
  cell.number = number;
  int column = -1, row = -1;
  for (int x = 0; x < columns && column < 0; ++x)
    for (int y = 0; y < rows; ++y)
      if (numbers_[x][y] == number) {
        column = x;
        row = y;
        break;
      }
  if (column < 0) {
    WriteRunLogFailure("DrawGannSquare", 615, "GetDescStr() get rect error");
    return false;
  }
  const RECT body = ZoomedBody();
  const int w = (body.right - body.left) / columns, h = (body.bottom - body.top) / rows;
  cell.rect.left = column * w + body.left + 2;
  cell.rect.top = row * h + body.top + 2;
  cell.rect.right = cell.rect.left + w - 2;
  cell.rect.bottom = cell.rect.top + h - 2;
  const int k = number - 1;
  const float base = startPrice != 0 ? startPrice : 1.0f;
  const float price = algorithm == 0 ? startPrice + step * k : startPrice - step * k;
  snprintf(cell.priceText, sizeof cell.priceText, "%.3f", static_cast<double>(price));
  cell.percentage = (price - base) * 100 / base;
  cell.degrees = k * 0.36f;
  cells_.push_back(cell);
  return true;
}

int CDrawGannSquare::NumberAt(int x, int y) const {
  RECT body = ZoomedBody();
  OffsetRect(&body, scrollX, scrollY);
  const int w = (body.right - body.left) / std::max(columns, 1), h = (body.bottom - body.top) / std::max(rows, 1);
  const POINT point{x, y};
  if (w <= 0 || h <= 0 || !PtInRect(&body, point)) return 0;
  const int column = std::min((x - body.left) / w, static_cast<LONG>(columns - 1));
  const int row = std::min((y - body.top) / h, static_cast<LONG>(rows - 1));
  return numbers_[column][row];
}

int CDrawGannSquare::SelectCellAt(int, int x, int y) {
  const int number = NumberAt(x, y);
  if (number < 0 || number > static_cast<int>(cells_.size())) return 0;
  selected = number;
  if (ownView_) ownView_->RedrawObject(this);
  return 1;
}

int CDrawGannSquare::GetDataTip(DataTipInfo& tip, POINT point) {
  tip.title.Empty();
  tip.text.Empty();
  const int number = NumberAt(point.x, point.y);
  if (number < 1 || number > static_cast<int>(cells_.size())) return 0;
  const CellParam& cell = cells_[static_cast<size_t>(number - 1)];
  tip.title = "江恩工具";
  tip.text.Format("编号：%d\r\n数据：%s\r\n度数：%.2f\r\n百分比：%.2f%%", cell.number, cell.priceText,
                  static_cast<double>(cell.degrees), static_cast<double>(cell.percentage));
  return 1;
}

void CDrawGannSquare::Draw(CDC* dc, const RECT& clip) {
  CDrawGannBase::Draw(dc, clip);
  if (!dc) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->FillSolidRect(&rect_, background);
  // the font: the numbers' item, or a small one when the widest text does
  // not fit a cell
  LOGFONT logFont{};
  const bool haveFont = FontOf(NumberFont, logFont);
  CString widest;
  if (showNumbers) widest.Format("%d", columns * rows);
  else
    widest.Format("%.3f", static_cast<double>(algorithm == 1 ? startPrice : startPrice + (columns * rows - 1) * step));
  const int cellWidth = (ZoomedBody().right - ZoomedBody().left) / std::max(columns, 1);
  pricesFit = 1;
  auto made = std::make_unique<CFont>();
  if (cellWidth < dc->GetTextExtent(widest).cx) {
    LOGFONT small = logFont;
    small.lfHeight = 12;
    small.lfWidth = 4;
    made->CreateFontIndirect(&small);
  } else if (haveFont) {
    made->CreateFontIndirect(&logFont);
  } else {
    made->CreateStockObject(DEFAULT_GUI_FONT);
  }
  font = std::move(made);
  CFont* oldFont = dc->SelectObject(font.get());
  if (!showNumbers) pricesFit = cellWidth - 2 >= dc->GetTextExtent(widest).cx ? 1 : 0;
  const int cx = columns / 2, cy = rows / 2;
  CPen border(PS_SOLID, 1, lineColour);
  CPen* oldPen = dc->SelectObject(&border);
  const COLORREF oldColour = dc->SetTextColor(textColour);
  for (int x = 0; x < columns; ++x)
    for (int y = 0; y < rows; ++y) {
      const int number = numbers_[x][y];
      if (number < 1 || number > static_cast<int>(cells_.size())) continue;
      COLORREF fill;
      if (x == cx && y == cy) fill = CentreColour;
      else if (number == selected) fill = SelectionColour;
      else if (x != cx && y != cy) fill = std::abs(x - cx) == std::abs(y - cy) ? DiagonalColour : background;
      else fill = CrossColour;
      const CellParam& cell = cells_[static_cast<size_t>(number - 1)];
      RECT place = cell.rect;
      OffsetRect(&place, scrollX, scrollY);
      RECT shown;
      if (!IntersectRect(&shown, &place, &body_)) continue;
      dc->FillSolidRect(&place, fill);
      CString text;
      if (showNumbers || !pricesFit) text.Format("%d", number);
      else text = cell.priceText;
      dc->DrawText(text, &place, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      dc->MoveTo(place.left, place.top);
      dc->LineTo(place.right, place.top);
      dc->LineTo(place.right, place.bottom);
      dc->LineTo(place.left, place.bottom);
      dc->LineTo(place.left, place.top);
    }
  dc->SetTextColor(oldColour);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldFont);
  DrawTitle(dc);
  dc->SetBkMode(oldMode);
}

// ---- the pane

CCutGannAnalysis::CCutGannAnalysis(CQVView* view, StockUserInfo* stock) : CCutBase(RECT{}) {
  SetView(view);
  AddStyle(0x3000);
  if (stock) CQVDrawObj::SetStock(stock);
}

void CCutGannAnalysis::SetDisplayRequest(const DisplayRequest* request) {
  if (request) request_ = *request;
}

void CCutGannAnalysis::ShowTool(StockUserInfo* stock) {
  if (tool_) tool_->Show(0, nullptr);
  tool_ = nullptr;
  const int32_t kind = static_cast<int32_t>(request_.flags & 0xFFFF);
  const uint32_t id = kind == gann::SquareKind ? gann::SquareId : kind == gann::HexagonKind ? gann::HexagonId : 0;
  if (!id) return;
  for (CQVDrawObj* child : GetFigures())
    if (child->GetObjectID() == id) tool_ = dynamic_cast<CDrawGannBase*>(child);
  bool made = false;
  if (!tool_ && kind == gann::SquareKind) {
    tool_ = new CDrawGannSquare;
    made = true;
  }
  if (!tool_) return;  // the hexagon is not built
  tool_->SetView(ownView_);
  tool_->SetParentCut(this);
  double unit = 1000.0;
  int decimals = 2;
  if (stock && GetBaseMainFrame(ownView_)) {
    const int own = GetPriceUnit(&stock->codeInfo);
    unit = own != 0 ? own : 1000.0;
    decimals = GetPriceDecimals(&stock->codeInfo);
  }
  if (stock) tool_->startPrice = static_cast<float>(stock->prevClose / unit);
  tool_->decimals = static_cast<int16_t>(decimals);
  tool_->layoutValid = false;
  if (made) AddFigure(tool_);
  tool_->Show(1, nullptr);
  tool_->CQVDrawObj::SetRect(rect_, nullptr);
}

int CCutGannAnalysis::SetRect(const RECT& rect, CQVView* view) {
  CQVDrawObj::SetRect(rect, view);
  if (tool_) {
    tool_->CQVDrawObj::SetRect(rect, nullptr);
    tool_->layoutValid = false;
  }
  return 1;
}

void CCutGannAnalysis::Draw(CDC* dc, const RECT& clip) {
  if (tool_ && tool_->IsVisible()) tool_->Draw(dc, clip);
}

int CCutGannAnalysis::OnKeyDown(UINT key, UINT, UINT, CQVView* view) {
  CQVView* own = view ? view : ownView_;
  if (!own || !tool_) return 0;
  auto zoomTo = [&](int zoom) {
    zoom = std::max(gann::MinZoom, std::min(zoom, gann::MaxZoom));
    if (zoom != tool_->zoom) {
      tool_->zoom = zoom;
      tool_->layoutValid = false;
    }
  };
  switch (key) {
    case VK_PRIOR:
      zoomTo(tool_->zoom - 1);
      break;
    case VK_NEXT:
      zoomTo(tool_->zoom + 1);
      break;
    case VK_END:
      zoomTo(gann::DefaultZoom);
      break;
    case VK_HOME:
      tool_->scrollX = tool_->scrollY = 0;
      break;
    case VK_LEFT:
      tool_->scrollX -= ScrollStep;
      break;
    case VK_UP:
      tool_->scrollY -= ScrollStep;
      break;
    case VK_RIGHT:
      tool_->scrollX += ScrollStep;
      break;
    case VK_DOWN:
      tool_->scrollY += ScrollStep;
      break;
    default:
      return 1;
  }
  own->RedrawObject(tool_);
  return 1;
}

int CCutGannAnalysis::OnLButtonDown(UINT flags, int x, int y, CQVView* view) {
  return tool_ ? tool_->OnLButtonDown(flags, x, y, view) : 0;
}

int CCutGannAnalysis::OnLButtonUp(UINT flags, int x, int y, CQVView* view) {
  return tool_ ? tool_->OnLButtonUp(flags, x, y, view) : 0;
}

int CCutGannAnalysis::OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) {
  return tool_ ? tool_->OnLButtonDblClk(flags, x, y, view) : 0;
}

int CCutGannAnalysis::OnMouseMove(UINT flags, int x, int y, CQVView* view) {
  CCutBase::OnMouseMove(flags, x, y, view);
  return tool_ ? tool_->OnMouseMove(flags, x, y, view) : 1;
}

int CCutGannAnalysis::ShowTip(POINT point) {
  if (!tool_ || !ownView_) return 0;
  if (!tool_->GetDataTip(tip_, point)) return 0;
  return ownView_->OnObjectCommand(ShowTipCommand, &tip_);
}

CString CCutGannAnalysis::GetHelpID() const {
  const CString own = CCutBase::GetHelpID();
  return own.IsEmpty() && tool_ ? tool_->GetHelpID() : own;
}

void RegisterGannPanes() {
  RegisterPaneFactory(PaneClass::GannAnalysis, [](const PaneRequest& request) -> CCutBase* {
    return new CCutGannAnalysis(request.view, request.stock);
  });
}
