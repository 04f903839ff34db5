// DOS file services over host files. Every call answers a DOS error number, 0 on success.
// A file without the owner's write permission is read-only: opening it for writing
// fails with 5 even for root. A file is never written through a link: opening a link for
// writing fails with 5 too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrAny = 0x3F,
};

struct DosFile {
  int fd = -1;
};

[[nodiscard]] int OpenRead(DosFile& file, const std::string& dosPath);
[[nodiscard]] int OpenReadWrite(DosFile& file, const std::string& dosPath);  // the default file mode
[[nodiscard]] int Create(DosFile& file, const std::string& dosPath);         // created or truncated
[[nodiscard]] int Read(DosFile& file, void* buffer, size_t size, size_t* got);
[[nodiscard]] int Write(DosFile& file, const void* data, size_t size);
[[nodiscard]] int Write(DosFile& file, const std::string& data);
[[nodiscard]] int Seek(DosFile& file, int64_t offset);
[[nodiscard]] int SeekEnd(DosFile& file);
[[nodiscard]] int Size(DosFile& file, int64_t* size);
[[nodiscard]] int Close(DosFile& file);
// Closes a file whose close can lose nothing, so that there is nothing to answer: one
// nothing was written to (a probe, a file only read, a redirection given up before its
// command ran) or the NUL device.
void CloseUnwritten(DosFile& file);

// Whether the name is a symbolic link (one that leads nowhere too).
bool IsLink(const std::string& dosPath);
// The host path of the file itself, every link followed; "" when it leads nowhere.
std::string LinkedFile(const std::string& dosPath);

[[nodiscard]] int Erase(const std::string& dosPath);
[[nodiscard]] int Rename(const std::string& from, const std::string& to);  // replaces `to` atomically
[[nodiscard]] int RenameHost(const std::string& fromHost, const std::string& toHost);  // the same, resolved
[[nodiscard]] int MakeDir(const std::string& dosPath);
[[nodiscard]] int RemoveDir(const std::string& dosPath);
// Host-level, whatever DOS can see: true when the directory holds no entry at all.
bool DirectoryIsEmpty(const std::string& dosPath);
// Host-level too: the names of all the directory's entries as the host has them (hidden
// ones included), sorted, a directory's with a trailing '/'.
std::vector<std::string> HostEntryNames(const std::string& dosPath);

// The attribute byte of a host file: 0x10 directory, 0x20 file, 0x01 read-only.
[[nodiscard]] int GetAttributes(const std::string& dosPath, uint8_t* attributes);
[[nodiscard]] int GetHostAttributes(const std::string& hostPath, uint8_t* attributes);
[[nodiscard]] int SetReadOnly(const std::string& dosPath, bool readOnly);
// The same for a host path already resolved (the DOS tools' directory walks).
[[nodiscard]] int SetHostReadOnly(const std::string& hostPath, bool readOnly);
[[nodiscard]] int SetFileTime(const std::string& dosPath, uint32_t packedTime);

// Free bytes on the file system of the current directory.
uint64_t DiskFree();
// Test seam: a fixed free space instead of the file system's.
void SetDiskFreeForTest(int64_t bytes);  // negative: back to the file system

}  // namespace dos
