// New host files that only ever appear whole under their final names: each is written
// under a temporary name beside its final one (a name with a leading dot, which no DOS
// directory search lists) and renamed onto it once complete. A failed or abandoned write
// leaves neither the final name nor the temporary file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace dos {

// How a file Morvel places goes to its name, told through the environment to the copy that
// places it: under `target` only while nothing is there (`replaces` empty), or in the
// place of the file there only while it is still the one of identity `replaces`; when
// not, under `aside` (while nothing is there), and the copy fails.
struct Placement {
  std::string target, replaces, aside;  // host paths, and a FileIdentity
};
// An output file in the making. The DOS copy command can write its target the same way:
// Open(targetHost) in place of CreateTemporary, Write for every source, Commit in place
// of RenameHost; ErrorNumber() gives the errno of a failure for dos::ErrorFromErrno.
// Every creation, removal and rename tells the DOS view (ForgetDirectoryOf).
class PendingHostFile {
 public:
  PendingHostFile() = default;
  PendingHostFile(const PendingHostFile&) = delete;
  PendingHostFile& operator=(const PendingHostFile&) = delete;
  ~PendingHostFile();  // removes the temporary file unless committed

  [[nodiscard]] bool Open(const std::string& finalPath, std::string* error);
  // The same for the name `leaf` in a directory the caller opened (ConfinedDir, which
  // opened it without following a link); dirFd stays the caller's and must outlive the file.
  // `shownPath` names the file in messages.
  [[nodiscard]] bool OpenAt(int dirFd, const std::string& leaf, const std::string& shownPath, std::string* error);
  [[nodiscard]] bool Write(const void* data, size_t size, std::string* error);
  uint64_t Size() const { return written_; }
  // For a writer that learns a record's fields only after its data: writes over bytes
  // already written at `offset` (the whole range below Size()), or drops every byte from
  // `size` on, so that what follows is written there.
  bool Patch(uint64_t offset, const void* data, size_t size, std::string* error);
  bool Rewind(uint64_t size, std::string* error);
  // The modification time the file gets (-1, the default: the moment of writing).
  void SetModificationTime(time_t mtime) { mtime_ = mtime; }
  // Flushes, closes and renames the temporary file onto the final path.
  [[nodiscard]] bool Commit(std::string* error);
  // The same, the final name given as the placement says (opened by path only).
  [[nodiscard]] bool CommitPlaced(const Placement& placement, bool* aside, std::string* error);
  int ErrorNumber() const { return errno_; }

 private:
  bool Fail(const std::string& what, std::string* error);
  bool Finish(std::string* error);  // everything but the rename
  bool Drain(std::string* error);
  void Discard();

  std::string HostPathOf(const std::string& name) const;

  int dirFd_ = -1;         // AT_FDCWD when opened by path
  std::string finalPath_;  // relative to dirFd_
  std::string tempPath_;   // relative to dirFd_
  std::string shownPath_;
  int fd_ = -1;
  int errno_ = 0;
  time_t mtime_ = -1;
  uint64_t written_ = 0;
  std::string buffer_;
};

// The whole of `data` into `path` through a PendingHostFile: path holds either its old
// contents or all of the new ones.
[[nodiscard]] bool WriteHostFileWhole(const std::string& path, const std::string& data, std::string* error);

// A fresh, unused-so-far name beside `path` for a file another program writes: a leading
// dot, a random tag, then `ext` (".zip" for a program that insists on its extension).
std::string TempPathBeside(const std::string& path, const std::string& ext);
// Renames `from` onto `to`, replacing it in one step.
[[nodiscard]] bool RenameOnto(const std::string& from, const std::string& to, std::string* error);
// Renames `from` to `to` only while nothing is there (renameat2 RENAME_NOREPLACE, or a
// link and an unlink on a file system without it); *taken tells that something was.
[[nodiscard]] bool RenameToNew(const std::string& from, const std::string& to, bool* taken, std::string* error);
// Morvel's side: the placement of the copy it starts next (an empty target: none).
void SetPlacement(const Placement& placement);
// The copy's side: the placement told for the host file `target`, if any.
[[nodiscard]] bool PlacementFor(const std::string& target, Placement* placement);
// Gives the file `made` its name as the placement says. False when it could not have it:
// *aside then tells whether it went under placement.aside instead.
[[nodiscard]] bool Place(const std::string& made, const Placement& placement, bool* aside, std::string* error);

// Same device, inode, size and modification time as the file `identity` was taken of
// ("" when nothing is there); a link is not followed.
std::string FileIdentity(const std::string& hostPath);

// A fresh private directory under $TMPDIR (or /tmp) named `prefix` and a random tag;
// "" when none can be made.
std::string MakeTempDirectory(const std::string& prefix);

// The modification time of the file or directory itself (a link is not followed).
[[nodiscard]] bool GetModificationTime(const std::string& path, time_t* mtime);
[[nodiscard]] bool SetModificationTime(const std::string& path, time_t mtime);

// A FIFO at `path` (tests plant one where a reader must not block on it).
[[nodiscard]] bool MakeFifo(const std::string& path);

}  // namespace dos
