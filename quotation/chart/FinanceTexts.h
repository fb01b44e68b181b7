#pragma once
// The texts of the finance figure's columns: values ("__" for none), the
// unit that fits the smallest value, and report dates (a year-end or
// third-quarter report shows its year only).
#include <afx.h>

#include <vector>

// A value of 0 gives "__"; a non-zero `decimals` divides by `divisor` and
// prints two decimals (five below 1); else an integer. The figure's values
// are amounts, share counts and ratios alike: no percent sign is written.
CString FormatFinanceValue(double value, int decimals, int divisor, bool percent);
// The divisor and unit text for the values of a unit factor; `unit` "%"
// keeps the factor as divisor.
void ChooseFinanceUnit(const std::vector<double>& values, int factor, CString& unit, int& divisor);
// "%d", or the year alone when the month-and-day part is above 700.
CString FinanceDateText(int date);
