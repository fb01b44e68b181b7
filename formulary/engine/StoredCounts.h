#pragma once
// Record counts read from stored formulas and conditions. A count comes from
// the file, so it is checked against the bytes that are left before anything
// is made for it: a damaged or hostile file cannot make the reader loop or
// allocate beyond what the file holds.
#include <afx.h>

// The fewest bytes one stored item can take: a parameter is a name (at least
// its length byte) and five numbers and a description of a numeric value;
// a condition four strings, an int, a word and a byte; a member of a combined
// condition a string, three words, an int, a byte and a count.
constexpr int kMinimumStoredParameter = 1 + 8 + 8 + 8 + 1 + 8;
constexpr int kMinimumStoredCondition = 1 + 4 + 2 + 1 + 1 + 1 + 1;
constexpr int kMinimumStoredMember = 1 + 2 * 3 + 4 + 1 + 4;

// The bytes a loading archive has left.
ULONGLONG RemainingBytes(CArchive& ar);

// Reads a 32-bit count; raises CArchiveException(badIndex) when it is
// negative or when the items it announces cannot fit in the bytes left.
int ReadStoredCount(CArchive& ar, int minimumItemSize);
