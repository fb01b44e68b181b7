// Stand-in until the query windows are built: the field registry is empty, so
// every field is found nowhere.
#include "client/queries/FieldFormat.h"

int GetFieldFormat(const std::string&, const std::string&)
{
    return 0;
}
