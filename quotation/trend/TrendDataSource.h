#pragma once
// The pane's minute records handed to the program's shared formula data
// source, on which indicator formulas are computed.
#include <stdint.h>

// Makes `count` 40-byte day records the data of the shared source, under the
// instrument of the 8-byte code key (code type, six code characters), so
// that the source looks its ex-rights and finance up for that instrument and
// not for an empty one. 1 done; 0 without a shared source or records.
int HandDaysToSharedSource(const void* code, const void* days, int count, int volumeUnit, int priceUnit, int decimals);
