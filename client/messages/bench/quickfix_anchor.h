#pragma once
// A FIX message of the given values as fields 1000, 1001, ..., written out
// by QuickFIX on each Write.
#include <string>
#include <vector>

class QuickFixAnchor {
 public:
  explicit QuickFixAnchor(const std::vector<std::string>& values);
  ~QuickFixAnchor();
  QuickFixAnchor(const QuickFixAnchor&) = delete;
  QuickFixAnchor& operator=(const QuickFixAnchor&) = delete;
  const std::string& Write();

 private:
  struct Message;
  Message* m_message;
};
