/*
 * Offers the extension and file list helpers for CString by converting to std::string, calling the
 * std::string versions and converting the results back.
 */
#include "client/foundation/FileUtils.h"

CString GetFileExtension(const CString& name) {
  return CString(GetFileExtension(std::string((LPCSTR)name, name.GetLength())).c_str());
}

void ListFilesRecursive(std::vector<CString>& out, const CString& folder) {
  std::vector<std::string> files;
  ListFilesRecursive(files, std::string((LPCSTR)folder, folder.GetLength()));
  for (const std::string& f : files) out.push_back(CString(f.c_str()));
}
