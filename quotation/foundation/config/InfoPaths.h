#pragma once
// Information paths and requests of the market program.
//
// Information items (news, company files, after-hours and featured reports,
// intraday commentary) are published per market by an information
// provider. "infopath.ini" of the Setting folder names, per provider and
// key, the path templates the quote server serves them under; items are
// fetched with the information requests 0x501 to 0x507 and kept in folders
// below "InfoData\". This module names markets for those keys, resolves
// item paths, builds the request records and reads information index
// answers into item records.
//
// Templates are filled by literal substitution: "$jys", "$code" and the one
// "%s" are replaced as texts, so nothing of the ini file or of the server's
// answer is ever used as a format. Item paths that come from the server must
// stay below the information folder: a path with a ".." part, a root or a
// drive is refused. Every function reports failure by its result. Main
// thread only.
#include <afx.h>
#include <afxcoll.h>
#include <stdint.h>

#include "quotation/foundation/stocks/CodeInfo.h"

namespace InfoAskType {
constexpr uint16_t CodeItems = 0x501;
constexpr uint16_t CodeIndex = 0x502;
constexpr uint16_t Item = 0x503;
constexpr uint16_t UserItem = 0x504;
constexpr uint16_t FileDownload = 0x505;
constexpr uint16_t ItemPart = 0x507;
}  // namespace InfoAskType

// The provider whose keys use the coarse market names ("上证", "深证"
// for every kind).
extern const char* const CoarseNamesProvider;
// The section of intraday commentary.
extern const char* const CommentarySection;

#pragma pack(push, 1)
// One item of an information index answer.
struct InfoRecord {
  uint8_t unused1[3];
  int32_t group;  // consecutive records with the same non-zero value form a group
  uint8_t unused2[4];
  char title[64];
  char path[80];
  int32_t start;   // offset of the item in its file
  int32_t length;  // length of the item
  uint8_t unused3[91];
  int16_t kind;  // item kind of commentary
};

// One record of a user information file.
struct UserInfoRecord {
  uint8_t unused1[3];
  int32_t first;
  int32_t second;
  char name[509];
};

// The payload of an information request.
struct FileAskPayload {
  int32_t state[4];  // download state words: caller's, start, end, consulted
  char infoKey[128];
  char title[64];
  char path[192];
};

// An information request: the 20-byte quote request head and its payload
// (the file download request carries 16 zero bytes more).
struct InfoAsk {
  uint16_t type;
  uint8_t index;
  uint8_t classByte;  // bits 2 to 7: information class
  uint32_t requester;
  CodeInfo code;
  uint16_t payloadUnits;  // payload size in 8-byte units
  uint16_t option;
  FileAskPayload payload;
};
#pragma pack(pop)
static_assert(sizeof(InfoRecord) == 256, "InfoRecord is 256 bytes");
static_assert(offsetof(InfoRecord, title) == 11 && offsetof(InfoRecord, path) == 75, "InfoRecord texts");
static_assert(offsetof(InfoRecord, start) == 155 && offsetof(InfoRecord, kind) == 254, "InfoRecord fields");
static_assert(sizeof(UserInfoRecord) == 520, "UserInfoRecord is 520 bytes");
static_assert(sizeof(FileAskPayload) == 400, "FileAskPayload is 400 bytes");
static_assert(sizeof(InfoAsk) == 420, "an information request is 420 bytes");
constexpr int FileDownloadAskSize = 436;

// A group of an index answer: its value and its records (owned).
struct InfoGroup {
  ~InfoGroup();
  int32_t value = 0;
  CPtrArray records;
};

CString GetInfoMarketName(short codeType);
// The template lower-cased (GBK-aware) with "$jys" and "$code" replaced;
// unchanged for a null key.
CString ExpandExchangeKeys(const CString& templateText, const CodeInfo* key);
CString JoinInfoKey(const char* format, const char* section, const char* key, const char* file);
void SplitInfoKey(const char* text, CString& format, CString& section, CString& key, CString& file);
// True when the path names something below a folder: not empty, no root,
// no drive and no ".." part.
bool IsConfinedInfoPath(const char* path);

CString GetUserInfoFolder();
CString GetFavoritesFolder(const char* subFolder = nullptr);

// Resolve the path of an item (from part 1 of the ini value) or of an
// instrument (part 0); the outputs asked for are filled. False when the
// section, key, ini entry or item path does not serve.
bool ResolveInfoItemPath(const CodeInfo* code, const InfoRecord* item, const char* format, CString* path,
                         CString* folder, const char* section, const char* key, const char* file, CString* extra);
bool ResolveInfoCodePath(const CodeInfo* code, const char* format, CString* path, CString* folder, const char* section,
                         const char* key, const char* file, CString* extra);

// The records of a user information file (the caller deletes the array),
// or null when the file is missing or its size is no positive multiple of
// 520 bytes; the file is never deleted here.
UserInfoRecord* ReadUserInfoFile(const char* path, int& count);
bool IsInUserInfoFile(const UserInfoRecord& record, const char* path);

CString GetDownloadDisplayName(const FileAskPayload* payload);
// Request records the caller frees with delete[]; null (length 0) on failure.
unsigned char* BuildFileDownloadAsk(const char* path, uint8_t index, int& length, bool skipSavedState,
                                    int32_t firstState);
unsigned char* BuildInfoAskData(const CodeInfo* code, uint8_t index, int& length, uint16_t type,
                                const char* formatOrPath, uint32_t requester, const InfoRecord* item,
                                const char* section, const char* key, const char* file);
// Replaces the class of a commentary request by the item kind's class.
void SetInfoAskClass(unsigned char* request, int length, int itemKind);

// The records of index answer bytes (after an optional 16-byte header).
const InfoRecord* LocateInfoRecords(const unsigned char* data, int length, int& count);
// Reads the index answer of a "QEL Comm Data" notification (its 36-byte
// record) into new records and groups; records whose path leaves the
// information folder are dropped.
bool ParseInfoIndexAnswer(int kind, const void* notification, CPtrArray* records, CPtrArray* groups, bool validateOnly);
