// Stand-in for the cached server tables until the business data layer is
// built: every table is empty, as before the first login.
#include "client/business/NameLookup.h"

std::string CCodeTableMgr::GetCodeName(const std::string& codeTable, const std::string& code)
{
    (void)codeTable;
    return code;
}

std::string CVarietyMgr::GetVarietyName(const std::string&)
{
    return std::string();
}

std::string CVarietyMgr::GetVarietyAbbr(const std::string&)
{
    return std::string();
}

std::string CCityInfoMgr::GetCityName(const std::string&)
{
    return std::string();
}

std::string CVarietyList::GetVarietyName(const std::string&) const
{
    return std::string();
}

CVarietyList& GetEtfVarietyMgr()
{
    static CVarietyList list;
    return list;
}
