#pragma once
// Name lookups of the cached server tables (code tables, varieties, cities,
// ETF varieties). Each gives an empty text for an unknown id, except
// GetCodeName, which gives the code itself when the table has no such code.
#include <string>

class CCodeTableMgr {
public:
    static std::string GetCodeName(const std::string& codeTable, const std::string& code);
};

class CVarietyMgr {
public:
    static std::string GetVarietyName(const std::string& varietyId);
    static std::string GetVarietyAbbr(const std::string& varietyId);
};

class CCityInfoMgr {
public:
    static std::string GetCityName(const std::string& cityCode);
};

class CVarietyList {
public:
    std::string GetVarietyName(const std::string& varietyId) const;
};

// The ETF variety list.
CVarietyList& GetEtfVarietyMgr();
