#pragma once
// Reading zip archives (minizip) that come from outside the program: the
// entries of the central directory in their order, each read in pieces
// within a bound, with the archive's check value and stated size verified,
// so a damaged or hostile archive gives a failure, never a crash or more
// bytes than the caller allows.
#include <cstdint>
#include <functional>
#include <string>

namespace platform {
namespace zip {

struct Entry {
  std::string name;         // the bytes of the name as stored
  bool utf8 = false;        // the name is UTF-8 (flag bit 11), else the archive's code page
  bool directory = false;   // a folder (the name ends in a separator)
  bool link = false;        // a symbolic link recorded by a Unix host
  bool encrypted = false;   // needs a password (not supported)
  uint64_t size = 0;        // unpacked size, as the directory states it
  uint64_t packedSize = 0;  // stored size
};

enum class ReadResult {
  Done,      // every byte, with the check value and size as stated
  TooLarge,  // more than the bound allows (stated or unpacked)
  Damaged,   // unreadable, encrypted, an unknown method, a wrong check value or size
  Stopped,   // the sink answered false
};

class Archive {
 public:
  // Opens the archive at a file-system path (platform::NativePath form).
  explicit Archive(const std::string& nativePath);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // False when the file is missing or has no readable end of directory.
  bool IsOpen() const { return zip_ != nullptr || empty_; }
  // The number of entries the directory states.
  uint64_t Count() const { return count_; }

  // Moves to the first or the next entry; false at the end, or when the
  // directory is damaged there (Damaged() is then true).
  bool First();
  bool Next();
  // Moves to the entry of that name (case as written); false when none.
  bool Locate(const std::string& name);
  bool Damaged() const { return damaged_; }
  // The entry moved to last.
  const Entry& Current() const { return entry_; }

  // Reads the current entry, handing its bytes to `sink` in pieces. An
  // entry that states or unpacks more than `limit` bytes is TooLarge; a
  // piece handed to the sink may belong to an entry that turns out Damaged
  // or TooLarge afterwards, so a sink that writes files keeps them
  // provisional until Done.
  ReadResult Read(uint64_t limit, const std::function<bool(const char*, size_t)>& sink);
  // The same into a text.
  ReadResult ReadAll(uint64_t limit, std::string& out);

 private:
  bool Load(int status);
  void* zip_ = nullptr;
  bool empty_ = false;  // an archive of no entries, which minizip does not open
  uint64_t count_ = 0;
  bool damaged_ = false;
  Entry entry_;
};

}  // namespace zip
}  // namespace platform
