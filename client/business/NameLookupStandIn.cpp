// Stand-in for the cached server tables until the business data layer is
// built: every table is empty, as before the first login.
#include "client/business/NameLookup.h"

std::string CCodeTableMgr::GetCodeName(const std::string& codeTable, const std::string& code)
{
    (void)codeTable;
    return code;
}

std::string CCityInfoMgr::GetCityName(const std::string&)
{
    return std::string();
}
