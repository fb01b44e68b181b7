/*
 * Converts framework strings to std::string, lets SplitString do the cutting, and converts the
 * pieces back to CString or int.
 */
#include "client/foundation/TextSplit.h"

#include <cstdlib>

void SplitCString(std::vector<CString>* out, CString text, CString sep, bool appendSep, bool skipEmpty) {
  std::vector<std::string> pieces;
  SplitString(std::string((LPCSTR)text, text.GetLength()), std::string((LPCSTR)sep, sep.GetLength()), &pieces,
              appendSep, skipEmpty);
  if (out == nullptr) return;
  for (const std::string& p : pieces) out->push_back(CString(p.c_str()));
}

void SplitToInts(CString text, CString sep, std::vector<int>* out, bool appendSep, bool skipEmpty) {
  std::vector<std::string> pieces;
  SplitString(std::string((LPCSTR)text, text.GetLength()), std::string((LPCSTR)sep, sep.GetLength()), &pieces,
              appendSep, skipEmpty);
  if (out == nullptr) return;
  // atoi gives 0 for an empty or non-numeric piece, so "1,,3" with appendSep yields 1, 0, 3 unless
  // skipEmpty is set.
  for (const std::string& p : pieces) out->push_back(atoi(p.c_str()));
}
