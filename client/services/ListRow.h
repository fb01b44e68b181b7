#pragma once
// The row builder of request lists: a row of a nested list of the trading
// protocol assembled value by value. Each Add appends one text value (an
// index entry of kind 0 at the number of text values before it); a row
// appended whole to an outer list is that list's element of kind 1. Texts
// pass unchanged.
#include <string>

#include <afx.h>

#include "tradeapi/NestedMsg.h"

class CListRow : public ArrayListMsg {
 public:
  // A null pointer adds an empty value.
  void Add(const char* value);
  void Add(const std::string& value);
  void Add(const CString& value);
};
