#pragma once
// The openers of the trade-system evaluation: request 0x950 runs the
// evaluation wizard modally with the formula manager as its parent, on the
// formula the request names (its first pointer, a formula name; none: the
// last settings' formula); an exception in it is written to the run log
// ("交易系统 other Exception") and the request answers 0. Request 0x960
// runs the batch evaluation "交易优选" modally.
void InstallExchOpeners();
