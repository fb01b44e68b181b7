#pragma once
// Foreign formula files for the tests: records in the other program's
// layout and the file around them.
#include <stdint.h>

#include <string>
#include <vector>

namespace foreignfiles {

inline void PutInt(std::string& out, int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
inline void PutFloat(std::string& out, float value) { out.append(reinterpret_cast<const char*>(&value), 4); }
inline void PutCounted(std::string& out, const std::string& text) {
  PutInt(out, static_cast<int32_t>(text.size()));
  out += text;
}

struct RecordSpec {
  int32_t type;
  std::string name;
  int paramCount;
  std::string description, source, notes, wizard, group;
};

// One foreign record: head, name, parameters, one value block, the three
// texts, the trailer with the wizard text, the group (or the empty-group
// pattern).
inline std::string Record(const RecordSpec& spec) {
  std::string out;
  PutInt(out, 0);
  PutInt(out, spec.type);
  std::string name = spec.name;
  name.resize(18, '\0');
  out += name;
  PutInt(out, spec.paramCount);
  for (int i = 0; i < spec.paramCount; i++) {
    PutFloat(out, 1);
    PutFloat(out, 100);
    PutFloat(out, static_cast<float>(5 + i));
    PutInt(out, 0);
    std::string param = "N" + std::to_string(i + 1);
    param.resize(16, '\0');
    out += param;
  }
  PutInt(out, 1);
  PutFloat(out, 1.0f);
  for (int i = 0; i < 6; i++) PutFloat(out, 0);
  PutCounted(out, spec.description);
  PutCounted(out, spec.source);
  PutCounted(out, spec.notes);
  PutInt(out, 9);
  out += std::string(5, '\0');
  PutCounted(out, spec.wizard);
  if (spec.group.empty()) {
    PutInt(out, 0);
    PutInt(out, 8);
    PutInt(out, 784);
  } else {
    PutCounted(out, spec.group);
    out += std::string(8, '\0');
  }
  return out;
}

// The file: record k >= 1 begins 4 bytes after offset k - 1.
inline std::string ForeignFile(const std::vector<std::string>& records) {
  const int n = static_cast<int>(records.size());
  std::string out;
  PutInt(out, 0x1234);
  PutInt(out, 7);
  PutInt(out, n);
  out += std::string(8, '\0');
  size_t at = 20 + 4 * static_cast<size_t>(n);
  std::vector<int32_t> offsets;
  for (int k = 0; k < n; k++) {
    at += records[static_cast<size_t>(k)].size();
    offsets.push_back(static_cast<int32_t>(at - 4));
  }
  for (int32_t offset : offsets) PutInt(out, offset);
  for (const std::string& record : records) out += record;
  return out;
}

inline const RecordSpec kIndicator{4, "MYMA", 2, "均线", "MA1:MA(CLOSE,N1);", "用法", "参数N1", "均线"};
inline const RecordSpec kTradeSystem{1, "SYS", 0, "d", "s", "n", "w", ""};
inline const RecordSpec kSelection{0, "PICK", 6, "选股", "CLOSE>OPEN;", "", "", ""};

}  // namespace foreignfiles
