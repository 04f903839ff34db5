#include "testkit/sample_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/built_programs.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace testkit {

namespace fs = std::filesystem;

Tree SampleTree(bool withDirs, unsigned seed) {
  Tree tree;
  tree["README.TXT"] = Text(5000, seed);
  tree["NOISE.BIN"] = Noise(70000, seed);
  tree["EMPTY.TXT"] = "";
  if (withDirs) {
    tree["DOCS/MANUAL.DOC"] = Text(20000, seed + 1);
    tree["DOCS/DEEP/ONE.DAT"] = "x";
  }
  return tree;
}

void WriteTree(const ScratchDir& area, const std::string& dir, const Tree& tree) {
  fs::create_directories(area.Path(dir));
  for (auto& [name, data] : tree) area.Write(dir + "/" + name, data);
}

std::string NestedZip(const std::string& member, const std::string& contents, int depth) {
  ScratchDir scratch;
  std::string inner = contents;
  for (int level = 0; level <= depth; ++level) {
    std::string name = std::to_string(level) + ".ZIP";
    MakeArchive('Z', scratch.Path(name), {{level ? "N.ZIP" : member, inner}});
    inner = scratch.Read(name);
  }
  return inner;
}

void MakeArchive(char kind, const std::string& archive, const Tree& tree) {
  ScratchDir scratch;
  WriteTree(scratch, "src", tree);
  std::string src = scratch.Path("src");
  switch (kind) {
    case 'Z': MustRun({"/usr/bin/zip", "-q", "-r", archive, "."}, src); break;
    case 'J': MustRun({"/usr/bin/arj", "a", "-r", "-y", archive, "*"}, src); break;
    case 'L': MustRun({Dosbin("lha"), "/n", "m", DosPath(archive), DosPath(src) + "\\*.*"}, src); break;
    case 'O': MustRun({Dosbin("zoo"), "aMPP:qqqh", DosPath(archive), DosPath(src) + "\\*.*"}, src); break;
    case 'A': MustRun({Dosbin("pkpak"), "-m", DosPath(archive), DosPath(src) + "\\*.*"}, src); break;
    case 'K': MustRun({Dosbin("pak"), "M", "/WA", "/P", DosPath(archive), DosPath(src) + "\\*.*"}, src); break;
    case 'Q': {
      std::string name = fs::path(archive).filename();
      MustRun({Dosbin("sqz"), "U", name, DosPath(src) + "\\*.*"}, scratch.path);
      fs::rename(scratch.Path(name), archive);
      break;
    }
    default: FAIL() << "no such kind " << kind;
  }
}

std::string Extension(char kind) {
  switch (kind) {
    case 'Z': return "ZIP";
    case 'J': return "ARJ";
    case 'L': return "LZH";
    case 'O': return "ZOO";
    case 'A': return "ARC";
    case 'K': return "PAK";
    default: return "SQZ";
  }
}

std::string Describe(const Tree& tree) {
  std::string text;
  for (auto& [name, data] : tree) text += name + " (" + std::to_string(data.size()) + ") ";
  return text;
}

}  // namespace testkit
