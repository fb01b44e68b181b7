/*
 * Turns the blocks of a definition ini file into binary files, each holding a slice of one shared
 * code list. ConvertBlocks checks and copies the input, loads the code list once, then hands the
 * keys of each section to ConvertBlock, where a bad block is skipped without ending the run.
 * StartBlockConversion and WaitBlockConversion put the same work on a thread; they share one
 * Running record, and its mutex and thread handle keep a second conversion from starting beside
 * the first.
 */
#include "quotation/datalink/BlockConvert.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace blocks {

namespace {

constexpr const char* DefinitionCopyName = "block.def";
constexpr const char* SourceName = ".\\BlockConvert";

void WriteConvertFault(int line, const CString& description) {
  CString entry;
  entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "QVTOOLS", SourceName, line, (const char*)description);
  WriteRunLog(entry);
}

bool FileExists(const CString& path) {
  const DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A length that is no multiple of the record size refuses the whole list: 30 bytes fail, 36 bytes
// give three codes. An empty file is accepted and gives none.
bool ReadCodeList(const CString& path, std::vector<CodeInfo>& codes) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) {
    WriteConvertFault(__LINE__, "Open File : " + path + " Fail ...");
    return false;
  }
  const ULONGLONG length = file.GetLength();
  if (length % CodeListRecordSize != 0) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (length > 0 && file.Read(bytes.data(), static_cast<UINT>(length)) != length) return false;
  file.Close();
  codes.resize(bytes.size() / CodeListRecordSize);
  // Records lie 12 bytes apart but only the leading CodeInfo of each is kept, so record 2 is read
  // from offset 24.
  for (size_t i = 0; i < codes.size(); ++i) memcpy(&codes[i], bytes.data() + i * CodeListRecordSize, sizeof(CodeInfo));
  return true;
}

// "start,count" with leading blanks allowed; false unless exactly two parts.
bool ParseRange(const CString& value, long& start, long& count) {
  // "10,5" gives start 10 and count 5, while "10" and "1,2,3" are refused. A part without digits
  // reads as 0.
  const int comma = value.Find(',');
  if (comma < 0 || value.Find(',', comma + 1) >= 0) return false;
  CString first = value.Left(comma);
  first.TrimLeft();
  start = strtol(first, nullptr, 10);
  count = strtol(value.Mid(comma + 1), nullptr, 10);
  return true;
}

void ConvertBlock(const BlockConvertParams& params, const CString& section, const CString& key, const CString& copyPath,
                  const std::vector<CodeInfo>& codes) {
  const CString value = ReadIniText(section, key, "", params.definitionPath);
  if (value.IsEmpty()) {
    WriteConvertFault(__LINE__, "Read blocks " + key + " fail...");
    return;
  }
  CString name = key;
  // A double quote cannot stand in a Windows file name. The key is renamed in the copied ini as
  // well, so the copy's keys still match the block files; the source ini is left as it came.
  if (name.Replace('"', '\'') > 0) {
    WritePrivateProfileString(section, key, nullptr, copyPath);
    WritePrivateProfileString(section, name, value, copyPath);
  }
  // a block name is a bare file name of the block folder
  if (!store::IsSafePathPart(name, name.GetLength())) {
    WriteConvertFault(__LINE__, "Refused block name " + name);
    return;
  }
  CString path;
  path.Format("%s%s.blk", (const char*)params.targetFolder, (const char*)name);
  CFile file;
  // Creating truncates an older file before the range is checked, so a block with a bad value ends
  // up empty instead of keeping stale records.
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    WriteConvertFault(__LINE__, "Open file : " + path + " fail...");
    return;
  }
  long start = 0, count = 0;
  if (!ParseRange(value, start, count)) return;
  // The signs are tested before the casts, which would turn a negative into a huge number. With
  // 100 codes, start 90 and count 10 pass, count 11 does not.
  if (start < 0 || count < 0 || static_cast<size_t>(start) + static_cast<size_t>(count) > codes.size()) {
    WriteConvertFault(__LINE__, "Block range outside the code list: " + name);
    return;
  }
  const int32_t magic = BlockFileMagic;
  file.Write(&magic, sizeof magic);
  if (count > 0) file.Write(codes.data() + start, static_cast<UINT>(count * sizeof(CodeInfo)));
  file.Close();
}

struct Running {
  std::mutex mutex;
  HANDLE thread = nullptr;
  // Atomic because the worker polls it without taking the mutex.
  std::atomic<bool> stop{false};
};
Running& Conversion() {
  static Running running;
  return running;
}

DWORD WINAPI ConversionThread(LPVOID parameter) {
  BlockConvertParams* params = static_cast<BlockConvertParams*>(parameter);
  ConvertBlocks(*params, &Conversion().stop);
  delete params;
  return 0;
}

}  // namespace

int ConvertBlocks(const BlockConvertParams& params, const std::atomic<bool>* stop) {
  if (!FileExists(params.definitionPath) || !FileExists(params.codeListPath)) return 0;
  CreateDirectoryPath(params.targetFolder, 1);
  CStringArray sections;
  ReadIniKeys(nullptr, sections, params.definitionPath);
  if (sections.GetSize() == 0) return 0;
  // The copy has to exist before the loop, since ConvertBlock renames keys in it.
  const CString copyPath = params.targetFolder + DefinitionCopyName;
  try {
    if (!CopyFile(params.definitionPath, copyPath, FALSE)) {
      WriteConvertFault(__LINE__, "Copy File : " + params.definitionPath + " to " + copyPath + " Fail...");
      return 0;
    }
  } catch (CException* e) {
    e->Delete();
    WriteConvertFault(__LINE__, "Copy File Fail...");
    return 0;
  }
  try {
    std::vector<CodeInfo> codes;
    if (!ReadCodeList(params.codeListPath, codes)) return 0;
    for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
      CStringArray keys;
      ReadIniKeys(sections[s], keys, params.definitionPath);
      for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
        if (stop && stop->load()) return 0;
        ConvertBlock(params, sections[s], keys[k], copyPath, codes);
      }
    }
  } catch (CException* e) {
    e->Delete();
    WriteConvertFault(__LINE__, "Block data file read fail...");
    return 0;
  } catch (std::bad_alloc&) {
    WriteConvertFault(__LINE__, "Block data file read fail...");
    return 0;
  }
  // Posted only after a full run; a stop or a failure returns 0 earlier and sends nothing.
  if (params.window) PostMessage(params.window, params.message, ConversionDoneStep, 0);
  return 1;
}

bool StartBlockConversion(const BlockConvertParams& params) {
  Running& running = Conversion();
  std::lock_guard<std::mutex> hold(running.mutex);
  if (running.thread) {
    // A wait of 0 only asks whether the last thread has ended; if so, its handle is closed here.
    if (WaitForSingleObject(running.thread, 0) != WAIT_OBJECT_0) return false;
    CloseHandle(running.thread);
    running.thread = nullptr;
  }
  running.stop = false;
  // The thread owns this copy and deletes it, except when it never started.
  auto* copy = new BlockConvertParams(params);
  running.thread = CreateThread(nullptr, 0, ConversionThread, copy, 0, nullptr);
  if (!running.thread) {
    delete copy;
    return false;
  }
  return true;
}

// The mutex stays held during the wait, so a start from another thread blocks meanwhile. The
// worker never takes it and can finish. After a timeout the handle is kept for a later call.
bool WaitBlockConversion(DWORD milliseconds, bool stop) {
  Running& running = Conversion();
  std::lock_guard<std::mutex> hold(running.mutex);
  if (!running.thread) return true;
  if (stop) running.stop = true;
  if (WaitForSingleObject(running.thread, milliseconds) != WAIT_OBJECT_0) return false;
  CloseHandle(running.thread);
  running.thread = nullptr;
  return true;
}

}  // namespace blocks
