#pragma once
// Serial numbers as fixed-alphabet digit strings counting up in a radix, and
// the fixed-width fields of the request header template.
#include <cstddef>
#include <string>

class CSeqNumHander {
 public:
  CSeqNumHander();
  virtual ~CSeqNumHander() = default;

  bool Init(int width, int radix, const std::string& start);
  void SetWidth(int width);  // taken only when above 0
  void SetRadix(int radix);  // taken only when 2 to 36
  // An empty start asks for a random value of `width` digits (the C library
  // generator seeded with the current second); any other text is taken as is.
  void SetStart(const std::string& start);
  // Advances the value by one and returns the new value. The value keeps its
  // length; a carry out of the first digit gives `width` zeros.
  std::string Next();

  const std::string& Value() const { return m_value; }

 private:
  int m_width;
  int m_radix;
  std::string m_value;
};

// Four digits of a process-wide counter (0000 to 9999, then again), which
// client serial numbers made from the clock carry at their end so that two
// made within one step of the clock still differ.
std::string NextSerialSuffix();

// The twelve NUL-terminated character fields of a request header.
struct ReqHeaderFields {
  char field1[8 + 1];  // length prefix of a received packet
  char field2[8 + 1];  // serial number
  char field3[1 + 1];
  char field4[4 + 1];  // transaction code
  char field5[1 + 1];
  char field6[2 + 1];
  char field7[2 + 1];
  char field8[10 + 1];  // user id
  char field9[4 + 1];
  char field10[12 + 1];  // branch id
  char field11[10 + 1];
  char field12[10 + 1];

  ReqHeaderFields();

  // Each setter leaves the field unchanged for an empty text; otherwise the
  // field is cleared and the first min(length, width) characters copied.
  void SetField3(const std::string& v);
  void SetField5(const std::string& v);
  void SetField6(const std::string& v);
  void SetField7(const std::string& v);
  void SetField8(const std::string& v);
  void SetField9(const std::string& v);
  void SetField10(const std::string& v);
  void SetField11(const std::string& v);
  void SetField12(const std::string& v);
  void SetField3(const char* v) { SetField3(std::string(v ? v : "")); }
  void SetField5(const char* v) { SetField5(std::string(v ? v : "")); }
  void SetField6(const char* v) { SetField6(std::string(v ? v : "")); }
  void SetField7(const char* v) { SetField7(std::string(v ? v : "")); }
  void SetField8(const char* v) { SetField8(std::string(v ? v : "")); }
  void SetField9(const char* v) { SetField9(std::string(v ? v : "")); }
  void SetField10(const char* v) { SetField10(std::string(v ? v : "")); }
  void SetField11(const char* v) { SetField11(std::string(v ? v : "")); }
  void SetField12(const char* v) { SetField12(std::string(v ? v : "")); }

  // Field 10 up to its NUL, blanks trimmed at both ends.
  std::string GetField10() const;

  // Width (characters) of field 1 to 12; 0 for any other number.
  static int FieldWidth(int fieldNo);
  // The field's characters (up to its NUL); empty for an unknown number.
  const char* FieldText(int fieldNo) const;
};

static_assert(sizeof(ReqHeaderFields) == 84, "request header template layout");

// Copies at most `width` characters of `field` into `dest` (of `destSize`
// bytes, at least width + 1) and terminates it.
void CopyHeaderField(char* dest, size_t destSize, const char* field, int width);

// A header field as it goes on the wire: right-aligned and blank-padded to its
// width, except the user id (field 8), left-aligned in 10 characters.
std::string FormatHeaderField(const ReqHeaderFields& header, int fieldNo);
