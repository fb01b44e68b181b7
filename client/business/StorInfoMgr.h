#pragma once
// The exchange's warehouses: address, contact, the varieties each holds,
// whether metal can be taken there and the cities it serves. Loaded after
// login by Reload (transaction 1006, else the cache file, which holds the
// answer's table text and is read back as a list of field names and rows).
// The manager owns its records; the pointers it hands out stay valid until
// the next load.
#include <memory>
#include <string>
#include <vector>

#include "client/business/AlmHtmBase.h"
#include "client/business/OwnedRecords.h"

struct StorInfo {
  std::string storId;
  std::string storName;
  std::string addr;
  std::string tel;
  std::string fax;
  std::string linkMan;
  std::string zipCode;
  std::string useVarietyType;
  std::string isTake;
  std::string cityCode;  // one code, or several separated by commas
};

class CStorInfoMgr : public CAlmHtmBase {
 public:
  CStorInfoMgr();
  ~CStorInfoMgr() override;
  static CStorInfoMgr& GetInstance();

  bool QueryServer() override;
  // The cached table text read as a list: element 0 the field names,
  // element 1 the rows; cells are taken by their field name.
  void LoadFromList(const ArrayListMsg& list) override;
  void LoadFromTable(const HashtableMsg& table) override;
  // Clear, then the server query, else the cache file.
  virtual bool Reload();
  void Clear();

  // All warehouses in arrival order.
  std::vector<const StorInfo*> GetStorList() const;
  const StorInfo* FindStor(const std::string& storId) const;
  // The name of a warehouse id; empty when the id is unknown.
  static std::string GetStorName(const std::string& storId);
  // The id of the first warehouse, in id order, with that name; empty when
  // none has it.
  static std::string GetStorId(const std::string& name);

 private:
  void Add(std::unique_ptr<StorInfo> record);
  OwnedRecords<StorInfo> m_records;
};
