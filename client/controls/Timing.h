#pragma once
// The client's date-time value: seconds since 1970-01-01 00:00:00 UTC
// (64-bit) and a millisecond part, converted to and from SYSTEMTIME in local
// time, formatted, added to and compared. The same type serves as a point in
// time and as a span.
#include <cstdint>
#include <memory>

#include <windows.h>

class CTiming {
 public:
  CTiming();
  // Low and high 32 bits of the seconds and the milliseconds, stored as
  // they are.
  CTiming(int32_t secondsLow, int32_t secondsHigh, int32_t milliseconds);
  explicit CTiming(const SYSTEMTIME& localTime);
  CTiming(const CTiming& other);
  virtual ~CTiming();
  CTiming& operator=(const CTiming& other);
  CTiming& operator=(const SYSTEMTIME& localTime);

  // Seconds and milliseconds of the value, each truncated toward zero.
  void SetFromDouble(double seconds);
  int64_t GetTime() const { return m_value->seconds; }
  int32_t GetMilliseconds() const { return m_value->milliseconds; }
  int64_t GetTotalSeconds() const;
  bool IsValid() const { return true; }
  void GetSystemTime(SYSTEMTIME& localTime) const;
  SYSTEMTIME GetSystemTime() const;
  // Seconds from local midnight of the value's day to the value.
  int32_t GetSecondsOfDay() const;

  void SetNow();
  void SetSystemTime(const SYSTEMTIME& localTime);

  void AddSeconds(int64_t seconds) { m_value->seconds += seconds; }
  // Adds and brings the milliseconds back into 0..999.
  void AddMilliseconds(int32_t milliseconds);
  CTiming operator+(const CTiming& span) const;
  CTiming operator-(const CTiming& span) const;
  bool operator==(const CTiming& other) const;
  bool operator!=(const CTiming& other) const { return !(*this == other); }

  // "2024-01-05 09:03:07" into a buffer of 100 bytes.
  void Format(char* buffer) const;
  // "2024-01-05 09:03:07:045" into a buffer of 100 bytes.
  void FormatFull(char* buffer) const;

  static constexpr size_t kTextBufferSize = 100;

 private:
  struct Value {
    int64_t seconds = 0;
    int32_t milliseconds = 0;
  };
  std::unique_ptr<Value> m_value;
};
