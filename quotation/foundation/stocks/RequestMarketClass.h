#pragma once
// The market class of a quote request and of a server kind, without the
// rest of the stock records (the quote link's packet code includes it).
#include <stdint.h>

struct CodeInfo;

// The class of a code type: its top four bits.
int MarketClassOfCodeType(uint16_t codeType);
// The class of an instrument's code type; -1 without one.
int GetCodeMarketClass(const CodeInfo* key);
// The class a request head carries (bits 2 to 7 of byte 3 when above the
// requester's two bits), else the class of its first instrument's code type
// (at byte 8, or at byte 20 when the four bytes at 8 are zero); -1 for a
// container or a head too short to say.
int GetRequestMarketClass(const void* head, int length);
// Writes the class of the server kind into byte 3 of a head of at least 28
// bytes, keeping the requester's two low bits.
void SetRequestMarketClass(void* head, int length, int serverKind);
// The class of a login type word (server kind); 0 when unknown.
int MarketClassOfServerKind(int serverKind);
