#pragma once
// The producer of the fixing-price events: the fixing market's broadcasts,
// each filed in the metal's tables where the windows look records up and
// raised to the windows under its notification id with a copy of their own.
// The broadcast's keys go into the record's positions:
//   onRecvRtnFpOpen (63): prod_code, game_id, exch_date;
//   onRecvRtnFpFixingPrice (64): prod_code, exch_date, state_key, game_id,
//     base_price, round_id, is_fixed, init_price (also a price record of
//     the gold cache under "prod_code:game_id:round_id");
//   onRecvRtnFpInstState (65), onRecvRtnFpAgInstState (75): the states;
//   onRecvRtnFpRefPrice, onRecvRtnFpAgRefPrice (66): prod_code, game_id,
//     exch_date, ref_price (a silver one filed in both metals' tables: the
//     gold reference-price window reads the gold tables for every
//     instrument);
//   onRecvRtnFpQuote (67): prod_code, exch_date, state_key, game_id,
//     round_id, price, adjust, bid_lot, ask_lot, fr_bid_lot, fr_ask_lot,
//     quote_time, MrDiffAmount, FrAmount;
//   onRecvRtnFpDeclStat (68): state_key, exch_date, round_id, prod_code,
//     game_id, price, mr_bid_lot, mr_ask_lot, fr_bid_lot, fr_ask_lot and the
//     same four of the previous round (last_...);
//   onRecvRtnFpOrder (69), onRecvRtnFpOrderRemovedByPhase (70),
//   onRecvRtnFpOrderRemovedBySide (71), onRecvRtnFpAgOrder (77),
//     onRecvRtnFpAgOrderRemovedByPhase (78): the customer's declarations,
//     also kept in (and taken out of) the order book of the metal, which
//     holds what the exchange tells a new login of the running sessions
//     for a declaration list opened later;
//   onRecvRtnFpServerTime (74): exch_date, server_time;
//   onRecvRtnFpAgQuote (76): prod_code, game_id, round_id, price,
//     exch_date, adjust, quote_time, MrDiffAmount, FrAmount, mr_bid_lot,
//     mr_ask_lot, fr_bid_lot, fr_ask_lot.
// Installed with the fixing-price windows.
#include <string>

class CBroadcastPacket;

constexpr const char* kFpInstStateApi = "onRecvRtnFpInstState";
constexpr const char* kFpAgInstStateApi = "onRecvRtnFpAgInstState";

// Files and raises the broadcast when it is one of the fixing market's;
// false for any other command, and for one that names no instrument (the
// server time names none).
bool FileFpBroadcast(const std::string& apiName, const CBroadcastPacket& packet);
// Makes FileFpBroadcast the broadcast handler's receiver of the commands its
// table does not know, or takes it away.
void InstallFpBroadcasts();
void UninstallFpBroadcasts();
