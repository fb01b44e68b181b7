#pragma once
// The ini operations of the market program's configuration objects over the
// one file a derived object names: whole numbers, texts (at most 4095
// characters read) and binary values stored as letter pairs. A derived
// object may read or write some values its own way. Main thread only.
#include <afx.h>
#include <stdint.h>

#include <vector>

class CQVIniConfig {
 public:
  virtual ~CQVIniConfig();
  virtual int ReadInt(const char* section, const char* key, int defaultValue);
  // Written as text through WriteString.
  virtual BOOL WriteInt(const char* section, const char* key, int value);
  virtual CString ReadString(const char* section, const char* key, const char* defaultValue = nullptr);
  virtual BOOL WriteString(const char* section, const char* key, const char* value);
  // The value decoded into `data`; false when it is empty.
  virtual BOOL ReadBinary(const char* section, const char* key, std::vector<uint8_t>& data);
  virtual BOOL WriteBinary(const char* section, const char* key, const void* data, int length);
  // The file read and written.
  virtual CString GetFileName() = 0;
};
