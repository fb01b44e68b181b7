/*
 * Reads and writes an action's string flags; looking up a missing key inserts nothing.
 */
#include "client/foundation/ActionPara.h"

std::string ActionPara::GetFlag(const std::string& key) const {
  auto it = flags.find(key);
  return it == flags.end() ? std::string() : it->second;
}

void ActionPara::SetFlag(const std::string& key, const std::string& value) { flags[key] = value; }
