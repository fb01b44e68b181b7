#pragma once
// The static texts of a pledge window from a section of the language file.
#include <cstddef>

class CWnd;

struct DialogLabel {
  int id;
  const char* key;
  // The built-in text, where the language file has none.
  const char* text;
  // Whether the language's colon follows the text.
  bool colon;
};

// Sets each label of `dialog` from the key of the language file's section.
void SetDialogLabels(CWnd& dialog, const char* section, const DialogLabel* labels, size_t count);
