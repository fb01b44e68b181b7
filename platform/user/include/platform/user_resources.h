#pragma once
// Registration of compiled resources. The resource compiler writes a source
// file per script that fills a table of these and registers it when the
// program or library it is linked into is loaded, and withdraws it when that
// module is unloaded (the tables of the process are one for all modules).
#include <cstddef>

namespace platform {

struct ResourceEntry {
  unsigned type;         // numeric type (RT_*), or 0 when typeName is used
  const char* typeName;  // upper-case name of a named type, or nullptr
  unsigned id;           // numeric id, or 0 when name is used
  const char* name;      // upper-case name, or nullptr
  const unsigned char* data;
  size_t size;
};

// `anchor` is any address inside the module the table belongs to, so that
// FindResource with that module's handle prefers its own resources.
void RegisterResources(const ResourceEntry* entries, size_t count, const void* anchor);
void UnregisterResources(const ResourceEntry* entries);

}  // namespace platform
