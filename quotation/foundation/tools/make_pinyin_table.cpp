// Writes the program's character table of pinyin initials to the file named
// by its argument (the build puts it into the program folder's Setting).
#include "cmake/tools/GeneratedFile.h"
#include "quotation/foundation/tools/PinyinTable.h"

int main(int argc, char** argv) { return WriteGeneratedFile(argc, argv, pinyintable::TableText()); }
