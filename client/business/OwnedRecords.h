#pragma once
// Records a table owns, kept in arrival order and found by key: a later
// record of a key takes the key over, while both stay in the list. The
// pointers handed out stay valid until the table is cleared.
#include <map>
#include <memory>
#include <string>
#include <vector>

template <class Record>
class OwnedRecords {
 public:
  void Add(const std::string& key, std::unique_ptr<Record> record) {
    m_byKey[key] = record.get();
    m_records.push_back(std::move(record));
  }
  void Clear() {
    m_byKey.clear();
    m_records.clear();
  }
  std::vector<const Record*> List() const {
    std::vector<const Record*> list;
    for (const auto& record : m_records) list.push_back(record.get());
    return list;
  }
  const Record* Find(const std::string& key) const {
    const auto it = m_byKey.find(key);
    return it == m_byKey.end() ? nullptr : it->second;
  }
  // By key, in key order.
  const std::map<std::string, const Record*>& ByKey() const { return m_byKey; }

 private:
  std::map<std::string, const Record*> m_byKey;
  std::vector<std::unique_ptr<Record>> m_records;
};
