#include "client/business/PreOrderRecords.h"

namespace {
constexpr int kAskPriceKind = 24;
constexpr int kBidPriceKind = 25;
constexpr std::size_t kDateTextLength = 8;
}  // namespace

double AskBidQuoteRecord::GetPriceByKind(int kind) const {
  switch (kind) {
    case kAskPriceKind:
      return askPrice;
    case kBidPriceKind:
      return bidPrice;
    default:
      return 0;
  }
}

std::time_t DateStrToTime(const std::string& text) {
  if (text.size() != kDateTextLength) return 0;
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  std::tm day{};
  day.tm_year = std::stoi(text.substr(0, 4)) - 1900;
  day.tm_mon = std::stoi(text.substr(4, 2)) - 1;
  day.tm_mday = std::stoi(text.substr(6, 2));
  day.tm_isdst = -1;
  // A year before 1900 or a month or day out of range is no date.
  if (day.tm_year < 0 || day.tm_mon < 0 || day.tm_mon > 11 || day.tm_mday < 1 || day.tm_mday > 31) return 0;
  const int month = day.tm_mon;
  const std::time_t value = std::mktime(&day);
  if (value == static_cast<std::time_t>(-1) || day.tm_mon != month)
    return 0;  // 31 February and the like roll over: refused
  return value;
}

std::string FormatInt(int value) { return std::to_string(value); }

CPreOrderTimer::~CPreOrderTimer() = default;

void CPreOrderTimer::SetOwner(Owner owner) {
  std::lock_guard<std::mutex> g(m_gate);
  m_owner = std::move(owner);
}

int CPreOrderTimer::TimeOut(const std::string& name, unsigned long& interval) {
  std::lock_guard<std::mutex> g(m_gate);
  const int answer = m_owner ? m_owner(name, interval) : -1;
  if (answer != 0) m_running = false;  // the manager removes the registration on this answer
  return answer;
}

bool CPreOrderTimer::StartIfStopped(CVeltraTimerMgrIf& manager) {
  {
    std::lock_guard<std::mutex> g(m_gate);
    if (m_running) return true;
    m_running = true;
  }
  // Outside the gate: creating takes the manager's table lock, which a
  // running tick holds while it waits for the gate.
  if (manager.CreateTimer(this, kIntervalSeconds, kName) == 0) return true;
  std::lock_guard<std::mutex> g(m_gate);
  m_running = false;
  return false;
}

bool CPreOrderTimer::IsRunning() {
  std::lock_guard<std::mutex> g(m_gate);
  return m_running;
}
