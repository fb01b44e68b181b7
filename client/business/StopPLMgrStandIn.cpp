// Stand-in for the stop profit-and-loss settings: it holds the settings it
// was given and starts with none, so every instrument answers none.
#include <map>
#include <mutex>

#include "client/business/StopPLMgr.h"

namespace {
std::mutex g_lock;
std::map<InstKey, StopPLInstSetting> g_settings;
}  // namespace

CStopPLMgr& CStopPLMgr::Instance()
{
    static CStopPLMgr mgr;
    return mgr;
}

std::optional<StopPLInstSetting> CStopPLMgr::FindInstSetting(const InstKey& key) const
{
    std::lock_guard<std::mutex> guard(g_lock);
    const auto it = g_settings.find(key);
    if (it == g_settings.end())
        return std::nullopt;
    return it->second;
}

// The settings a test gives the stand-in (declared with the tests).
void GiveStopPLStandInSetting(const StopPLInstSetting& setting)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_settings[setting.key] = setting;
}
