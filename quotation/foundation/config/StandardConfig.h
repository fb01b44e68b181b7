#pragma once
// The ini helpers, help texts, information provider choice and out-data
// plug-in binder of the market program.
//
// Every part of the market program reads and writes its settings through
// these helpers over Windows ini files of the Setting folder. They report a
// missing file or value by their result and never show a message.
// `ReadIniBuffer` parses ini text held in memory. `LookupHelpText` reads
// "HelpID.cfg" and notes a missing entry at its end for a writer to fill.
// `GetInfoProvider` chooses the information provider of the current quote
// site once per process. `DataBlock` and `COutDataDll` are what crosses the
// boundary to an out-data plug-in library. Main thread only.
#include <afx.h>
#include <afxcoll.h>

CString ReadIniText(const char* section, const char* key, const char* defaultText, const char* file);
bool ReadIniString(const char* section, const char* key, CString& out, const char* file);
// False (out 0) when the file is missing or the key holds no number other
// than INT_MIN.
bool ReadIniInt(const char* section, const char* key, int& out, const char* file);
bool WriteIniString(const char* section, const char* key, const char* value, const char* file);
bool WriteIniInt(const char* section, const char* key, int value, const char* file);
// The keys of a section (a null section: the section names).
bool ReadIniKeys(const char* section, CStringArray& names, const char* file);
bool ReadIniSectionValues(const char* section, CStringArray& values, const char* file);
// Reads ini text in memory: with a section, its keys (into `names`) and the
// value of `key` (into `value`); without one, the section names.
bool ReadIniBuffer(const char* section, const char* key, CString* value, CStringArray* names, const char* text,
                   int length);

// The text "这是什么?" stands for a missing help entry.
CString LookupHelpText(const char* path, const char* key);

// The information provider of the current quote site.
CString GetInfoProvider();
void SetInfoProvider(const char* name, bool store);

// A byte block handed to out-data plug-ins.
class DataBlock {
 public:
  typedef unsigned char* (*Allocator)(int byteCount, int reserved);
  explicit DataBlock(bool owning = true) : owns(owning ? 1 : 0) {}
  ~DataBlock() { Free(); }
  DataBlock(const DataBlock&) = delete;
  DataBlock& operator=(const DataBlock&) = delete;

  void Free();
  void Resize(int byteCount);
  bool IsValid() const { return data && size > 0; }
  bool SetText(const char* text);

  int size = 0;
  unsigned char* data = nullptr;
  unsigned char owns;
  Allocator allocator = nullptr;
};

// The export of an out-data plug-in: input block, address of an output
// slot and a code.
typedef int (*GetOutDataFunction)(DataBlock* input, void** output, int code);

class COutDataDll {
 public:
  explicit COutDataDll(const char* path);
  ~COutDataDll();
  COutDataDll(const COutDataDll&) = delete;
  COutDataDll& operator=(const COutDataDll&) = delete;

  bool Load(const char* path);
  int GetOutData(DataBlock* input, void** output, int code);
  bool IsBound() const { return getOutData != nullptr; }

 private:
  HMODULE module = nullptr;
  GetOutDataFunction getOutData = nullptr;
};
