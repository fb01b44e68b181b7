#pragma once
// The checks a new password passes on the client before it is sent: its
// length, letters and digits only with at least one of each, no run of one
// character, no run of consecutive codes (runs holding a letter are
// skipped), not the account, not the old password, and the confirmation.
// Each password window applies its own selection of them.
#include <string>

// 6 to 16 bytes.
bool IsPasswordLengthValid(const std::string& text);

struct PasswordRuleSet {
  bool oldLength;         // the old password 6-16 bytes
  bool newLength;         // the new password 6-16 bytes
  bool notAccount;        // the new password differs from the account
  bool lettersAndDigits;  // letters and digits only, at least one of each
  int repeatRun;          // no run of this many equal bytes (0: no rule)
  int sequenceRun;        // no rising or falling run of this many (0: no rule)
  bool notOld;            // the new password differs from the old one
  bool confirm;           // the confirmation equals the new password
};

// The combined change window, both groups.
extern const PasswordRuleSet kChangePasswordRules;

// The first rule the input breaks, in the order of the fields above.
enum class PasswordFault {
  kNone,
  kOldLength,
  kNewLength,
  kSameAsAccount,
  kNotLettersAndDigits,
  kRepeated,
  kSequential,
  kSameAsOld,
  kConfirmDiffers
};
PasswordFault CheckPassword(const PasswordRuleSet& rules, const std::string& oldPassword,
                            const std::string& newPassword, const std::string& confirmation,
                            const std::string& account);
