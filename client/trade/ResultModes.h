#pragma once
// The display modes a window hands the trade handler's operations, as
// CTradeHandler::NeedShowResult reads them.

// The result tip shows only when the operation fails.
constexpr int kShowFailures = 2;
// No result tip: the window tells the outcome itself.
constexpr int kNoTipOfItsOwn = 3;
