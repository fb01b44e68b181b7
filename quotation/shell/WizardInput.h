#pragma once
// The keyboard wizard's input as every page reads it: the text of the last
// choice the wizard handed to a page frame (a shortcut's number such as
// "03", a period command, empty for an instrument), the chosen instrument
// and the display request the choice carried. A frame keeps each choice it
// is handed; a page's Enter reads it and clears it. Main thread only.
#include <stdint.h>

struct CompileDragData;

namespace qshell {

struct TypedInput {
  char text[257] = {0};
  // the chosen instrument's code (its `CodeInfo` in two words)
  int32_t first = 0;
  int32_t second = 0;
  uint8_t request[80] = {0};
  void Clear();
};
TypedInput& GetTypedInput();

// A choice handed to a page frame ("Compile Drag Data" with the show-code
// action), for as long as the frame handles it: its text, its instrument
// and its display request become the typed input, and its instrument the
// code that a lookup without a code finds. The text is read once: it goes
// when the handling ends (the instrument stays for the pages opened for
// it), so that a later Enter of a page is not taken for the wizard's.
class WizardChoiceKept {
 public:
  explicit WizardChoiceKept(const CompileDragData& record);
  ~WizardChoiceKept();
  WizardChoiceKept(const WizardChoiceKept&) = delete;
  WizardChoiceKept& operator=(const WizardChoiceKept&) = delete;
};

}  // namespace qshell
