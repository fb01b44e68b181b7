#include "client/services/ListRow.h"

#include <iomanip>
#include <sstream>

void CListRow::Add(const std::string& value) {
  // Written through a stream in fixed notation with two decimals, as the
  // rows' numbers are; a text passes as it stands.
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << value;
  AddString(text.str());
}

void CListRow::Add(const char* value) { Add(std::string(value ? value : "")); }

void CListRow::Add(const CString& value) { Add(std::string(value.GetString(), value.GetLength())); }
