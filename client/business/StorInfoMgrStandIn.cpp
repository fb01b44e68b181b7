// Stand-in for the warehouse table until the business data layer is built:
// the table starts empty and only holds what is put into it.
#include "client/business/StorInfoMgr.h"

CStorInfoMgr::Table& CStorInfoMgr::GetInstance()
{
    static Table table;
    return table;
}

std::string CStorInfoMgr::GetStorName(const std::string& id)
{
    const Table& t = GetInstance();
    auto it = t.find(id);
    return it == t.end() ? std::string() : it->second.second;
}
