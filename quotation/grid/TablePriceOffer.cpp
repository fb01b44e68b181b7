// The price offer rows: the futures columns used as price slots, the offer
// time and the coded fields named by PriceOffer_Code.ini of the Setting
// folder (sections CODE, PLACE, COMMERCE, CONDITION1, CONDITION2; keys the
// codes in decimal). A code the file lacks shows an empty text.
#include <cstring>
#include <ctime>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/grid/QVGridTable.h"

namespace {
constexpr char kCodeFile[] = "PriceOffer_Code.ini";
constexpr int kTextSize = 128;

// The bytes are copied out, so an offset need not be aligned. No length comes with the record: the
// caller must pass one that covers the highest field read, four bytes at offset 92.
int32_t Field(const BYTE* record, int offset) {
  int32_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

// Text beyond 127 bytes is cut, because the last byte of the buffer holds the terminating zero.
CString CodeText(const char* section, int32_t code) {
  CString key;
  key.Format("%d", code);
  char text[kTextSize] = {0};
  ::GetPrivateProfileString(section, key, "", text, sizeof text, GetSystemPath(FolderKind::Setting) + kCodeFile);
  return text;
}
}  // namespace

// Both row kinds share this body. With `detail` the fields at 20, 28, 36 and 80 are shown as coded
// texts; without it the first three are plain numbers and the last is a text of section CODE.
void CQVGridTable::FillPriceOffer(int row, StockUserInfo* stock, long unit, int decimals, long reference,
                                  const BYTE* record, int cellExtra, UINT cellFlags, bool detail) {
  if (!stock || !record) return;
  // The two lambdas below turn ids into column indexes themselves, so the flag for addressing by
  // id is taken out. A column the table does not show is skipped.
  const UINT flags = cellFlags & ~CellSet::ById;
  auto number = [&](int id, double value) {
    const int col = GetColumnIndex(id);
    if (col >= 0) SetCellDouble(row, col, value, reference, unit, decimals, flags, cellExtra);
  };
  auto text = [&](int id, const CString& value) {
    const int col = GetColumnIndex(id);
    if (col < 0) return;
    CellTextRecord cell{row, col, value, static_cast<WORD>(flags), cellExtra};
    SetCellText(cell);
  };
  const int32_t last = Field(record, 12);
  text(ColumnId::Marker, last > reference ? "+" : last < reference ? "-" : " ");
  number(10048, Field(record, 0));
  number(10049, last);
  number(10053, Field(record, 4));
  number(10054, Field(record, 8));
  // Read as unsigned, so a value above 2147483647 stays positive when it becomes a double.
  number(10171, static_cast<uint32_t>(Field(record, 16)));
  if (!detail) number(10172, Field(record, 20));
  number(10158, Field(record, 24));
  if (!detail) number(10160, Field(record, 28));
  number(10159, Field(record, 32));
  if (!detail) number(10161, Field(record, 36));
  // Pairs of column id and byte offset; the four bytes at 68 are passed over.
  const int slots[][2] = {{10179, 40}, {10180, 44}, {10173, 48}, {10186, 52},
                          {10187, 56}, {10188, 60}, {10189, 64}, {10190, 72}};
  for (const auto& slot : slots) number(slot[0], Field(record, slot[1]));
  const int32_t seconds = Field(record, 76);
  CString when = "-";
  if (seconds > 0) {
    const time_t stamp = seconds;
    struct tm local;
    localtime_r(&stamp, &local);
    const int year = local.tm_year + 1900;
    // A stamp from the first year of the epoch is shown as a bare clock time: 3661 gives 1:1:1
    // where local time is UTC.
    if (year < 1971) when.Format("%d:%d:%d", local.tm_hour, local.tm_min, local.tm_sec);
    else if (detail) when.Format("%d-%d-%d", year, local.tm_mon + 1, local.tm_mday);
    else
      when.Format("%d-%d-%d %d:%d:%d", year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec);
  }
  text(10191, when);
  if (!detail) {
    text(10182, CodeText("CODE", Field(record, 80)));
  } else {
    text(10182, CodeText("PLACE", Field(record, 80)));
    // These two columns take their texts here because their numbers were skipped above. The field
    // at 20 changes its column too, from 10172 to 10176.
    text(10160, CodeText("COMMERCE", Field(record, 28)));
    text(10161, CodeText("CONDITION1", Field(record, 36)));
    text(10176, CodeText("CONDITION2", Field(record, 20)));
  }
  number(10183, Field(record, 84));
  number(10184, Field(record, 88));
  number(ColumnId::PrevClose, Field(record, 92));
}

void CQVGridTable::FillPriceOfferRow(int row, StockUserInfo* stock, long unit, int decimals, long reference,
                                     const BYTE* record, const BYTE*, int cellExtra, UINT cellFlags) {
  FillPriceOffer(row, stock, unit, decimals, reference, record, cellExtra, cellFlags, false);
}

void CQVGridTable::FillPriceOfferDetailRow(int row, StockUserInfo* stock, long unit, int decimals, long reference,
                                           const BYTE* record, const BYTE*, int cellExtra, UINT cellFlags) {
  FillPriceOffer(row, stock, unit, decimals, reference, record, cellExtra, cellFlags, true);
}
