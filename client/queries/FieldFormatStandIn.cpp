// The stand-in of the field registry: it is empty, so every field is found
// nowhere.
#include "client/queries/FieldFormat.h"

int GetFieldFormat(const std::string&, const std::string&) { return 0; }
