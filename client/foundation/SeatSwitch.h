#pragma once
// The values a seat switch hands over to the next run of the client, and the
// writer of the scrambled hand-over file.
#include <map>
#include <string>

class SeatSwitchValues {
 public:
  static SeatSwitchValues& Instance();

  // The text under the index, or empty; adds nothing.
  std::string Get(int index) const;
  void Set(int index, const std::string& text);
  size_t Count() const { return m_values.size(); }
  void Clear() { m_values.clear(); }

  const std::map<int, std::string>& Values() const { return m_values; }

 private:
  std::map<int, std::string> m_values;
};

// The scrambling key of the hand-over file: "SeatFileKey" of section Info in
// config.ini, with the built-in 12-byte text as its default.
std::string GetSeatFileKey();

// Writes the five texts (indexes 0 to 4) as one nested list text with its
// terminating zero, scrambled, to GetTempFilePath(). The file's folder is the
// user's own (created readable by the user alone; a folder that is a link, is
// owned by someone else or open to others is not used) and the file is
// created anew, exclusively, readable by the user alone. Nothing is written
// without a temporary folder, with a store of another size than five, or when
// the file cannot be created; returns whether the file was written.
bool SaveSeatSwitchValues(const SeatSwitchValues& store);
