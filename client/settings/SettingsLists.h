#pragma once
// What the colour, font and shortcut pages share for their lists: the
// columns of the list's configuration in the folder "List" (or, when that
// file gives none, the page's own columns), the list style with the pages'
// row height, and not owning the rows' item data (the pages keep the keys).
#include <string>
#include <vector>

#include "client/controls/CustomLists.h"

constexpr int kSettingsRowHeight = 24;

struct FallbackColumn {
  const char* key;
  const char* caption;
  int width;
};

void PrepareSettingsList(CMulLanListCtl& list, const std::string& configName,
                         const std::vector<FallbackColumn>& fallback);
