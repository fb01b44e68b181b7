/*
 * Decides whether a resident identity number is well formed by its region, birth date and check
 * character. CheckIdNumber picks the path by length: a 15-character number is widened first and
 * then takes the same path as an 18-character one, so there is one set of tests. They run from
 * region to date to check character and stop at the first failure; no state is kept between calls.
 */
#include "client/foundation/CheckIdCard.h"

#include <cstdlib>
#include <cstring>

namespace {

const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
const char kCheckChars[] = "10X98765432";
const char* const kRegions[] = {"11", "12", "13", "14", "15", "21", "22", "23", "31", "32", "33", "34",
                                "35", "36", "37", "41", "42", "43", "44", "45", "46", "50", "51", "52",
                                "53", "54", "61", "62", "63", "64", "65", "71", "81", "82", "91"};
const int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool CCheckIdCard::CheckIdNumber(const std::string& id) const {
  if (id.size() == 18) return Check18(id);
  if (id.size() == 15) return Check15(id);
  return false;
}

// Text that cannot be widened comes back empty and fails Check18's length test.
bool CCheckIdCard::Check15(const std::string& id) const { return Check18(Convert15To18(id)); }

std::string CCheckIdCard::Convert15To18(const std::string& id) const {
  if (id.size() != 15) return std::string();
  std::string wide = id.substr(0, 6) + "19" + id.substr(6);
  char check = ComputeCheckChar(wide);
  if (check == 0) return std::string();
  return wide + check;
}

bool CCheckIdCard::Check18(const std::string& id) const {
  if (id.size() != 18) return false;
  const std::string region = id.substr(0, 2);
  bool known = false;
  for (const char* r : kRegions) {
    if (region == r) {
      known = true;
      break;
    }
  }
  if (!known) return false;
  const std::string date = id.substr(6, 8);
  // atoi lets stray letters through here; CheckCode then rejects any non-digit among the first 17
  // characters.
  if (!IsValidDate(date.substr(0, 4), date.substr(4, 2), date.substr(6, 2))) return false;
  return CheckCode(id);
}

bool CCheckIdCard::IsValidDate(const std::string& year, const std::string& month, const std::string& day) const {
  const int y = atoi(year.c_str());
  const int m = atoi(month.c_str());
  const int d = atoi(day.c_str());
  if (m < 1 || m > 12) return false;
  int days = kDaysPerMonth[m - 1];
  // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m == 2 && leap) days = 29;
  // There is no day 0 of a month.
  return d >= 1 && d <= days;
}

char CCheckIdCard::ComputeCheckChar(const std::string& id) {
  if (id.size() < 17) return 0;
  int sum = 0;
  for (int i = 0; i < 17; ++i) {
    if (!IsDigit(id[i])) return 0;
    sum += (id[i] - '0') * kWeights[i];
  }
  // A sum of 167 leaves 2 modulo 11 and picks 'X'.
  return kCheckChars[sum % 11];
}

bool CCheckIdCard::CheckCode(const std::string& id) const {
  if (id.size() != 18) return false;
  const char expected = ComputeCheckChar(id);
  return expected != 0 && id[17] == expected;
}
