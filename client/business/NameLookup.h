#pragma once
// Name lookups of the cached server tables (code tables, varieties, cities,
// ETF varieties). Each gives an empty text for an unknown id, except
// GetCodeName, which gives the code itself when the table has no such code.
#include <string>

class CCodeTableMgr {
public:
    static std::string GetCodeName(const std::string& codeTable, const std::string& code);
};

class CCityInfoMgr {
public:
    static std::string GetCityName(const std::string& cityCode);
};

// The variety tables: CVarietyMgr, CVarietyList and GetEtfVarietyMgr.
#include "client/business/VarietyTables.h"
