/*
 * Owns the chart settings at run time and hands out pointers into them. The first GetPublicData
 * call builds the object with its formula objects and zoom factor, but the items appear only when
 * InitProperties runs, and id lookups before that answer null. Vectors of unique_ptr own the
 * built-in items, the live lists refer to them by plain pointer, and separate copies keep the
 * starting values. The data tip and AxisInk read the same items, so the items must outlive
 * whatever holds their addresses.
 */
#include "quotation/chart/ChartSettings.h"

#include <algorithm>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/BuiltInItems.h"
#include "quotation/chart/ChartView.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"

const char* const FontZoomKey = "Software\\Sandcove Corp\\Client Software\\Pelvane股票分析软件\\Font Settings";
const char* const FontZoomValue = "Font Zoom";

uint64_t CPublicData::defaultChartFlags = StartChartFlags;

namespace {
constexpr UINT SharedMarksBitmap = 28601;
constexpr COLORREF SharedMarksMask = RGB(0, 128, 128);
constexpr int SharedMarkWidth = 16;
constexpr int16_t ReportTipBackId = 139;
constexpr int16_t ReportTipTextId = 140;
constexpr int16_t ReportTipFontId = 2018;
constexpr int16_t TipTextFontId = 2022;
constexpr int16_t TipTitleFontId = 2021;
constexpr int16_t TipTextBackId = 123;
constexpr int16_t TipTextForeId = 124;
constexpr int16_t TipTitleBackId = 121;
constexpr int16_t TipTitleForeId = 122;
constexpr UINT BorderCursorFirst = 28542;
constexpr UINT DragCursor = 28546;
constexpr UINT PanelCursor = 28562;
}  // namespace

// The object is built on the first call and destroyed at program exit, which is when its
// destructor saves the zoom factor.
CPublicData* GetPublicData() {
  static CPublicData data;
  return &data;
}

CPublicData::CPublicData() : selfBlockName_("自选板块"), downloadFiles_{"notice.txt:系统公告"} {
  CreateFormulaObjects();
  LoadFontZoom();
}

CPublicData::~CPublicData() {
  DeleteFormulaObjects();
  SaveFontZoom();
}

void CPublicData::LoadFontZoom() {
  fontZoom = 1.0f;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, FontZoomKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  float value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  // The factor is stored as the raw bytes of a float, so a value of another size is ignored and
  // 1.0 stays.
  if (RegQueryValueExA(key, FontZoomValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
      size == sizeof value && value != 0.0f)
    fontZoom = value;
  RegCloseKey(key);
}

void CPublicData::SaveFontZoom() const {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, FontZoomKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegSetValueExA(key, FontZoomValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&fontZoom), sizeof fontZoom);
  RegCloseKey(key);
}

// Without a list the function returns before the copy is made, so an unlisted item has no default.
// When all calls use the same list, the entry at position n of the defaults belongs to the item at
// position n of that list.
void CPublicData::RegisterColor(ColorProperty* item, std::vector<ColorProperty*>* list) {
  if (!item || !list) return;
  list->push_back(item);
  colorDefaults_.emplace_back(new ColorProperty(*item));
}

void CPublicData::RegisterFont(FontProperty* item, std::vector<FontProperty*>* list) {
  if (!item || !list) return;
  list->push_back(item);
  // Zeroed first because GetLogFont may fail. An entry is then still added, which keeps the
  // defaults in step with the list.
  LOGFONT description{};
  item->GetLogFont(description);
  fontDefaults_.push_back(description);
}

void CPublicData::RegisterSetting(QelSettingProperty* item) {
  if (!item) return;
  settingList_.push_back(item);
  settingsMap_.emplace(item->number, item);  // the first item under a number stays
  settingDefaults_.emplace_back(new QelSettingProperty(*item));
}

void CPublicData::RegisterBuiltInItems() {
  for (const BuiltInColor& row : BuiltInColors()) {
    // A tagged entry carries a system colour index in its remaining bits. It is resolved once,
    // here, so a later change of the Windows colours does not reach the item.
    COLORREF colour =
        (row.colour & SystemColorTag) ? GetSysColor(static_cast<int>(row.colour & ~SystemColorTag)) : row.colour;
    ColorProperty* item;
    if (row.lineStyle) {
      lineStyles_.emplace_back(new CLineProperty(row.id, colour, row.penStyle, row.penWidth, row.name));
      // The raw pointer stays valid as the vector grows, because only the unique_ptr moves and not
      // the item it owns.
      item = lineStyles_.back().get();
    } else {
      colorItems_.emplace_back(new ColorProperty(row.id, colour, row.penStyle, row.penWidth, row.name));
      item = colorItems_.back().get();
    }
    RegisterColor(item, row.listed ? &colorList_ : nullptr);
  }
  for (const BuiltInFont& row : BuiltInFonts()) {
    CFont* font = CreateFontObject(row.face, row.height, row.bold ? FontObjectFlag::Bold : 0);
    fontItems_.emplace_back(new FontProperty(row.id, font, row.name));
    RegisterFont(fontItems_.back().get(), row.listed ? &fontList_ : nullptr);
  }
  for (const BuiltInSetting& row : BuiltInSettings()) {
    settingItems_.emplace_back(new QelSettingProperty(row.name, row.id, row.kind, row.number, row.value));
    RegisterSetting(settingItems_.back().get());
  }
}

int CPublicData::InitProperties() {
  GetSettingVariableMap();
  CleanBlockDefinitions();
  // Plots and views keep the items' addresses: a second call keeps them.
  if (colorItems_.empty()) RegisterBuiltInItems();
  LoadCursors();
  priceDecimals = DefaultPriceDecimals;
  // Only the low half changes: 0x00000804 | 0x615712FA gives 0x61571AFE, while the high half
  // 0x00008288 stays.
  defaultChartFlags |= InitialFlagBits;
  // A repeated call keeps the items but resets the live flags to the defaults, dropping changes
  // made to them since.
  chartFlags = defaultChartFlags;
  // The references and the tip style are looked up by id, so they must come after registration;
  // otherwise they would be null.
  reportTipBack = FindColorProperty(ReportTipBackId);
  reportTipText = FindColorProperty(ReportTipTextId);
  reportTipFont = FindFontProperty(ReportTipFontId);
  StyleDataTip();
  return 1;
}

void CPublicData::LoadCursors() {
  HINSTANCE resources = AfxGetResourceHandle();
  auto load = [resources](UINT id) { return ::LoadCursor(resources, MAKEINTRESOURCE(id)); };
  // The arrow belongs to Windows and needs a null instance, unlike the others, which come from the
  // program's resources.
  cursors_.arrow = ::LoadCursor(nullptr, IDC_ARROW);
  for (int i = 0; i < 4; ++i) cursors_.border[i] = load(BorderCursorFirst + i);
  cursors_.drag[0] = cursors_.drag[1] = load(DragCursor);
  cursors_.panel = load(PanelCursor);
}

// The tip keeps the colours' addresses, so later changes of the items
// reach it without another call.
void CPublicData::StyleDataTip() {
  FontProperty* text = FindFontProperty(TipTextFontId);
  FontProperty* title = FindFontProperty(TipTitleFontId);
  ColorProperty* back = FindColorProperty(TipTextBackId);
  ColorProperty* fore = FindColorProperty(TipTextForeId);
  ColorProperty* titleBack = FindColorProperty(TipTitleBackId);
  ColorProperty* titleFore = FindColorProperty(TipTitleForeId);
  SetDataTipStyle(text ? text->font : nullptr, title ? title->font : nullptr, back ? &back->colour : nullptr,
                  fore ? &fore->colour : nullptr, titleBack ? &titleBack->colour : nullptr,
                  titleFore ? &titleFore->colour : nullptr);
}

void CPublicData::HideDataTip() { PopupDataTip(0, 0, CString(), CString(), 0, nullptr, TRUE); }

ColorProperty* CPublicData::FindColorProperty(int id) {
  // Ids are 16 bits wide, so a larger argument is cut down before comparing: 65541 looks for 5.
  int16_t wanted = static_cast<int16_t>(id);
  // Tries the id as a list position first, which saves the scan where ids and positions agree. The
  // id check is needed because a list with gaps or another order would give the wrong item; the
  // scan below covers those cases and negative ids.
  if (wanted >= 0 && wanted < static_cast<int>(colorList_.size())) {
    ColorProperty* direct = colorList_[wanted];
    if (direct && direct->id == wanted) return direct;
  }
  for (ColorProperty* item : colorList_)
    if (item && item->id == wanted) return item;
  return nullptr;
}

FontProperty* CPublicData::FindFontProperty(int id) {
  for (FontProperty* item : fontList_)
    if (item && item->id == static_cast<int16_t>(id)) return item;
  return nullptr;
}

QelSettingProperty* CPublicData::FindSettingProperty(int id) {
  for (QelSettingProperty* item : settingList_)
    if (item && item->id == static_cast<int16_t>(id)) return item;
  return nullptr;
}

// Searches by the item's number, not its id. Of several items sharing a number only the first
// registered is found here; the others can be reached through FindSettingProperty.
QelSettingProperty* CPublicData::GetSettingProperty(uint32_t number) {
  auto found = settingsMap_.find(number);
  return found == settingsMap_.end() ? nullptr : found->second;
}

// The index is a position in the line styles in table order, not an item id.
CLineProperty* CPublicData::GetLineProperty(int index) {
  int16_t position = static_cast<int16_t>(index);
  if (position < 0 || position >= static_cast<int>(lineStyles_.size())) return nullptr;
  return lineStyles_[position].get();
}

// Scans the owning vectors instead of the live list, so unlisted items are found too. Plain
// colours come first and win if a line style has the same id.
ColorProperty* CPublicData::GetColorItem(int id) {
  for (auto& item : colorItems_)
    if (item->id == static_cast<int16_t>(id)) return item.get();
  for (auto& item : lineStyles_)
    if (item->id == static_cast<int16_t>(id)) return item.get();
  return nullptr;
}

FontProperty* CPublicData::GetFontItem(int id) {
  for (auto& item : fontItems_)
    if (item->id == static_cast<int16_t>(id)) return item.get();
  return nullptr;
}

int CPublicData::RegisterSharedObjects(const std::vector<void*>& extras) {
  // A filled table is left alone, so extras passed on a later call are ignored.
  if (!sharedObjects_.empty()) return static_cast<int>(sharedObjects_.size());
  AddFormulaObjects();
  sharedObjects_.push_back(&lineStyles_);
  CBitmap marks;
  if (!marks.LoadBitmap(SharedMarksBitmap) ||
      !imageList_.Create(SharedMarkWidth, SharedMarkWidth, ILC_COLOR24 | ILC_MASK, 0, 4) ||
      imageList_.Add(&marks, SharedMarksMask) < 0)
    AfxMessageBox("图片装入不成功,和图片相关的显示将无法进行!");
  // Added even when loading failed, because a skipped entry would shift every extra one position
  // down.
  sharedObjects_.push_back(&imageList_);
  for (void* extra : extras) {
    if (!extra) break;
    sharedObjects_.push_back(extra);
  }
  return static_cast<int>(sharedObjects_.size());
}

void CPublicData::ReleaseSharedTables() {
  {
    StockListRebuild listRebuild;  // the views hold none of the records after
    FreeAllBourseInfo();
  }
  // Runs after the inner block has closed, so the rebuild object is already gone when the store is
  // released.
  ReleaseDiskInstance();
  ClearFinanceTable(true);
  ClearChuQuanTable(true);
}

CBrush* CPublicData::GetSolidBrush(COLORREF colour) {
  // There is one brush for all callers, so each call replaces the previous colour. Use the brush
  // before asking for another, and do not leave it selected in a device context. The old handle
  // must go first, as a CBrush holds only one.
  solidBrush_.DeleteObject();
  solidBrush_.CreateSolidBrush(colour);
  return &solidBrush_;
}

int CPublicData::IsZoomAtLimit(bool grow) const { return grow ? (fontZoom + 0.1f >= 1.3f) : (fontZoom - 0.1f <= 0.7f); }

int CPublicData::StepZoom(int steps) {
  // Zero steps means reset to 1.0; the answer tells whether that changed anything.
  if (steps == 0) {
    bool changed = fontZoom != 1.0f;
    fontZoom = 1.0f;
    return changed ? 1 : 0;
  }
  float next = fontZoom + steps * 0.1f;
  // A small tolerance keeps 1.3 and 0.7 reachable in float steps.
  if (next < 0.7f - 1e-4f || next > 1.3f + 1e-4f) return 0;
  fontZoom = next;
  return 1;
}

namespace {
constexpr int AxisTickItem = 22, AxisTextItem = 24;

const ColorProperty* AxisItem(int id) { return GetPublicData()->GetColorItem(id); }
}  // namespace

AxisInk::AxisInk(CDC* dc, COLORREF tickFallback, COLORREF textFallback) : dc_(dc) {
  const ColorProperty* tick = AxisItem(AxisTickItem);
  // A pen style of -1 marks a colour without a pen, so negative styles fall back to a solid line
  // in the item's colour.
  pen_.CreatePen(tick && tick->penStyle >= 0 ? tick->penStyle : PS_SOLID, tick ? std::max(tick->penWidth, 1) : 1,
                 tick ? tick->colour : tickFallback);
  previousPen_ = dc_->SelectObject(&pen_);
  const ColorProperty* text = AxisItem(AxisTextItem);
  previousColour_ = dc_->SetTextColor(text ? text->colour : textFallback);
}

AxisInk::~AxisInk() {
  dc_->SetTextColor(previousColour_);
  // The old pen goes back before pen_ is destroyed, since a GDI pen must not be deleted while
  // selected. The device context must therefore outlive this object.
  dc_->SelectObject(previousPen_);
}
