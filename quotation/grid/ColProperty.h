#pragma once
// Column definitions of the quote tables: one ColProperty per 16-bit column
// id for the whole process, held in named field groups (ColumnGroup) and
// kept in ColProperty.cfg of the Setting folder; the header item of a table
// column (ColumnItem) points at its definition, so a change to a definition
// shows in every table.
//
// ColProperty.cfg holds one section per group and one line per column:
// key = the id in decimal, value = "title;cell mask;data format;attributes;
// header format;colour index;width". The six numbers are read from the right,
// so a title that holds ";" survives the round trip; a line with fewer than
// seven fields is ignored but for the title lookup in the string table;
// fields that are not numbers read as 0, and a width outside 1..127 keeps
// the built-in width. Main thread only; no lock.
#include <afxwin.h>
#include <afxtempl.h>

#include "quotation/grid/GridCell.h"

namespace ColumnId {
constexpr int Name = 10047;         // 名称
constexpr int Open = 10048;         // 开盘
constexpr int Price = 10049;        // 现价
constexpr int Change = 10050;       // 涨跌
constexpr int Code = 10058;         // 代码
constexpr int PrevClose = 10059;    // 昨收
constexpr int Number = 10073;       // 序
constexpr int InfoMine = 10075;     // 信息地雷
constexpr int Marker = 10076;       // no title of its own
constexpr int DetailTime = 11000;   // 时间
constexpr int AddPosition = 11007;  // 增仓
constexpr int OpenClose = 11008;    // 开平仓
constexpr int KlineTime = 11020;
constexpr int IndexTime = 11040;
constexpr int StepPrice = 11066;
constexpr int Deal = 11082;
constexpr int FirstUserColumn = 11324;
constexpr int LastUserColumn = 11523;
}  // namespace ColumnId

// Attribute word bits.
namespace ColumnAttr {
constexpr DWORD HeaderMask = 0x00FF;
constexpr DWORD StyleAuto = 0x100;
constexpr DWORD StyleArrows = 0x200;
constexpr DWORD StyleUnderline = 0x400;
constexpr DWORD StyleSigns = 0x800;
constexpr DWORD RowColor = 0x1000;
constexpr DWORD TypeText = 0x10000;
constexpr DWORD TypeNumber = 0x20000;
constexpr DWORD TypeFloat = 0x40000;
constexpr DWORD FixedColumn = 0x200000;
constexpr DWORD SortAbsolute = 0x800000;
constexpr DWORD NotSortable = 0x100000;
constexpr DWORD HorzBar = 0x2000000;
constexpr DWORD VertBar = 0x4000000;
constexpr DWORD Graphic = 0x8000000;
}  // namespace ColumnAttr

constexpr DWORD kDefaultHeaderFormat = 0x15;  // centred, vertically centred, word break
constexpr DWORD kDefaultColumnMask = 0x75;

class ColProperty {
 public:
  // -1 for the cell mask or data format takes 0x75 and 0x26.
  ColProperty(int id, int cellMask = -1, int dataFormat = -1, int attributes = -1, int headerFormat = -1,
              int colourIndex = -1, int width = 8);
  // A user definition made from a title.
  void Assign(const CString& title, int cellMask, int dataFormat, int attributes, int headerFormat, int width);

  CString title;
  DWORD cellMask;
  DWORD dataFormat;
  DWORD attributes;
  DWORD headerFormat;
  int colourIndex;
  signed char width;
  signed char savedWidth;
};

// Group kinds (bits 8-15 of the flags) and options.
namespace GroupFlags {
constexpr DWORD KindMarket = 1 << 8;
constexpr DWORD KindInternal = 2 << 8;
constexpr DWORD KindUser = 3 << 8;
constexpr DWORD KindInfo = 4 << 8;
constexpr DWORD KindMask = 0xFF00;
constexpr DWORD StoredInFile = 0x10000;
constexpr DWORD KeepBuiltInTitles = 0x20000;
}  // namespace GroupFlags

class ColumnGroup : public CMap<WORD, WORD, ColProperty*, ColProperty*> {
 public:
  DWORD flags = GroupFlags::StoredInFile;
  // The bits go into and out of the upper half of the option word.
  void SetOptionBits(DWORD set, DWORD clear) {
    flags |= set << 16;
    flags &= ~(clear << 16);
  }
  void SetKind(int kind) { flags = (flags & ~GroupFlags::KindMask) | (static_cast<DWORD>(kind & 0xFF) << 8); }
};

// The header item of one table column. Its first fields are a cell item.
class ColumnItem : public GridCellItem {
 public:
  explicit ColumnItem(int id);
  ~ColumnItem();
  ColumnItem(const ColumnItem&) = delete;
  ColumnItem& operator=(const ColumnItem&) = delete;

  ColProperty* GetProperty();
  CString GetTitle();
  DWORD GetCellMask();
  DWORD GetDataFormat();
  DWORD* GetDataFormatRef();
  // For data rows the definition's data format; for header rows the word
  // the format reference designates.
  void SetDataFormat(DWORD value, bool dataRows);
  DWORD Attributes() const { return maskRef ? *maskRef : 0; }

  BYTE ownerBits = 0;  // 1: own mask word, 2: own format word
  WORD columnId = 0;
  ColProperty* property = nullptr;
  DWORD pendingWidth = 0;  // non-zero: written since the last fit

 private:
  bool m_propertyLooked = false;
  DWORD m_ownMask = 0;
  DWORD m_ownFormat = 0;
};

// Registry.
void InitColumnDefinitions();
bool ColumnRegistryIsEmpty();
// Writes every definition of the groups kept in the file (unless `save` is
// 0), then frees them all.
void FreeColumnGroups(int save = 1);
CString GetColumnGroupName(int id);
ColumnGroup* FindColumnGroup(const CString& name);
ColumnGroup* GetColumnGroupOfId(int id);
void RegisterColumnGroup(const CString& name, ColumnGroup* group);
ColumnGroup* CreateColumnGroup();
ColProperty* GetColProperty(int id);
CString GetColTitle(int id);
bool HasColumnDefinition(int id);
DWORD* GetColAttributesPtr(int id);
DWORD* GetColHeaderFormatPtr(int id);
DWORD* GetColCellMaskPtr(int id);
DWORD* GetColDataFormatPtr(int id);
DWORD GetDefaultAttributes(int id);
int GetColWidth(ColumnItem* item);
ColProperty* RestoreColWidth(ColumnItem* item);
void AddColumnDefinition(ColumnGroup* group, int id, ColProperty* definition, const CString& groupName);
void SetColumnDefinitionRaw(ColumnGroup* group, int id, ColProperty* definition);
// A null section means the id's group name, a null file ColProperty.cfg of
// the Setting folder.
void SaveColProperty(int id, ColProperty* definition, const char* section = nullptr, const char* file = nullptr);
bool RemoveColumnDefinition(int id);
// The path of ColProperty.cfg.
CString GetColPropertyFile();
// The program's string of a number, empty when the string table lacks it.
CString LoadProgramString(UINT id);
