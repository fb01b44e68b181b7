#pragma once
// Configuration store: a thread-safe table of text properties keyed by
// dotted names, loaded from 'key = value' text files (GBK, "#" comment
// lines, CR, LF or CRLF line ends, no sections), with child views that show
// every property below a dotted prefix as a configuration of its own.
#include <map>
#include <string>
#include <vector>

#include "utility/UtilityExport.h"
#include "utility/VeltraMutex.h"

class UTILITY_API CConfig {
 public:
  // List read with a default: 0 when the list is not empty, else -1.
  virtual int GetProperty(const std::string& key, std::vector<std::string>& values, const std::string& def) = 0;
  // Text read with a default: always 0.
  virtual int GetProperty(const std::string& key, std::string& value, const std::string& def) = 0;
  // List read: 0 when the list is not empty, else -1.
  virtual int GetProperty(const std::string& key, std::vector<std::string>& values) = 0;
  // Text read: 0 found, -1 missing (the value is then cleared).
  virtual int GetProperty(const std::string& key, std::string& value) = 0;
  virtual int SetProperty(const std::string& key, const std::vector<std::string>& values) = 0;
  virtual int SetProperty(const std::string& key, const std::string& value) = 0;
  // Every key, in ascending byte order.
  virtual std::vector<std::string> GetKeys() = 0;
  // The child view for a name (this configuration for an empty name). The
  // view is owned by this configuration; never delete it.
  virtual CConfig* GetProperties(const std::string& name) = 0;
  // Replaces every property by the source's keys, each under prefix + "."
  // (or unchanged for an empty prefix).
  virtual void SetProperties(const std::string& prefix, CConfig* source) = 0;
  virtual CConfig* GetCfgParent() = 0;
  virtual CConfig* GetCfgGlobal() = 0;
  virtual bool IsEmpty() = 0;

 protected:
  ~CConfig() {}
};

class UTILITY_API CConfigImpl : public CConfig {
 public:
  CConfigImpl();
  explicit CConfigImpl(CConfig* parent);
  CConfigImpl(const CConfigImpl&) = delete;
  CConfigImpl& operator=(const CConfigImpl&) = delete;

  int GetProperty(const std::string& key, std::vector<std::string>& values, const std::string& def) override;
  int GetProperty(const std::string& key, std::string& value, const std::string& def) override;
  int GetProperty(const std::string& key, std::vector<std::string>& values) override;
  int GetProperty(const std::string& key, std::string& value) override;
  int SetProperty(const std::string& key, const std::vector<std::string>& values) override;
  int SetProperty(const std::string& key, const std::string& value) override;
  std::vector<std::string> GetKeys() override;
  CConfig* GetProperties(const std::string& name) override;
  void SetProperties(const std::string& prefix, CConfig* source) override;
  CConfig* GetCfgParent() override;
  CConfig* GetCfgGlobal() override;
  bool IsEmpty() override;
  virtual ~CConfigImpl();

  // Reads a configuration file. -1 when it cannot be opened (nothing
  // changes); 0 otherwise. A file without keys leaves the properties as
  // they were; one with keys replaces them all.
  int Load(const std::string& path, bool clearChildren = true);
  // Deletes every child view and every property.
  void Clear();

 private:
  void ClearChildren();

  CConfig* m_pParent;
  std::map<std::string, std::string> m_properties;
  CVeltraMutex m_propMutex;
  std::map<std::string, CConfigImpl*> m_children;
  CVeltraMutex m_childMutex;
};
