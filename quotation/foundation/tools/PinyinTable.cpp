/*
 * Finds the pinyin initial of a two-byte Chinese character from its code alone, and writes the
 * whole character table as text from that. The codes are sorted by reading, so a short list of
 * where each initial starts is enough. The table text is built by asking for the initial of every
 * code in the range, once per letter.
 */
#include "quotation/foundation/tools/PinyinTable.h"

namespace pinyintable {

namespace {

// The first code of each initial's run of readings, in code order; the
// first level ends at 0xD7F9 (no reading begins with I, U or V).
struct Start {
  unsigned code;
  char letter;
};
constexpr Start Starts[] = {{0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
                            {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
                            {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
                            {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'}};
constexpr unsigned LastCode = 0xD7F9;

}  // namespace

char InitialOf(unsigned char lead, unsigned char trail) {
  if (lead < 0xB0 || lead > 0xD7 || trail < 0xA1 || trail > 0xFE) return 0;
  const unsigned code = static_cast<unsigned>(lead) << 8 | trail;
  // The byte ranges still let 0xD7FA to 0xD7FE through; these lie past the last character.
  if (code > LastCode) return 0;
  char letter = 0;
  // The last start not above the code wins, so the list must stay in ascending order: 0xB0C4 gives
  // A, 0xB0C5 gives B.
  for (const Start& start : Starts)
    if (code >= start.code) letter = start.letter;
  return letter;
}

std::string TableText() {
  std::string text;
  for (const Start& start : Starts) {
    std::string list;
    for (unsigned lead = 0xB0; lead <= 0xD7; ++lead)
      for (unsigned trail = 0xA1; trail <= 0xFE; ++trail)
        if (InitialOf(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)) == start.letter) {
          if (!list.empty()) list += ',';
          list += static_cast<char>(lead);
          list += static_cast<char>(trail);
        }
    text += std::string("[") + start.letter + "]\r\n" + start.letter + "=" + list + "\r\n";
  }
  return text;
}

}  // namespace pinyintable
