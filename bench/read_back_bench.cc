// What reading every new archive back costs: packing with each of our writers alone, and
// packing then reading back (ReadBackBeforePlacing, as the packing stand-ins do), on two
// uploads: a typical one of the area benchmark (a text file of 3 KB, 2 KB of random bytes,
// DOCS/NOTES.DOC of 4 KB; flat for ARC and PAK) and a larger one (the GPL 3 text and
// 1 MiB of prose, 200 KB of random bytes). Times include reading the files and writing
// the archive; the ratio of the two rows of a format is the figure that matters.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "codecs/archive.h"
#include "codecs/member.h"
#include "testkit/dos_stamps.h"
#include "testkit/files.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"
#include "dosbin/read_back.h"

namespace {

using testkit::ScratchDir;
using dosbin::ArchiveFormat;
using dosbin::Writer;

struct Format {
  ArchiveFormat format;
  Writer write;
  bool flat;
};

Format FormatOf(int index) {
  switch (index) {
    case 0: return {ArchiveFormat::kLzh, codecs::WriterFor(ArchiveFormat::kLzh), false};
    case 1: return {ArchiveFormat::kZoo, codecs::WriterFor(ArchiveFormat::kZoo), false};
    case 2: return {ArchiveFormat::kArc, codecs::WriterFor(ArchiveFormat::kArc), true};
    case 3: return {ArchiveFormat::kPak, codecs::WriterFor(ArchiveFormat::kPak), true};
    default: return {ArchiveFormat::kSqz, codecs::WriterFor(ArchiveFormat::kSqz), false};
  }
}

std::vector<codecs::Member> Upload(const ScratchDir& dir, bool large, bool flat) {
  std::vector<std::pair<std::string, std::string>> files = {
      {"README.TXT", large ? testkit::RealText() + testkit::Text(1 << 20, 1)
                           : testkit::Text(3000, 1)},
      {"DATA.BIN", testkit::Noise(large ? 200000 : 2000, 2)},
  };
  if (!flat) files.push_back({"DOCS/NOTES.DOC", testkit::Text(4000, 3)});
  std::vector<codecs::Member> members;
  dir.Sub("in");
  if (!flat) {
    dir.Sub("in/DOCS");
    codecs::Member d;
    d.name = "DOCS";
    d.hostPath = dir.Path("in/DOCS");
    d.isDirectory = true;
    members.push_back(d);
  }
  for (auto& [name, data] : files) {
    codecs::Member m;
    m.name = name;
    m.hostPath = dir.Write("in/" + name, data);
    m.dosDateTime = codecs::DosStamp(1995, 3, 4, 5, 6, 8);
    members.push_back(m);
  }
  return members;
}

// range(0): the format (LZH, ZOO, ARC, PAK, SQZ); range(1): large upload; range(2): read back.
void BM_Pack(benchmark::State& state) {
  Format f = FormatOf(static_cast<int>(state.range(0)));
  ScratchDir dir;
  std::vector<codecs::Member> members = Upload(dir, state.range(1) != 0, f.flat);
  Writer write = state.range(2) ? dosbin::ReadBackBeforePlacing(f.format, f.write) : f.write;
  std::string archive = dir.Path("NEW"), error;
  for (auto _ : state) {
    if (!write(archive, members, &error)) state.SkipWithError(error.c_str());
  }
}

BENCHMARK(BM_Pack)
    ->ArgNames({"format", "large", "readback"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
