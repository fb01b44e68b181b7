// Hong Kong static data and the broker list.
#include "quotation/foundation/stocks/HongKongData.h"

#include <stdlib.h>
#include <algorithm>
#include <string.h>

#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/stocks/BourseInfo.h"

namespace {

// Serves Hong Kong static records and broker lookups from two lazily made global objects, and
// builds the index menu's page from the bourse table. On the static side, Load keeps the index in
// memory and the file open, so ReadRecord can seek straight to one record; a read also refreshes
// the value cache that GetValue and SetValue share. On the broker side, Load enters the names and
// seat numbers of a broker as separate keys to one object, which the list owns until Clear.
// Neither object reloads by itself once it exists.
constexpr int HongKongHeadSize = 16;
constexpr int LargestSeatCount = 200;
constexpr int32_t MissingValue = 1;

CQVHKStatic* g_static = nullptr;
CQVHKBrokerList* g_brokers = nullptr;

void LogFailure(int line, const char* text) { WriteRunLogFailure("StockManager", line, text); }

}  // namespace

CQVHKStatic::~CQVHKStatic() { delete file; }

int CQVHKStatic::Load(const char* path) {
  // After one success a further call ignores its path and returns the number of distinct codes.
  if (loaded) return (int)byCode.size();
  CString name = path && *path ? CString(path) : GetSettingFilePath("hkstatic.dat");
  delete file;
  // The file object outlives this method because ReadRecord reads through it; the destructor or
  // the next load attempt closes it.
  file = new CFile;
  if (!file->Open(name, CFile::modeRead | CFile::shareDenyNone)) {
    delete file;
    file = nullptr;
    LogFailure(3173, "打开港股静态文件失败");
    return -1;
  }
  try {
    uint32_t head[4] = {};
    if (file->Read(head, HongKongHeadSize) != (UINT)HongKongHeadSize) {
      LogFailure(3180, "读港股静态文件头失败");
      return -1;
    }
    if (head[0] != HKStaticMagic) {
      LogFailure(3185, "非法的港股静态文件");
      return -1;
    }
    // The index must lie within the file.
    ULONGLONG length = file->GetLength();
    // The product is taken in 64 bits, so a huge count cannot wrap past the test. In a file of
    // 1016 bytes, 1000 follow the head: 62 entries of 16 bytes (992) pass, 63 (1008) are refused
    // before any memory is reserved for them.
    if ((ULONGLONG)head[3] * sizeof(HKStaticIndexEntry) > length - HongKongHeadSize) {
      LogFailure(3200, "读港股静态文件记录索引失败");
      return -1;
    }
    index.assign(head[3], HKStaticIndexEntry{});
    UINT bytes = (UINT)(index.size() * sizeof(HKStaticIndexEntry));
    if (bytes && file->Read(index.data(), bytes) != bytes) {
      index.clear();
      LogFailure(3200, "读港股静态文件记录索引失败");
      return -1;
    }
    byCode.clear();
    // emplace keeps the first entry of a code that occurs twice; later duplicates stay in the
    // index but cannot be found.
    for (size_t i = 0; i < index.size(); ++i) byCode.emplace(index[i].codeInfo.GetCode(), i);
    // Set last, so that a load that failed anywhere above can be tried again.
    loaded = true;
    return 1;
  } catch (CException* error) {
    // MFC throws its exceptions by pointer, so the handler has to release them.
    error->Delete();
    LogFailure(3211, "读港股静态文件产生异常");
    return -1;
  }
}

const unsigned char* CQVHKStatic::ReadRecord(const CodeInfo* key) {
  if (!key || !file) return nullptr;
  auto found = byCode.find(key->GetCode());
  if (found == byCode.end()) return nullptr;
  const HKStaticIndexEntry& entry = index[found->second];
  try {
    if (file->Seek(entry.offset, CFile::begin) != entry.offset) return nullptr;
    // Bounds the buffer before it is resized: a damaged length could otherwise ask for up to 4 GB.
    // A record that merely runs past the end of the file is caught by the short read below.
    if (entry.length > file->GetLength()) return nullptr;
    record.resize(entry.length);
    if (file->Read(record.data(), entry.length) != entry.length) return nullptr;
  } catch (CException* error) {
    error->Delete();
    return nullptr;
  }
  // The value occupies bytes 124 to 127, so a record needs at least 128 bytes to have one. The
  // value read replaces whatever the cache held for the code, including one stored by SetValue.
  if (entry.length >= HKStaticValueOffset + 4) {
    int32_t value;
    memcpy(&value, record.data() + HKStaticValueOffset, 4);
    values[key->GetCode()] = value;
  }
  return record.data();
}

int CQVHKStatic::SetValue(const CodeInfo* key, int32_t value) {
  if (!key) return 0;
  values[key->GetCode()] = value;
  return 1;
}

// Relies on ReadRecord filling the cache as a side effect, hence the second lookup. A record too
// short to hold the value gives 1 and leaves no cache entry, so the next call reads the file
// again.
int32_t CQVHKStatic::GetValue(const CodeInfo* key) {
  if (!key) return MissingValue;
  auto cached = values.find(key->GetCode());
  if (cached != values.end()) return cached->second;
  if (!ReadRecord(key)) return MissingValue;
  cached = values.find(key->GetCode());
  return cached != values.end() ? cached->second : MissingValue;
}

CQVHKStatic* GetHKStatic() {
  if (!g_static) {
    // The object stays even when its load fails, so later calls do not retry; LoadHKStatic can
    // still do so.
    g_static = new CQVHKStatic;
    g_static->Load(nullptr);
  }
  return g_static;
}

int LoadHKStatic(const char* path) {
  if (!g_static) g_static = new CQVHKStatic;
  return g_static->Load(path);
}

const unsigned char* ReadHKStaticRecord(const CodeInfo* key) { return GetHKStatic()->ReadRecord(key); }
int SetHKStaticValue(const CodeInfo* key, int32_t value) { return GetHKStatic()->SetValue(key, value); }
int32_t GetHKStaticValue(const CodeInfo* key) { return GetHKStatic()->GetValue(key); }

int CQVHKBrokerList::Load(const char* path) {
  CString file = path && *path ? CString(path) : GetSettingFilePath("broker.ini");
  int count = 0;
  if (!ReadIniInt("BROKER", "NUM", count, file)) return -1;
  for (int j = 0; j < count; ++j) {
    auto text = [&](const char* prefix) {
      CString key;
      // Brokers are numbered from 0, so the first one has the keys NC0, NE0, TEL0, CS0, CE0 and
      // CO0.
      key.Format("%s%01d", prefix, j);
      return ReadIniText("DETAIL", key, "", file);
    };
    CString nameC = text("NC"), nameE = text("NE"), phone = text("TEL"), others = text("CO");
    int first = atoi(text("CS")), last = atoi(text("CE"));
    CStringArray extra;
    SplitString(others, ",", extra);
    // Counted in 64 bits, since the difference of two arbitrary ints may overflow. CS 100 and CE
    // 103 with two extra seats in CO give 103 - 100 + 1 + 2 = 6 seats.
    long long seats = (long long)last - first + 1 + extra.GetSize();
    if (seats < 1 || seats > LargestSeatCount || last < first) continue;
    // A Chinese name already present as a key skips the entry, so loading the same list again does
    // not double its named brokers.
    if (!nameC.IsEmpty() && byText.count(nameC)) continue;
    QVHKBroker* broker = new QVHKBroker{};
    SetFixedText(broker->nameC, sizeof broker->nameC, nameC.Left(36));
    SetFixedText(broker->nameE, sizeof broker->nameE, nameE.Left(36));
    SetFixedText(broker->phone, sizeof broker->phone, phone.Left(16));
    for (int seat = first; seat <= last; ++seat) {
      char digits[16];
      // Seats of the range are padded to four digits, so 100 becomes the key "0100"; the extra
      // seats are taken as written.
      snprintf(digits, sizeof digits, "%04d", seat);
      std::array<char, 4> number{};
      memcpy(number.data(), digits, 4);
      broker->seats.push_back(number);
    }
    for (INT_PTR i = 0; i < extra.GetSize(); ++i) {
      std::array<char, 4> number{};
      strncpy(number.data(), extra[i], 4);
      broker->seats.push_back(number);
    }
    broker->seatCount = (int32_t)broker->seats.size();
    brokers.push_back(broker);
    if (!nameC.IsEmpty()) byText[nameC] = broker;
    if (!nameE.IsEmpty()) byText[nameE] = broker;
    // A seat may fill all four chars without a terminator, so its length is measured explicitly.
    // Where two brokers share a seat or an English name, the later one takes the key.
    for (const auto& seat : broker->seats) byText[CString(seat.data(), (int)strnlen(seat.data(), 4))] = broker;
  }
  return (int)brokers.size();
}

QVHKBroker* CQVHKBrokerList::Find(const char* text) const {
  if (!text || !*text) return nullptr;
  auto found = byText.find(text);
  return found != byText.end() ? found->second : nullptr;
}

void CQVHKBrokerList::Clear() {
  // Deletes through the vector, because several map keys point to the same broker. Pointers
  // obtained from Find or GetAt end here.
  for (QVHKBroker* broker : brokers) delete broker;
  brokers.clear();
  byText.clear();
}

CQVHKBrokerList* GetHKBrokerList() {
  if (!g_brokers) {
    g_brokers = new CQVHKBrokerList;
    g_brokers->Load(nullptr);
  }
  return g_brokers;
}

int LoadHKBrokers(const char* path) {
  if (!g_brokers) g_brokers = new CQVHKBrokerList;
  return g_brokers->Load(path);
}

QVHKBroker* FindHKBroker(const char* text) { return GetHKBrokerList()->Find(text); }

void FreeHKBrokerList(bool deleteList) {
  if (!g_brokers) return;
  if (deleteList) {
    delete g_brokers;
    g_brokers = nullptr;
  } else {
    // The emptied object remains, so GetHKBrokerList will not load again and Find returns null
    // until LoadHKBrokers is called.
    g_brokers->Clear();
  }
}

HKIndexPage GetHKIndexPage() {
  HKIndexPage page;
  for (CQVBourseInfo* market : AllBourseInfo()) {
    if (market->marketType != HKIndexBourse || !market->stocks) continue;
    for (StockUserInfo* index : *market->stocks)
      if (index && index->codeInfo.code[0]) page.indexes.push_back(index);
    // Stops at the first bourse of this type that has a stock list; one without a list is passed
    // over.
    break;
  }
  if (!page.indexes.empty()) {
    page.start = 0;
    // Limits the page, not the list: with 130 indexes the size is 100 while the vector keeps all
    // 130.
    page.size = std::min(static_cast<int>(page.indexes.size()), HKIndexPageMaximum);
  }
  return page;
}
