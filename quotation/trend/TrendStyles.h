#pragma once
// The style bits of a trend pane that its figures read too.
#include <stdint.h>

namespace TrendStyle {
constexpr uint32_t SidePane = 0x4000;
constexpr uint32_t IndexSidePane = 0x80000;
constexpr uint32_t MultiDay = 0x200000;
constexpr uint32_t Tick = 0x400000;
constexpr uint32_t HistoryDay = 0x800000;
constexpr uint32_t NarrowMask = 0x204000;
}  // namespace TrendStyle
