#pragma once
// Chart periods and real-time quote values.
//
// The table of chart periods with their data type codes, multipliers and
// names (the user's multi-period comes from the application profile); the
// server option that says which periods the server stores; real-time items
// (price, change, volume ratio, bid ratio ...) computed by item number or
// column id; the positions of the local store's real-time value arrays and
// the decoding of records that carry only the values their masks name; the
// price step of a price, the nature of a futures tick and the word for an
// instrument of a market class.
#include <afx.h>
#include <stdint.h>

// The invalid value of computed quote items.
constexpr int32_t InvalidQuoteValue = INT32_MIN;

struct PeriodInfo {
  uint16_t multiplier = 1;
  uint16_t dataType = 0;
  CString name;
  int multiPeriodKind = 0;
};
// 1 and the period's values; 0 for an unknown id (the multiplier stays 1).
int GetPeriodInfo(int periodId, PeriodInfo& info);

// The option word of the server's login answer.
class ServerOptions {
 public:
  static void Set(uint16_t word);
  static uint16_t Test(uint16_t bits);
};
constexpr uint16_t SavedPeriodsOption = 0x4000;
bool IsSavedPeriod(int multiplier);

// The values of an instrument's combined real-time record that the items
// read; prices are integers in the instrument's price unit.
struct RealTimeItemInput {
  int prevClose = 0;
  int fiveDayVolume = 0;
  int elapsedMinutes = 0;
  int currentVolume = 0, outerVolume = 0, innerVolume = 0;
  int open = 0, high = 0, low = 0, newest = 0;
  int totalVolume = 0;
  float amount = 0;
  int bidPrice[5] = {}, bidVolume[5] = {}, askPrice[5] = {}, askVolume[5] = {};
  int handSize = 0;  // below 1 counts as 100
  double totalShares = 0, earningsPerShare = 0;
  int tradingMinutes = 0;
};
// The item by number (2 to 39) or column id (10048 ...); InvalidQuoteValue
// for an item that cannot be computed.
double GetRealTimeItem(const RealTimeItemInput& record, int itemOrColumn, double priceUnit);

constexpr int RealTimeValueCount = 28;
constexpr int MaskedIntegerCount = 6;
int GetRealTimeValueIndex(int columnId);
// Reads the values a masked record carries after its 8-byte head into the
// positions its masks name; returns the position after the last value, or
// null for a null record or output.
const unsigned char* DecodeMaskedValues(const unsigned char* record, uint32_t firstMask, uint32_t secondMask,
                                        int32_t values[RealTimeValueCount], int32_t integers[MaskedIntegerCount],
                                        unsigned char head[8]);
int GetMaskedValuesSize(uint32_t mask);

double GetPriceStep(float price, short codeType);
const char* GetTickNature(int volumeChange, int interestChange, bool buyerInitiated);
const char* GetInstrumentWord(short codeType);
