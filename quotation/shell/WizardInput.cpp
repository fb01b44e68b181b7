/*
 * Keeps the wizard's last choice in one shared record, filled by the constructor of
 * WizardChoiceKept and partly emptied by its destructor.
 */
#include "quotation/shell/WizardInput.h"

#include <string.h>

#include "formulary/engine/LineRecords.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace qshell {

void TypedInput::Clear() { *this = TypedInput(); }

TypedInput& GetTypedInput() {
  static TypedInput input;
  return input;
}

// Clearing first leaves zeros behind the copied name, which ends the text. The size checks guard
// the raw copies: a change to either layout stops the build.
WizardChoiceKept::WizardChoiceKept(const CompileDragData& record) {
  static_assert(sizeof record.m_nValues == sizeof(CodeInfo), "the record's two words hold a code");
  static_assert(sizeof record.m_item.m_bytes == sizeof TypedInput::request, "the record's item is a request");
  TypedInput& input = GetTypedInput();
  input.Clear();
  // the record's name may fill its whole size without an end
  memcpy(input.text, record.m_szName, strnlen(record.m_szName, sizeof record.m_szName));
  input.first = record.m_nValues[0];
  input.second = record.m_nValues[1];
  memcpy(input.request, record.m_item.m_bytes, sizeof input.request);
  CodeInfo code{};
  memcpy(&code, record.m_nValues, sizeof code);
  CopyDragData(&code);
}

// Only the text is wiped; first, second and request keep their values until the next choice or
// Clear.
WizardChoiceKept::~WizardChoiceKept() {
  TypedInput& input = GetTypedInput();
  memset(input.text, 0, sizeof input.text);
}

}  // namespace qshell
