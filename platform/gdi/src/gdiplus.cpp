/*
 * Hands out start-up tokens and tracks which are still open; no drawing happens here. Startup adds
 * a fresh number under g_lock, shutdown erases it, and the live count is the size of that set.
 */
#include <gdiplus.h>

#include <mutex>
#include <set>

namespace Gdiplus {
namespace {
std::mutex g_lock;
std::set<ULONG_PTR> g_live;
ULONG_PTR g_next = 1;
}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input || input->GdiplusVersion != 1) return InvalidParameter;
  if (output) *output = GdiplusStartupOutput{};
  std::lock_guard<std::mutex> guard(g_lock);
  *token = g_next++;
  g_live.insert(*token);
  return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_live.erase(token);
}

int GdiplusLiveStarts() {
  std::lock_guard<std::mutex> guard(g_lock);
  return static_cast<int>(g_live.size());
}

}  // namespace Gdiplus
