#include <gtest/gtest.h>

#include "client/trade/BroadcastRecords.h"

namespace {

CPairPacket Pk(const std::string& body)
{
    CPairPacket p;
    p.ParseFields(body, "#", "=");
    return p;
}

TEST(BroadcastRecordsTest, OrderFallbacks)
{
    struct { const char* body; double price; const char* local; const char* status; } rows[] = {
        {"#price=0#Price=5.25#localOrderID=L1#status=o#", 5.25, "L1", "o"},
        {"#price=-1#Price=6#localOrderNo=#localOrderID=L2#status=o#RspCode=RSP000000#", 6, "", "o"},
        {"#price=7#status=#orderStatus=p#RspCode=#", 7, "", "p"},
        {"#price=7#status=o#RspCode=HJ1#", 7, "", "2"},
    };
    for (const auto& r : rows) {
        OrderRecord o;
        ParseOrder(o, Pk(r.body));
        EXPECT_DOUBLE_EQ(o.price, r.price) << r.body;
        EXPECT_EQ(o.localOrderNo, r.local) << r.body;
        EXPECT_EQ(o.status, r.status) << r.body;
    }
}

TEST(BroadcastRecordsTest, CancelAndMatch)
{
    OrderCancelRecord c;
    ParseCancel(c, Pk("#localOrderNo=#localOrderID=L9#orderNo=O1#"));
    EXPECT_EQ(c.localOrderNo, "L9");

    MatchRecord m;
    ParseMatch(m, Pk("#amount=0#tradeVolume=3#matchNo=M1#orderNo=O9#"));
    EXPECT_EQ(m.amount, 3);
    EXPECT_EQ(m.matchKey, "M1O9");
    MatchRecord n;
    ParseMatch(n, Pk("#amount=-2#volume=5#"));
    EXPECT_EQ(n.amount, -2);

    MatchRecord copy = m;
    copy.state.slots[2][15] = 7;
    MatchRecord again = copy;
    EXPECT_EQ(again.state.slots[2][15], 7);
    EXPECT_EQ(m.state.slots[2][15], 0);
}

}  // namespace
