#pragma once
// The warehouse table of the cached server tables: an ordered map from
// warehouse id to (id, warehouse name). Filled after login by the business
// data layer.
#include <map>
#include <string>
#include <utility>

class CStorInfoMgr {
public:
    using Table = std::map<std::string, std::pair<std::string, std::string>>;

    static Table& GetInstance();
    // The warehouse name of an id; empty when the id is unknown.
    static std::string GetStorName(const std::string& id);
    // The id of the first warehouse (in id order) with this name; empty when
    // none has it.
    static std::string GetStorId(const std::string& name);
};
