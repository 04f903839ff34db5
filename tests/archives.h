// Real archives made at test time, and reading them back with independent readers.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e.h"

namespace e2e {

// Relative path ('/' between directories) -> contents.
using Tree = std::map<std::string, std::string>;

// A small upload: text, random bytes, an empty file; `withDirs` adds a subdirectory.
Tree SampleTree(bool withDirs, unsigned seed = 1);

// Writes `tree` below `dir` of the area.
void WriteTree(const Area& area, const std::string& dir, const Tree& tree);

// Makes `archive` (a host path) of kind Z, J, L, O, A, K or Q from `tree`: ZIP and ARJ
// with Info-ZIP and arj, the others with the project's own stand-ins.
void MakeArchive(char kind, const std::string& archive, const Tree& tree);

// Extracts `archive` of `kind` with a reader that is not ours where one exists, and
// answers the files found (directories left out).
Tree ReadArchive(char kind, const std::string& archive);

// Names and sizes, for failure messages that stay readable.
std::string Describe(const Tree& tree);

// A member of a hand-made ZIP; one with a mode says it was made on Unix, as tar-like
// archivers write links, FIFOs and devices.
struct ZipMember {
  std::string name, data;
  uint32_t mode = 0;                  // Unix st_mode in the external attributes; 0: made on DOS
  uint32_t claimedSize = 0xFFFFFFFF;  // the size the headers claim; all ones: the true size
};

// A ZIP archive of stored members written byte by byte, for names and attributes that no
// archiver would write itself (a hostile upload: "../x", "/x", "C:\\x", a link).
std::string StoredZip(const std::vector<ZipMember>& members);

// The extension of a kind letter: Z "ZIP", J "ARJ", L "LZH", O "ZOO", A "ARC", K "PAK", Q "SQZ".
std::string Extension(char kind);

// An LZH archive of -lh0- (stored) members with level-0 headers, as old DOS archivers
// wrote them.
std::string StoredLzh(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace e2e
