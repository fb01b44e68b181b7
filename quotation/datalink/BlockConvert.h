#pragma once
// Block conversion: the server's block definitions arrive as an ini file
// (section = group, key = block name, value = "start,count" positions in
// the code list) and a code list of 12-byte records whose first 8 bytes are
// a CodeInfo. The conversion writes one block file per block into the
// block folder (magic 888 and the block's CodeInfo records) and copies the
// definition file there as "block.def". Block names from the server are
// bare file names: one with a separator or ".." is refused, and a range
// outside the code list leaves its block file empty. It runs on a thread
// of its own that works on copies of its parameters and posts
// "DOWNLOAD_QV_MESSAGE" (wParam 2) to the given window when done.
#include <windows.h>
#include "platform/winuser.h"

#include <atomic>

#include <afx.h>

namespace blocks {

constexpr int CodeListRecordSize = 12;
constexpr UINT ConversionDoneStep = 2;

struct BlockConvertParams {
  CString definitionPath;
  CString codeListPath;
  CString targetFolder;  // ends in a backslash
  HWND window = nullptr;
  UINT message = 0;
};

// The conversion itself, on the calling thread; 1 when it ran to its end.
// Stops between blocks (result 0) once `stop` is set.
int ConvertBlocks(const BlockConvertParams& params, const std::atomic<bool>* stop = nullptr);

// Starts the conversion on a thread of its own with a copy of `params`;
// false when a conversion still runs or the thread cannot start.
bool StartBlockConversion(const BlockConvertParams& params);
// Waits at most `milliseconds` for a running conversion (asking it to stop
// first when `stop`); true when none runs afterwards.
bool WaitBlockConversion(DWORD milliseconds, bool stop);

}  // namespace blocks
