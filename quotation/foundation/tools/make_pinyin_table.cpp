// Writes the program's character table of pinyin initials to the file named
// by its argument (the build puts it into the program folder's Setting).
#include <stdio.h>

#include <string>

#include "quotation/foundation/tools/PinyinTable.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const std::string text = pinyintable::TableText();
  FILE* out = fopen(argv[1], "wb");
  if (!out) {
    perror(argv[1]);
    return 1;
  }
  const bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
  if (fclose(out) != 0 || !written) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
