// Member paths kept inside a destination directory. ConfinedPath makes a stored name
// relative (drive letters, leading separators, "." and ".." parts dropped); ConfinedDir
// then creates files and directories below the destination without ever following a
// symbolic link or leaving it: every part of a path is opened with O_NOFOLLOW from the
// destination down, and a file is written beside its final name, then renamed over it
// (which replaces a link of that name, never what it points to).
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace dos {

class PendingHostFile;

// The stored name as a relative path that stays inside the destination: drive letters,
// leading separators, "." and ".." parts are dropped, '\' counts as a separator.
// Empty when nothing usable is left.
std::string ConfinedPath(const std::string& storedName);

// A file ConfinedDir::OpenFile opened, written piece by piece: it takes its name only at
// Commit (a link of that name is replaced, never followed) and leaves nothing behind when
// it is not committed. Each piece is held to the unpack's limit as it is written.
class ConfinedFile {
 public:
  ConfinedFile();
  ~ConfinedFile();
  ConfinedFile(const ConfinedFile&) = delete;
  ConfinedFile& operator=(const ConfinedFile&) = delete;

  [[nodiscard]] bool Write(const void* data, size_t size, std::string* error);
  [[nodiscard]] bool Commit(std::string* error);

 private:
  friend class ConfinedDir;
  int dir_ = -1;  // the directory it goes in, held while the file is open
  std::unique_ptr<PendingHostFile> file_;
};

class ConfinedDir {
 public:
  ConfinedDir() = default;
  ~ConfinedDir();
  ConfinedDir(const ConfinedDir&) = delete;
  ConfinedDir& operator=(const ConfinedDir&) = delete;

  [[nodiscard]] bool Open(const std::string& destDir, std::string* error);

  // relativePath as ConfinedPath gives it: no empty, "." or ".." parts; missing
  // directories on the way are made. mtime -1: leave it.
  [[nodiscard]] bool WriteFile(const std::string& relativePath, const std::string& data, time_t mtime, std::string* error);
  // The same file opened for writing in pieces (`file` a fresh one).
  [[nodiscard]] bool OpenFile(const std::string& relativePath, time_t mtime, ConfinedFile* file, std::string* error);
  [[nodiscard]] bool MakeDirectory(const std::string& relativePath, time_t mtime, std::string* error);
  // Renames the host file `from` (on the same file system) to relativePath.
  [[nodiscard]] bool MoveIn(const std::string& relativePath, const std::string& from, std::string* error);
  // Gives what lies at relativePath (a link: the link itself) the last part `newName`
  // in the same directory; a file already of that name is replaced. Nothing is created.
  [[nodiscard]] bool Rename(const std::string& relativePath, const std::string& newName, std::string* error);
  // Whether anything (a link: the link itself) lies at relativePath, reached without
  // following a link on the way.
  bool Holds(const std::string& relativePath);
  // Whether a regular file (not a link) lies there, reached so; *size its size.
  bool HoldsFile(const std::string& relativePath, uint64_t* size);

 private:
  // Opens (creating when missing, if `make`) the directories of the path, all its parts or
  // all but the last, which goes to *leaf; returns the descriptor of the deepest, or -1.
  int OpenDirectories(const std::string& relativePath, bool all, std::string* leaf, std::string* error,
                      bool make = true);

  // lstat of what lies at relativePath, reached without following a link on the way.
  bool Stat(const std::string& relativePath, struct stat* st);

  int root_ = -1;
  std::string rootPath_;
};

}  // namespace dos
