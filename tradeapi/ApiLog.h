#pragma once
// The API file log: one daily file "APILog//YYYYMMDD.log" below the
// program's folder, written by one writer thread. Closed until set up;
// while closed every message is dropped.
#include <string>

class CLogBase;

namespace apilog {

// Sets the log up unless `isLog` is exactly "0": base name
// programFolder + "APILog//", daily file, folder made, today's file opened
// and the writer started. An open log is left as it is. true when open.
bool Setup(const std::string& isLog, const std::string& programFolder);

void LogText(const std::string& text);
// printf-style; the message is cut at 9,998 characters. Returns 1.
int LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats a path into a buffer of 261 characters; false when it does not fit
// (the buffer then holds an empty text).
bool FormatPath(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Makes the parent of the log folder (one level) and the log folder itself.
void MakeLogFolder();

// The global writer (for inspection and an orderly end).
CLogBase& Writer();

}  // namespace apilog
