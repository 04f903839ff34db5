// The lock a board's software takes on its file list while it adds to it. Packages use
// either kind, so both are taken: an advisory flock and a POSIX record lock over the whole
// file (an open file description lock, which conflicts with the record locks of other
// programs but is not dropped when another descriptor of the same file is closed).
#pragma once
#include <cstdint>
#include <string>

namespace dos {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();  // releases
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens the host file for writing (never through a link) and waits for both locks, at
  // most `waitSeconds`: a program that never lets go of the list does not hold the run.
  bool Take(const std::string& hostPath, int waitSeconds, std::string* error);
  // The same without waiting: false when another process holds either lock.
  bool TryTake(const std::string& hostPath, std::string* error);
  void Release();

  // The size of the file locked, as it is now; -1 when unknown.
  int64_t Size() const;
  // The bytes from `offset` to the end, as they are now.
  bool ReadFrom(int64_t offset, std::string* bytes) const;
  // Adds the bytes at the end of the file locked.
  bool Append(const std::string& bytes, std::string* error);

 private:
  // One try; `busy` says whether another process holds a lock.
  bool Lock(const std::string& hostPath, bool* busy, std::string* error);
  int fd_ = -1;
};

}  // namespace dos
