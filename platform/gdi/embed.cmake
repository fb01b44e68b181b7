# Turns a file into a C++ byte array (no string literal, so the global
# execution character set never touches the UTF-8 contents).
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "#include <cstddef>\nextern const unsigned char kPlatformFontsConf[] = {${bytes}0x00};\nextern const size_t kPlatformFontsConfSize = sizeof(kPlatformFontsConf) - 1;\n")
