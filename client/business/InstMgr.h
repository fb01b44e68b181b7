#pragma once
// The instrument table and the instrument lists of the business data layer.
#include <string>
#include <vector>

class CInstMgr {
public:
    static CInstMgr& Instance();
    // The market kind the table keeps for the instrument; 7 for an
    // instrument it does not hold.
    int GetInstKind(const std::string& instId) const;
    // The price step of the instrument; false when the table does not hold it.
    bool GetTick(const std::string& instId, double& tick) const;
    // The weight of one lot (measure_unit); false when the table does not
    // hold the instrument.
    bool GetMeasureUnit(const std::string& instId, double& unit) const;
    // The instrument's product group (prod_group_id); empty when it has none
    // or the table does not hold it.
    std::string GetProdGroupId(const std::string& instId) const;
    // Appends the ids of the table's instruments of that market and kind that
    // pass the filter, in table order.
    void GetInstIds(std::vector<std::string>& out, int market, int kind, const std::string& filter) const;
};

class CInstListMgr {
public:
    static CInstListMgr& Instance();
    // The weight of one lot (measure_unit); false when the table does not
    // hold the instrument.
    bool GetMeasureUnit(const std::string& instId, double& unit) const;
    // The instrument's product group (prod_group_id); empty when it has none
    // or the table does not hold it.
    std::string GetProdGroupId(const std::string& instId) const;
    // Appends the ids of the user's instrument list that pass the kind and
    // the filter, in list order.
    void FilterInstIds(std::vector<std::string>& out, int kind, const std::string& filter) const;
};

// Removes repeated ids, keeping the first of each.
void RemoveDuplicates(std::vector<std::string>& ids);
