#pragma once
// The client's store of protected values (passwords it must remember, such
// as the proxy password). Values live enciphered (AES-256-GCM) in one file
// that only the user may read, under a random key kept in a second file
// beside it with the same rights; neither ever holds a value in the clear,
// and the settings files hold none.
#include <string>

class CProtectedStore {
 public:
  // The store in `folder` (ending in a separator): "protected.dat" and
  // "protected.key".
  explicit CProtectedStore(const std::string& folder);

  // Keeps `value` under `name`, replacing what was there; an empty value
  // forgets the name. False when the files could not be written.
  bool Store(const std::string& name, const std::string& value);
  // The value under `name`; false when there is none or the store cannot
  // be read (missing key, a file readable by others, a damaged entry).
  bool Load(const std::string& name, std::string& value) const;

  std::string DataPath() const { return m_folder + "protected.dat"; }
  std::string KeyPath() const { return m_folder + "protected.key"; }

 private:
  bool ReadKey(std::string& key, bool create) const;

  std::string m_folder;
};
