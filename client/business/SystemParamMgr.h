#pragma once
// The system parameter cache of the business data layer.
#include <string>

class CSystemParamMgr {
public:
    static CSystemParamMgr& Instance();
    // The para_value of the named parameter from the cache (queried when it
    // is missing or `force` is set), else the default.
    std::string GetParamValue(const std::string& name, const std::string& defaultValue, int force);
};
