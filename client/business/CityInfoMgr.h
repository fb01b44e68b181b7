#pragma once
// The cities that have at least one of the exchange's warehouses, each with
// its default warehouse. Loaded after the warehouses (login answer list, else
// transaction 1007, else the cache file); every load starts from an empty
// table. A city is kept when a warehouse names its code among the
// comma-separated codes of its "city_code". The cache keeps the form of its
// text, so that a cached 1007 table is read back as a table.
#include <memory>
#include <string>
#include <vector>

#include "client/business/AlmHtmBase.h"
#include "client/business/OwnedRecords.h"

struct CityInfo {
  std::string cityCode;
  std::string cityName;
  std::string allStorId;
  std::string storIdDefault;
};

class CCityInfoMgr : public CAlmHtmBase {
 public:
  CCityInfoMgr();
  static CCityInfoMgr& Instance();

  bool Load(const ArrayListMsg* list) override;
  bool QueryServer() override;
  // Rows of code, name, all warehouse ids and the default warehouse; a row
  // of fewer cells is skipped with a log line.
  void LoadFromList(const ArrayListMsg& list) override;
  void LoadFromTable(const HashtableMsg& table) override;
  void Clear();

  std::vector<const CityInfo*> GetCityList() const;
  const CityInfo* FindCity(const std::string& cityCode) const;
  // The name of a city code; empty when the code is unknown.
  static std::string GetCityName(const std::string& cityCode);

 private:
  // Keeps the city when a warehouse serves it.
  void Offer(std::unique_ptr<CityInfo> record);
  OwnedRecords<CityInfo> m_records;
};

// Whether `code` is one of the comma-separated codes of `codes`.
bool HasCommaSeparatedCode(const std::string& codes, const std::string& code);
