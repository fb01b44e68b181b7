#pragma once
// The codes the order panels share: an instrument's market kind, the trade
// kind an order carries beside its side, and the quote price type an order
// price follows.
constexpr int kMarketSpot = 0;
constexpr int kMarketDeferred = 1;
constexpr int kMarketForward = 2;

constexpr int kKindSpot = 1;
constexpr int kKindDelivery = 8;

constexpr int kPriceTypeLast = 1;
constexpr int kPriceTypeBid = 2;
constexpr int kPriceTypeAsk = 3;
