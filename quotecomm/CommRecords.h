#pragma once
// The records the market program hands to the quote library: the record of
// one quote site (SiteRecord, 830 bytes) and the fields of the common site
// record (CommonSiteRecord, 1737 bytes) and the proxy record (264 bytes)
// that the library reads. Their owner is the market data link; the library
// reads them byte for byte. 32-bit fields that carry a window, a handle slot
// or a pointer hold ids of the platform's id table.
#include <cstddef>
#include <cstdint>

namespace quotecomm {

#pragma pack(push, 1)
struct SiteRecord {
  char name[128];
  uint8_t reserved1[64];
  uint8_t savePassword;
  char user[64];
  char password[64];
  uint8_t reserved2[17];
  uint16_t port;
  uint16_t flags;
  uint32_t hostWindow;  // id of the window that receives the notifications
  uint32_t handleSlot;  // id of the host's 32-bit slot for the session handle
  uint8_t lineType;
  uint8_t reserved3[3];
  uint32_t serverKind;
  char address[128];
  uint8_t reserved4[2];
  uint16_t tradePage;
  uint16_t cookieLength;
  uint32_t cookie;  // id of the cookie bytes
  uint8_t reserved5[334];
};

struct ProxyRecord {
  char user[64];
  char password[64];
  char address[128];
  int32_t port;
  int32_t type;
};
#pragma pack(pop)

static_assert(sizeof(SiteRecord) == 830, "SiteRecord is 830 bytes");
static_assert(offsetof(SiteRecord, user) == 193, "user at 193");
static_assert(offsetof(SiteRecord, port) == 338, "port at 338");
static_assert(offsetof(SiteRecord, hostWindow) == 342, "host window at 342");
static_assert(offsetof(SiteRecord, serverKind) == 354, "server kind at 354");
static_assert(offsetof(SiteRecord, address) == 358, "address at 358");
static_assert(offsetof(SiteRecord, cookieLength) == 490, "cookie length at 490");
static_assert(sizeof(ProxyRecord) == 264, "ProxyRecord is 264 bytes");

// The common site record, read through these offsets.
constexpr size_t CommonSiteRecordSize = 1737;
constexpr size_t CommonUseBrowserSettings = 915;
constexpr size_t CommonUseDialUp = 916;
constexpr size_t CommonDialEntry = 917;  // 128 characters
constexpr size_t CommonUseProxy = 1045;
constexpr size_t CommonLoginUser = 1199;      // 64 characters
constexpr size_t CommonLoginPassword = 1263;  // 64 characters
// 32-bit; 0: the proxy at 1046 is still to be moved to 1345 at the next read
constexpr size_t CommonProxyMoved = 1341;
constexpr size_t CommonCurrentProxy = 1345;  // a ProxyRecord image

}  // namespace quotecomm
