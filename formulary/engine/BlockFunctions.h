#pragma once
// The member list the block statistics (the BK_ functions) read: the caller
// that summarises a block puts a node of code NODE_MEMBER_LIST first in the
// argument list, its payload pointing to the list (not owned by the node).
// A formula text never makes such a node, so an ordinary call of a BK_
// function has no members and gives no value.
#include "formulary/engine/DataSource.h"
#include "formulary/engine/ParseNodes.h"

constexpr BYTE NODE_MEMBER_LIST = 173;

#pragma pack(push, 1)
// The current quote of a member, prices in price units.
struct BlockMemberQuote {
  CodeInfo m_code;
  int m_lPrevClose;
  int m_lNewPrice;
  DWORD m_lTotal;
  float m_fAmount;
  // Above 0: the volume counts unchanged; otherwise it is in hundreds.
  int m_nVolumeUnitFlag;
};
#pragma pack(pop)
static_assert(sizeof(BlockMemberQuote) == 28, "a member quote is 28 bytes");

struct BlockMemberList {
  const BlockMemberQuote* const* m_pMembers = nullptr;
  int m_nCount = 0;
};

// The offset of the previous close in the host's instrument record.
constexpr int kInstrumentPrevCloseOffset = 44;
// The finance value of the earnings the price-earnings ratio divides by.
constexpr int kEarningsFinanceId = 11195;
