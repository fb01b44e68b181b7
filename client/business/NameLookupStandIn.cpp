// Stand-in for the variety tables: they hold no variety, so every name is
// empty.
#include "client/business/NameLookup.h"

std::string CVarietyMgr::GetVarietyName(const std::string&)
{
    return std::string();
}

std::string CVarietyMgr::GetVarietyAbbr(const std::string&)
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
