#pragma once
// Hong Kong static data and brokers. "Setting\hkstatic.dat" holds one
// static record per Hong Kong stock behind an index; records are read on
// demand from the file, which stays open. "Setting\broker.ini" lists the
// brokers with their seat numbers, which the quote panels turn into names.
// Both are loaded once, on first use, into process-wide objects.
#include <afx.h>
#include <afxcoll.h>
#include <stdint.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"

constexpr uint32_t HKStaticMagic = 12344321;
constexpr int HKStaticValueOffset = 124;

#pragma pack(push, 1)
struct HKStaticIndexEntry {
  CodeInfo codeInfo;
  uint32_t offset;
  uint32_t length;
};
#pragma pack(pop)
static_assert(sizeof(HKStaticIndexEntry) == 16, "index entry is 16 bytes");

class CQVHKStatic {
 public:
  ~CQVHKStatic();
  // 1 on success, the number of codes when already loaded, -1 on failure
  // (logged to the run log).
  int Load(const char* path);
  // The record of the code in a buffer valid until the next read, or null.
  const unsigned char* ReadRecord(const CodeInfo* key);
  int SetValue(const CodeInfo* key, int32_t value);
  int32_t GetValue(const CodeInfo* key);
  bool IsLoaded() const { return loaded; }

 private:
  std::vector<HKStaticIndexEntry> index;
  std::map<CString, size_t> byCode;
  bool loaded = false;
  CFile* file = nullptr;
  std::vector<unsigned char> record;
  std::map<CString, int32_t> values;
};

CQVHKStatic* GetHKStatic();
int LoadHKStatic(const char* path);
const unsigned char* ReadHKStaticRecord(const CodeInfo* key);
int SetHKStaticValue(const CodeInfo* key, int32_t value);
int32_t GetHKStaticValue(const CodeInfo* key);

struct QVHKBroker {
  char nameE[36];
  char nameC[36];
  char phone[16];
  int32_t seatCount;
  std::vector<std::array<char, 4>> seats;
};

class CQVHKBrokerList {
 public:
  ~CQVHKBrokerList() { Clear(); }
  // The number of brokers; -1 when the count cannot be read.
  int Load(const char* path);
  QVHKBroker* Find(const char* text) const;
  void Clear();
  int GetCount() const { return (int)brokers.size(); }
  QVHKBroker* GetAt(int i) const { return brokers[i]; }

 private:
  std::vector<QVHKBroker*> brokers;
  std::map<CString, QVHKBroker*> byText;
};

CQVHKBrokerList* GetHKBrokerList();
int LoadHKBrokers(const char* path);
QVHKBroker* FindHKBroker(const char* text);
void FreeHKBrokerList(bool deleteList);

// The Hong Kong index menu's page of the index bourse 0x2300: its indexes,
// the first one the page shows (-1 for none) and how many it shows. The
// stock manager keeps no paging of its own yet: every instrument of the
// bourse is an index of one page from the first, at most 100 of them.
struct HKIndexPage {
  std::vector<StockUserInfo*> indexes;
  int start = -1;
  int size = 0;
};
constexpr short HKIndexBourse = 0x2300;
constexpr int HKIndexPageMaximum = 100;
HKIndexPage GetHKIndexPage();
