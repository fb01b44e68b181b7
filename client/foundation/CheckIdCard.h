#pragma once
// Resident identity numbers: 18 characters (region code, birth date, check
// character by ISO 7064 MOD 11-2) or the older 15-digit form, which is
// widened to 18 characters first.
#include <string>

class CCheckIdCard {
 public:
  CCheckIdCard() = default;
  virtual ~CCheckIdCard() = default;

  bool CheckIdNumber(const std::string& id) const;
  bool Check15(const std::string& id) const;
  bool Check18(const std::string& id) const;
  // The 18-character form of a 15-digit number: the first 6 characters,
  // "19", the remaining 9 and the computed check character. Empty for any
  // other length or when the text is not all digits.
  std::string Convert15To18(const std::string& id) const;
  bool IsValidDate(const std::string& year, const std::string& month, const std::string& day) const;
  bool CheckCode(const std::string& id) const;

 private:
  // The check character of the first 17 characters, or 0 when one of them is
  // not a decimal digit (or there are fewer than 17).
  static char ComputeCheckChar(const std::string& id);
};
