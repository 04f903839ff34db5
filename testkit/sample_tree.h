// Real archives made at test time from a tree of files, by the archivers of the era's
// formats (Info-ZIP and arj on the host, the project's own stand-ins for the others).
#pragma once
#include <map>
#include <string>

namespace testkit {

class ScratchDir;

// Relative path ('/' between directories) -> contents.
using Tree = std::map<std::string, std::string>;

// A small upload: text, random bytes, an empty file; `withDirs` adds a subdirectory.
Tree SampleTree(bool withDirs, unsigned seed = 1);

// Writes `tree` below `dir` of the scratch directory.
void WriteTree(const ScratchDir& area, const std::string& dir, const Tree& tree);

// Makes `archive` (a host path) of kind Z, J, L, O, A, K or Q from `tree`: ZIP and ARJ
// with Info-ZIP and arj, the others with the project's own stand-ins.
void MakeArchive(char kind, const std::string& archive, const Tree& tree);

// The bytes of a ZIP holding `member` with `contents`, inside ZIPs named N.ZIP `depth`
// times over: archives nested as deep as a scanner's recursion limit and past it.
std::string NestedZip(const std::string& member, const std::string& contents, int depth);

// Names and sizes, for failure messages that stay readable.
std::string Describe(const Tree& tree);

// The extension of a kind letter: Z "ZIP", J "ARJ", L "LZH", O "ZOO", A "ARC", K "PAK", Q "SQZ".
std::string Extension(char kind);

}  // namespace testkit
