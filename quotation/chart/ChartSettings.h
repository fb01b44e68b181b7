#pragma once
// CPublicData, the one settings object of the chart library: the colour,
// line-style, font and setting items built from the built-in tables, their
// lookups, the chart flags, the font zoom factor (kept in the registry),
// the page style of "windowstyle.ini", the two-file ini helpers, the text
// and glyph helpers, and the shared objects handed to the formula library.
// GetPublicData never fails. Lookups answer null for an unknown id. Nothing
// here shows a message but the image-list failure of RegisterSharedObjects.
// Main thread only.
#include <afxcmn.h>
#include <afxwin.h>
#include <stdint.h>

#include <map>
#include <memory>
#include <vector>

#include "quotation/chart/ChartItems.h"

class CMapVariabile;
class CQVDataSource;
class CExpression;
class StockUserInfo;
class CQVBourseInfo;
struct CodeInfo;

// The registry key and value of the font zoom factor.
extern const char* const FontZoomKey;
extern const char* const FontZoomValue;

// The shared objects handed to the formula library: a pointer array object
// (its table of virtual functions, the address of its element block, its
// count), the layout in which the library reads the answer to "Compile
// Data" 0. Entries are appended in a fixed order, which the library reads
// by position.
class CSharedObjectTable : public CPtrArray {
 public:
  void push_back(void* object) { Add(object); }
  bool empty() const { return IsEmpty(); }
  size_t size() const { return static_cast<size_t>(GetSize()); }
};

// The default chart flags as the program starts (before InitProperties).
constexpr uint64_t StartChartFlags = 0x0000828800000804ull;
// What InitProperties ORs into the low half.
constexpr uint32_t InitialFlagBits = 0x615712FA;
constexpr uint32_t DefaultPageStyleId = 0x80;
constexpr uint8_t DefaultPriceDecimals = 3;

// The settings object's copy of a page style.
struct PageStyleInfo {
  uint32_t id = DefaultPageStyleId;
  CString name;
};

class CPublicData {
 public:
  CPublicData();
  ~CPublicData();
  CPublicData(const CPublicData&) = delete;
  CPublicData& operator=(const CPublicData&) = delete;

  // Builds the items from the built-in tables (once: later calls keep the
  // items, whose addresses the charts hold) and sets the flags and
  // references; answers 1.
  int InitProperties();

  // ---- lookups
  ColorProperty* FindColorProperty(int id);
  FontProperty* FindFontProperty(int id);
  QelSettingProperty* FindSettingProperty(int id);
  QelSettingProperty* GetSettingProperty(uint32_t number);
  CLineProperty* GetLineProperty(int index);
  // Every built-in colour item, listed or not (the members); null when unknown.
  ColorProperty* GetColorItem(int id);
  FontProperty* GetFontItem(int id);
  const std::vector<ColorProperty*>& GetColorList() const { return colorList_; }
  const std::vector<FontProperty*>& GetFontList() const { return fontList_; }
  const std::vector<QelSettingProperty*>& GetSettingList() const { return settingList_; }
  const std::vector<std::unique_ptr<ColorProperty>>& GetColorDefaults() const { return colorDefaults_; }
  const std::vector<std::unique_ptr<QelSettingProperty>>& GetSettingDefaults() const { return settingDefaults_; }
  CString GetSelfBlockName() const { return selfBlockName_; }

  // ---- registration (the live list may be null: the item is not listed)
  void RegisterColor(ColorProperty* item, std::vector<ColorProperty*>* list);
  void RegisterFont(FontProperty* item, std::vector<FontProperty*>* list);
  void RegisterSetting(QelSettingProperty* item);

  // ---- flags, decimals, zoom
  uint64_t chartFlags = 0;
  static uint64_t defaultChartFlags;
  uint8_t priceDecimals = 0;
  float fontZoom = 1.0f;
  // The registry value, 1.0 when it is missing or 0.0.
  void LoadFontZoom();
  // Written only when the key exists.
  void SaveFontZoom() const;

  // ---- formulas and shared objects
  // The table handed to the formula library; filled once, then only
  // counted. The extras follow the seven own entries up to the first null.
  int RegisterSharedObjects(const std::vector<void*>& extras);
  const CSharedObjectTable& GetSharedObjects() const { return sharedObjects_; }
  CMapVariabile* GetFormulaTable() const { return formulaTable_; }
  CExpression* GetExpression(const char* name, int kind) const;
  // The common indicator list, made on first use; its order is the order
  // the indicators were added in.
  CMapVariabile* GetSettingVariableMap();
  // The formula library's callback (shared object 3): '+' adds a formula
  // value, '-' removes it, 'd' empties the list, '!' forgets the recent
  // indicators, '&' makes a formula (CExpression) the most recent one.
  static int CommonIndicatorCallback(void* object, int, int, char action);
  CString GetCommonIndicatorName(int index);
  CString GetAdjacentCommonIndicator(const char* name, bool next);
  CMapVariabile* GetExpressionParams(const char* name, int kind) const;
  CQVDataSource* GetDataSource() const { return dataSource_; }
  CImageList& GetImageList() { return imageList_; }
  // Frees the stock index's shared tables and the local store object.
  void ReleaseSharedTables();
  // Hides the shared data tip and stops its timers.
  static void HideDataTip();

  // ---- cursors, loaded by InitProperties from the program's resources
  // (null where the program carries none)
  struct Cursors {
    HCURSOR arrow = nullptr;
    HCURSOR border[4] = {};   // 28542 to 28545: the panes' border hit test and resize loop
    HCURSOR drag[2] = {};     // 28546 twice: a view dragging a chart
    HCURSOR panel = nullptr;  // 28562: detail panels
  };
  const Cursors& GetCursors() const { return cursors_; }

  // ---- page style ("windowstyle.ini" of the Setting folder)
  CString GetWindowStyleIniPath() const;
  int LoadCurrentPageStyle();
  uint32_t IsPageStyle(uint32_t mask) const { return pageStyle_.id & mask; }
  PageStyleInfo GetPageStyle() const { return pageStyle_; }
  uint8_t GetShowWindowTab() const { return showWindowTab_; }
  int SetShowWindowTab(int value);
  int SaveStyleTemplates(const char* colour, const char* font, const char* hotkey);
  int GetStyleTemplates(CString& colour, CString& font, CString& hotkey) const;
  const CStringArray& GetPageStyleNames();

  // ---- ini helpers over a file and a second file that overrides it
  // (both empty: the application's profile)
  static BOOL GetIniSectionKeys(const char* section, CStringArray& keys, const char* file, const char* second);
  static BOOL ReadIniString(const char* section, const char* key, CString& value, const char* file, const char* second);
  static BOOL WriteIniString(const char* section, const char* key, const char* value, const char* file,
                             const char* second);
  static BOOL ReadIniIntList(const char* section, const char* key, CArray<int, int>& values);
  static BOOL EditIniKey(const char* key, const char* section, const char* file, int mode, const char* newKey,
                         const char* fallback);
  static CString GetProfileStringByIds(UINT sectionId, UINT keyId, const char* defaultValue);
  static CString GetProfileStringById(UINT sectionId, const char* key, const char* defaultValue);

  // ---- blocks (BlockNames.cpp); files in the Block folder
  // A plain file name: not blank, at most 64 characters, no separators,
  // wildcards, control characters or leading dot.
  static bool IsValidBlockName(const char* name);
  // "block.def" (system) or "UsrDefblock.def" of the Block folder.
  static CString GetBlockDefPath(bool system);
  // The block's stocks (unknown codes skipped) into `stocks` and their
  // names into `names`; their number. With `testOnly` and a code: 1 when
  // the block holds the code. An old-layout file is converted first.
  int LoadBlockStocks(std::vector<StockUserInfo*>* stocks, const char* name, bool testOnly, const CodeInfo* code,
                      CStringArray* names);
  // The block names of kind 241 (user), 242 (system) or 243 (all block
  // files); with a search name, 1 as soon as it is found.
  int GetBlockNames(int kind, CStringArray* names, const char* search);
  bool IsUserBlock(const char* name);
  int FindBlocksContaining(const StockUserInfo* stock, CStringArray& result, const char* group);
  // Operation 0 appends one stock, 1 several, 2 makes the block (and its
  // entry in `group`), 3 deletes it everywhere, 4 removes its entry, 5 adds
  // one. An invalid name answers 0 and touches nothing.
  int ModifyBlockFile(const char* name, int operation, const std::vector<const StockUserInfo*>* stocks,
                      const char* group, bool system);
  // Presents every block file as a record "BKnnnn" of the block market
  // (0x1400); rebuilt when asked, when empty or when block.def's date
  // differs from the market's, else only the new user blocks are appended.
  // 0 without the block market or without names.
  bool BuildBlockMarket(bool rebuild);
  bool AppendUserBlocks(CQVBourseInfo* market);
  // When block.def differs from its kept copy ("block.def.def", same
  // modification time when last cleaned), keeps the new file as the copy
  // and makes block.def its names with empty values; empties
  // UsrblockInfo.dat. Answers 1.
  int CleanBlockDefinitions();

 private:
  int AppendToBlock(const char* name, const std::vector<const StockUserInfo*>& stocks, bool create);

 public:
  // ---- names (Names.cpp)
  // Replaces an exchange contract code by its display name ("AU9999" ->
  // "Au99.99"); any other text stays.
  static void MapContractName(CString& text);
  static CString GetContractName(const CodeInfo* code);
  // The trimmed name of a kind of a market; empty when unknown or without
  // a frame.
  CString GetKindName(short marketType, int kind, int unused);
  CString GetCategoryName(const struct DisplayRequest* request, int unused);
  int LoadSystemBlockNames();
  // Rebuilds the former-names market (0xF000) from "oldname.ini" of the
  // Setting folder when the file's time changed or when forced: one record
  // per former name, a copy of the instrument's record. 0 without the file,
  // the market or any key.
  int LoadFormerNames(bool force);
  // Deletes the former-name records of instruments the market lists no
  // longer hold (their codes found in no market), as the end of a rebuild
  // of the lists does; the others keep their places. The number deleted.
  static int DropUnlistedFormerNames();
  CString GetSystemBlockName(int index);

  // ---- text and glyphs
  void DrawArrowGlyph(CDC* dc, const RECT& rect, COLORREF colour, uint32_t style);
  int DrawAlignedText(HDC dc, const char* text, int length, const RECT& rect, UINT format, CFont* smallFont,
                      bool useTextOut);
  CFont* GetUnderlineFont(HFONT font);

  // ---- font zoom steps
  int IsZoomAtLimit(bool grow) const;
  int StepZoom(int steps);

  // A solid brush recreated in the colour.
  CBrush* GetSolidBrush(COLORREF colour);

  // ---- the files the program asks its server for after every login:
  // entries "name" or "name:text" (the text says what the file is for);
  // the system notice "notice.txt" to begin with
  std::vector<CString>& DownloadFileList() { return downloadFiles_; }

  // The report tip's items.
  ColorProperty* reportTipBack = nullptr;
  ColorProperty* reportTipText = nullptr;
  FontProperty* reportTipFont = nullptr;

 private:
  // The formula library's objects (FormulaShared.cpp).
  void CreateFormulaObjects();
  void DeleteFormulaObjects();
  void AddFormulaObjects();
  void RegisterBuiltInItems();
  void LoadCursors();
  void StyleDataTip();

  std::vector<std::unique_ptr<ColorProperty>> colorItems_;
  std::vector<std::unique_ptr<FontProperty>> fontItems_;
  std::vector<std::unique_ptr<CLineProperty>> lineStyles_;
  std::vector<std::unique_ptr<QelSettingProperty>> settingItems_;
  std::vector<ColorProperty*> colorList_;
  std::vector<FontProperty*> fontList_;
  std::vector<QelSettingProperty*> settingList_;
  std::map<uint32_t, QelSettingProperty*> settingsMap_;
  std::vector<std::unique_ptr<ColorProperty>> colorDefaults_;
  std::vector<LOGFONT> fontDefaults_;
  std::vector<std::unique_ptr<QelSettingProperty>> settingDefaults_;

  PageStyleInfo pageStyle_;
  uint8_t showWindowTab_ = 1;
  CStringArray pageStyleNames_;
  CString selfBlockName_;
  std::vector<CString> downloadFiles_;

  CSharedObjectTable sharedObjects_;
  CMapVariabile* formulaTable_ = nullptr;
  CMapVariabile* secondTable_ = nullptr;
  CMapVariabile* thirdTable_ = nullptr;
  CMapVariabile* commonList_ = nullptr;
  std::unique_ptr<CStringArray> systemBlockNames_;  // holds, never owns, formula values
  CQVDataSource* dataSource_ = nullptr;
  CImageList imageList_;
  CFont underlineFont_;
  CBrush solidBrush_;
  Cursors cursors_;
};

// The one settings object of the program.
CPublicData* GetPublicData();

// The ink of a value or time axis for one scope: the pen of the settings'
// tick item (at least one pixel wide) and the colour of their axis text
// item selected into dc; the fallbacks where the settings lack an item.
class AxisInk {
 public:
  AxisInk(CDC* dc, COLORREF tickFallback, COLORREF textFallback);
  ~AxisInk();
  AxisInk(const AxisInk&) = delete;
  AxisInk& operator=(const AxisInk&) = delete;

 private:
  CDC* dc_;
  CPen pen_;
  CPen* previousPen_;
  COLORREF previousColour_;
};
