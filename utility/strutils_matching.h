#pragma once
// Where the string functions of utility/strutils_functions.inc let a
// separator or a pattern match: only on a byte where a GBK character begins
// (so never inside a double-byte character), or on any byte.
enum class StringMatching { CharacterStarts, Bytes };
