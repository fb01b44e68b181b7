/*
 * Tests password input against a caller-chosen rule set and returns at the first broken rule, so
 * the order of the tests decides which fault is reported. The functions keep no state, and the
 * tests on character content are left to CAppContext.
 */
#include "client/services/PasswordRules.h"

#include "client/foundation/AppContext.h"

namespace {
constexpr size_t kMinPasswordLength = 6;
constexpr size_t kMaxPasswordLength = 16;
}  // namespace

// The initializers are positional: the two 3s are repeatRun and sequenceRun, so a field added or
// moved in PasswordRuleSet must be matched here.
const PasswordRuleSet kChangePasswordRules = {true, true, true, true, 3, 3, true, true};

bool IsPasswordLengthValid(const std::string& text) {
  return text.size() >= kMinPasswordLength && text.size() <= kMaxPasswordLength;
}

PasswordFault CheckPassword(const PasswordRuleSet& rules, const std::string& oldPassword,
                            const std::string& newPassword, const std::string& confirmation,
                            const std::string& account) {
  using F = PasswordFault;
  if (rules.oldLength && !IsPasswordLengthValid(oldPassword)) return F::kOldLength;
  if (rules.newLength && !IsPasswordLengthValid(newPassword)) return F::kNewLength;
  if (rules.notAccount && newPassword == account) return F::kSameAsAccount;
  if (rules.lettersAndDigits && !CAppContext::IsLetterDigitMix(newPassword)) return F::kNotLettersAndDigits;
  if (rules.repeatRun > 0 && CAppContext::HasRepeatedChars(newPassword, rules.repeatRun)) return F::kRepeated;
  // One call tests one direction, so both are needed to refuse rising and falling runs alike.
  if (rules.sequenceRun > 0 && (CAppContext::HasSequentialChars(newPassword, true, rules.sequenceRun) ||
                                CAppContext::HasSequentialChars(newPassword, false, rules.sequenceRun)))
    return F::kSequential;
  if (rules.notOld && newPassword == oldPassword) return F::kSameAsOld;
  if (rules.confirm && confirmation != newPassword) return F::kConfirmDiffers;
  return F::kNone;
}
