#pragma once
// Downloads of the download dialog and the progress notification it receives.
#include <string>

#include <windows.h>

// The text block of a progress notification: two 12-character fields, the
// total size and the part already transferred, blank-padded.
struct DownloadProgress {
  char total[12];
  char done[12];

  long GetTotal() const;
  long GetDone() const;
};

class FileDownloader {
 public:
  explicit FileDownloader(HWND owner = nullptr) : m_owner(owner) {}

  // Transfers nothing and returns false, so every download started through
  // it fails and the dialog reports the failure.
  bool Download(const std::string& address, const std::string& localPath, int option);
  HWND GetOwner() const { return m_owner; }

 private:
  HWND m_owner;
};
