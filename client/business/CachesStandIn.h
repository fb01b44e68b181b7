#pragma once
// What the stand-ins of the instrument table, the instrument list and the
// system parameters hold. Until the business data layer's
// caches are built they start empty, as before the first login, and hold
// only what is put into them here; tests fill them.
#include <string>
#include <vector>

struct CachesStandIn {
    // An instrument of the table: its market kind and tick, whether the
    // market and kind query of GetInstIds lists it, and its lot weight.
    static void AddInst(const std::string& id, int marketKind, double tick, int market = 0, int kind = 0,
                        double measureUnit = 0);
    // The product group of an instrument added before.
    static void SetProdGroup(const std::string& id, const std::string& group);
    // The ids of the user's instrument list for a kind.
    static void SetListIds(int kind, const std::vector<std::string>& ids);
    static void SetParam(const std::string& name, const std::string& value);
    static void Reset();
};
