// Fuzz target: the server's file list "UpdateFiles.xml" as the updaters
// read it (both kinds of list), with the choice of files to download.
#include <stdio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "UpdateLists.h"

#include "platform/base/tests/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const suitepaths::TempFolder dir("update-list-fuzz");
  static const std::string path = dir / "UpdateFiles.xml";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  UpdateFileList list;
  if (LoadUpdateFileList(&list, kNewList, path.c_str())) {
    LoadUpdateFileList(&list, kOldList, path.c_str());
    for (size_t i = 0; i < list.newEntries.size(); ++i) {
      const UpdateEntry* fresh = nullptr;
      const UpdateEntry* old = FindOldEntry(list, i, &fresh);
      if (fresh) {
        NeedsDownload(*fresh, old);
        EntryUrl("http://h/", *fresh);
      }
    }
  }
  return 0;
}
