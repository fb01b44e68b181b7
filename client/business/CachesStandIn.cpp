// Stand-ins for the instrument table, the instrument list and the system
// parameters until the business data layer is built: each
// starts empty and holds only what is put into it. An instrument table
// without the instrument answers market kind 7; a parameter that is not
// cached gives the caller's default (there is no server to ask).
#include "client/business/CachesStandIn.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "client/business/InstMgr.h"
#include "client/business/SystemParamMgr.h"

namespace {
// `marketKind` is what GetInstKind answers; `market` and `kind` serve only as the filter of
// GetInstIds.
struct Inst {
    std::string id;
    int marketKind;
    double tick;
    int market, kind;
    double measureUnit;
    std::string prodGroup;
};

// Guards all four containers below. It is not recursive, so a function holding it must not call
// another that locks it.
std::mutex g_lock;
std::vector<Inst> g_insts;
std::map<int, std::vector<std::string>> g_lists;
std::map<std::string, std::string> g_params;

// The caller must hold g_lock and use the pointer only while holding it, since a later AddInst may
// move the elements. With a repeated id the first entry wins.
const Inst* FindInst(const std::string& id)
{
    for (const Inst& i : g_insts)
        if (i.id == id)
            return &i;
    return nullptr;
}
}  // namespace

void CachesStandIn::AddInst(const std::string& id, int marketKind, double tick, int market, int kind,
                            double measureUnit)
{
    std::lock_guard<std::mutex> g(g_lock);
    // Repeated ids are not merged. After adding A with tick 0.5 and again with tick 1, GetTick
    // answers 0.5, while GetInstIds can list A twice.
    g_insts.push_back(Inst{id, marketKind, tick, market, kind, measureUnit, std::string()});
}

void CachesStandIn::SetProdGroup(const std::string& id, const std::string& group)
{
    std::lock_guard<std::mutex> g(g_lock);
    // Changes each entry with this id; an unknown id changes nothing.
    for (Inst& i : g_insts)
        if (i.id == id)
            i.prodGroup = group;
}

void CachesStandIn::SetListIds(int kind, const std::vector<std::string>& ids)
{
    std::lock_guard<std::mutex> g(g_lock);
    // Replaces the kind's earlier list instead of adding to it.
    g_lists[kind] = ids;
}

void CachesStandIn::SetParam(const std::string& name, const std::string& value)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_params[name] = value;
}

void CachesStandIn::Reset()
{
    // One lock over the three clears, so no reader meets a half-emptied state.
    std::lock_guard<std::mutex> g(g_lock);
    g_insts.clear();
    g_lists.clear();
    g_params.clear();
}

CInstMgr& CInstMgr::Instance()
{
    static CInstMgr mgr;
    return mgr;
}

int CInstMgr::GetInstKind(const std::string& instId) const
{
    std::lock_guard<std::mutex> g(g_lock);
    const Inst* i = FindInst(instId);
    return i ? i->marketKind : 7;
}

bool CInstMgr::GetTick(const std::string& instId, double& tick) const
{
    std::lock_guard<std::mutex> g(g_lock);
    const Inst* i = FindInst(instId);
    // On false `tick` keeps the caller's value; GetMeasureUnit treats `unit` the same way.
    if (!i)
        return false;
    tick = i->tick;
    return true;
}

bool CInstMgr::GetMeasureUnit(const std::string& instId, double& unit) const
{
    std::lock_guard<std::mutex> g(g_lock);
    const Inst* i = FindInst(instId);
    if (!i)
        return false;
    unit = i->measureUnit;
    return true;
}

std::string CInstMgr::GetProdGroupId(const std::string& instId) const
{
    std::lock_guard<std::mutex> g(g_lock);
    const Inst* i = FindInst(instId);
    // Empty both for an unknown instrument and for one that was never given a group.
    return i ? i->prodGroup : std::string();
}

void CInstMgr::GetInstIds(std::vector<std::string>& out, int market, int kind, const std::string&) const
{
    std::lock_guard<std::mutex> g(g_lock);
    // Appends in the order of adding and does not clear `out`. An instrument added with the
    // default market and kind is listed by the query for 0 and 0.
    for (const Inst& i : g_insts)
        if (i.market == market && i.kind == kind)
            out.push_back(i.id);
}

CInstListMgr& CInstListMgr::Instance()
{
    static CInstListMgr mgr;
    return mgr;
}

void CInstListMgr::FilterInstIds(std::vector<std::string>& out, int kind, const std::string&) const
{
    std::lock_guard<std::mutex> g(g_lock);
    // A kind without a list adds nothing, and what `out` already holds stays.
    auto it = g_lists.find(kind);
    if (it != g_lists.end())
        out.insert(out.end(), it->second.begin(), it->second.end());
}

void RemoveDuplicates(std::vector<std::string>& ids)
{
    // Keeps the first of each id and the order of first appearance: b, a, b becomes b, a.
    std::vector<std::string> kept;
    for (const std::string& id : ids)
        if (std::find(kept.begin(), kept.end(), id) == kept.end())
            kept.push_back(id);
    ids.swap(kept);
}

CSystemParamMgr& CSystemParamMgr::Instance()
{
    static CSystemParamMgr mgr;
    return mgr;
}

std::string CSystemParamMgr::GetParamValue(const std::string& name, const std::string& defaultValue, int)
{
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_params.find(name);
    // A parameter stored as empty text is returned empty; the default stands in only for a missing
    // name.
    return it == g_params.end() ? defaultValue : it->second;
}
