// A stand-in of the formula library that the frame tests load by name: it
// records the manager's opening, the keyboard wizard's range list (the
// code types, read through the id table as the library reads them) and the
// wizard's opening (its typed text and position record, read as the
// library reads them).
#include <cstdint>
#include <cstring>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "platform/idtable.h"
#include "quotation/shell/InitialData.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
intptr_t g_compile[3] = {};
int g_compiles = 0;
std::vector<int32_t> g_types;
int g_lists = 0;
// The last request of code 0: its type, title, flags and window id.
int32_t g_request[3] = {};
char g_title[64] = {};
// The last opening of the keyboard wizard: how often, its text and place.
int g_wizards = 0;
char g_typed[8] = {};
KeyboardPosition g_position;
// The last text request (0x910): the text and kind of its data record, and
// whether its first field was empty.
char g_textRequest[64] = {};
int32_t g_textKind = -1;
bool g_textFirstEmpty = false;
}  // namespace

PROBE_EXPORT intptr_t QelOpenCompile(intptr_t parent, intptr_t show, intptr_t mode) {
  g_compile[0] = parent, g_compile[1] = show, g_compile[2] = mode;
  return ++g_compiles;
}

PROBE_EXPORT intptr_t QelOpenExpress(intptr_t code, intptr_t address) {
  const auto* request = reinterpret_cast<const qshell::FormulaRequestRecord*>(address);
  if (code == 0 && request && request->code == 0x910) {
    struct TextRecord {
      const char* text;
      int32_t kind;
      int32_t value;
    };
    const auto* record = static_cast<const TextRecord*>(request->second);
    strncpy(g_textRequest, record && record->text ? record->text : "", sizeof g_textRequest - 1);
    g_textKind = record ? record->kind : -1;
    g_textFirstEmpty = request->first == nullptr;
    return 1;
  }
  if (code == 0 && request) {
    g_request[0] = request->code, g_request[1] = request->values[0], g_request[2] = request->values[1];
    // the caption is a text object, as the library's picker reads it
    const auto* title = static_cast<const CString*>(request->first);
    strncpy(g_title, title ? title->GetString() : "", sizeof g_title - 1);
    return 1;
  }
  if (code == SW_SHOW && request && request->code == 0x600) {
    ++g_wizards;
    const auto* text = static_cast<const CString*>(request->first);
    strncpy(g_typed, text ? text->GetString() : "", sizeof g_typed - 1);
    if (request->second) g_position = *static_cast<const KeyboardPosition*>(request->second);
    return 1;
  }
  if (code != qshell::KeyboardListCode || !request || !request->second) return 0;
  const auto* record = static_cast<const qshell::KeyboardListRecord*>(request->second);
  const auto* list = platform::ResolveAs<std::vector<qshell::QVStockPosition*>>(record->ranges);
  ++g_lists;
  g_types.clear();
  if (list)
    for (const qshell::QVStockPosition* range : *list) g_types.push_back(range->codeType);
  return 1;
}

PROBE_EXPORT void QelCloseCompile(intptr_t) {}

// What the probe saw: the opening's arguments, how often, and the last list.
PROBE_EXPORT int ProbeCompile(intptr_t* arguments) {
  memcpy(arguments, g_compile, sizeof g_compile);
  return g_compiles;
}
PROBE_EXPORT int ProbeList(int32_t* types, int capacity) {
  for (int i = 0; i < capacity && i < int(g_types.size()); ++i) types[i] = g_types[size_t(i)];
  return g_lists ? int(g_types.size()) : -1;
}
PROBE_EXPORT const char* ProbeRequest(int32_t* fields) {
  memcpy(fields, g_request, sizeof g_request);
  return g_title;
}
// The keyboard wizard's last opening: its typed text and position record;
// how often it was opened.
PROBE_EXPORT int ProbeWizard(char* typed, KeyboardPosition* position) {
  memcpy(typed, g_typed, sizeof g_typed);
  *position = g_position;
  return g_wizards;
}
// The last text request: its text, the kind beside it (-1: no data record)
// and whether its first field was empty.
PROBE_EXPORT int ProbeTextRequest(char* text, bool* firstEmpty) {
  memcpy(text, g_textRequest, sizeof g_textRequest);
  *firstEmpty = g_textFirstEmpty;
  return g_textKind;
}
