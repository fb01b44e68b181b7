#pragma once
// Name lookups of the variety tables (delivery varieties and ETF varieties).
// Each gives an empty text for an unknown id.
#include <string>

class CVarietyMgr {
public:
    static std::string GetVarietyName(const std::string& varietyId);
    static std::string GetVarietyAbbr(const std::string& varietyId);
};

class CVarietyList {
public:
    std::string GetVarietyName(const std::string& varietyId) const;
};

// The ETF variety list.
CVarietyList& GetEtfVarietyMgr();
