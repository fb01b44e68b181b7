#pragma once
// The end of a build-time generator (suite_add_setting_file, any folder's
// tools): writes `text` to the one file its command line names. Answers the
// generator's exit status: 0 written, 1 the file could not be written (told
// on stderr), 2 not one argument.
#include <stdio.h>

#include <string>

inline int WriteGeneratedFile(int argc, char** argv, const std::string& text) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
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
