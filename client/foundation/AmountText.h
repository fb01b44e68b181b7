#pragma once
// Amount texts, as the list formats use them.
#include <string>

// False when the text holds no upper-case "E" or a "." stands after the "E";
// otherwise the mantissa (atoi before the "E", or atof when a "." stands
// before it) times 10 to the power atoi(after the "E").
bool ParseScientific(const std::string& text, double& value);
// In place: a readable exponent text becomes two decimals (an unreadable one
// stays); a leading "." gets a "0", a leading "-." becomes "-0.".
void NormalizeNumberText(std::string& text);
// Money with grouping and two decimals; "." and "-." get a leading zero;
// empty stays empty.
std::string FormatMoneyText(const std::string& text);
void FormatAmountTwoDecimals(std::string& text);
void NormalizeAmountText(std::string& text);
