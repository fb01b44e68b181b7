#pragma once
// The server's system parameters, fetched one by one (transaction 9030) on
// first use and kept until exit or Clear. Used on the user-interface thread;
// a query runs synchronously there.
#include <map>
#include <string>

class CSystemParamMgr {
 public:
  static CSystemParamMgr& Instance();
  virtual ~CSystemParamMgr() = default;

  // The stored value unless `force` is set or the parameter was never
  // fetched; then the server's "para_value", which is stored. A failed
  // query (or an answer without rows) gives the default and keeps what was
  // stored, so the next call asks again.
  std::string GetParamValue(const std::string& id, const std::string& defaultValue, bool force);
  // Forgets every stored value.
  void Clear() { m_values.clear(); }

 private:
  std::map<std::string, std::string> m_values;
};
