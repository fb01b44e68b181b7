#pragma once
// The display mode the pledge windows hand the trade handler's operations:
// the result tip shows only when the operation fails
// (CTradeHandler::NeedShowResult).
inline constexpr int kDisplayOnFailure = 2;
