#pragma once
// Module version records. Every module of the market side carries, in its
// initialised data, a 128-byte record: a fixed 51-character marker, a NUL,
// its description (GBK), a NUL, its version text ("E014.00.02.08") and
// zeros. The market program finds these records by scanning module files on
// disk, without loading them.
//
// A module carries its record by defining, in one of its sources,
//   MODULE_RECORD_SECTION const ModuleRecordBlock moduleRecord =
//       MakeModuleRecord(QuotationDescription, QuotationVersion);
#include <afx.h>
#include <afxcoll.h>

constexpr int ModuleRecordSize = 128;
constexpr char ModuleRecordMarker[] = "@(#)QuoteSuite module record 7E3A-91C5-D2B8-46F0-A1";
static_assert(sizeof ModuleRecordMarker == 52, "the marker has 51 characters");

constexpr char QuotationDescription[] = "客户端主程序";
constexpr char QuotationVersion[] = "E014.00.02.08";
constexpr char FormularyDescription[] = "公式管理动态库";
constexpr char FormularyVersion[] = "D014.00.01.65";
constexpr char DuplexaDescription[] = "通讯管理动态库";
constexpr char DuplexaVersion[] = "D014.00.01.68";

struct ModuleRecordBlock {
  char bytes[ModuleRecordSize];
};

// The record block of a description and a version.
constexpr ModuleRecordBlock MakeModuleRecord(const char* description, const char* version) {
  ModuleRecordBlock block{};
  int at = 0;
  for (const char* p = ModuleRecordMarker; *p && at < ModuleRecordSize; ++p) block.bytes[at++] = *p;
  ++at;
  for (const char* p = description; *p && at < ModuleRecordSize; ++p) block.bytes[at++] = *p;
  ++at;
  for (const char* p = version; *p && at < ModuleRecordSize; ++p) block.bytes[at++] = *p;
  return block;
}

// Keeps the record in the module file even when nothing refers to it.
#define MODULE_RECORD_SECTION __attribute__((used))

struct ModuleRecord {
  char marker[64];
  char description[64];
  char version[16];
};

struct ModuleVersionItem {
  CString fileName;
  char version[16];
};

// The first place of `pattern` (without its NUL) in the buffer, or null.
const char* FindBytes(const char* buffer, unsigned length, const char* pattern);
// Reads the record of a module file into `record`, whose marker says what
// to look for; FALSE for an unreadable or unmarked file.
BOOL ReadModuleRecord(const char* path, ModuleRecord* record);
// One line per marked file matching the pattern: in mode 1
// "description(file)<TAB>version", else the version; FALSE when nothing
// matches.
BOOL ListModuleVersions(const char* pattern, CStringArray* lines, int mode);
// The same as items the caller deletes.
BOOL ListModuleVersionsEx(const char* pattern, CPtrArray* items);
