// -lh5- against zip on text: compressed size next to zip -9, speed next to zip -6.
//
// The corpus is built from this machine's text: every licence in
// /usr/share/common-licenses, then manual pages from /usr/share/man/man1
// (decompressed) and C headers from /usr/include, in name order, about 4 MiB.
// It is measured two ways: as separate members, the way an archive holds them,
// and as one concatenated stream.
//
// zip runs as its own process on the same files, so its figures include
// starting up, reading the files and writing the archive; the *Archive figures
// here include the same work (WriteLzhArchive: reading, CRC, packing, writing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "codecs/lzh/lh5_encoder.h"
#include "codecs/lzh/lzh_writer.h"
#include "codecs/member.h"
#include "testkit/run_program.h"
#include "testkit/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The corpus is made before any figure: a file that cannot be written stops the benchmark.
void WriteOrStop(const std::string& path, const std::string& data) {
  std::string error;
  if (codecs::WriteWholeFile(path, data, &error)) return;
  std::fprintf(stderr, "%s\n", error.c_str());
  std::exit(1);
}
using testkit::RunProgram;
using testkit::ScratchDir;

constexpr size_t kManPagesUpTo = 1800 * 1024;
constexpr size_t kCorpusSize = 4 * 1024 * 1024;

struct Corpus {
  ScratchDir dir;
  std::vector<std::string> names;  // files under dir/in
  std::vector<std::string> texts;
  std::string concatenated;
  size_t zip9MemberBytes = 0;     // deflate streams of zip -9, headers left out
  size_t zip9ArchiveBytes = 0;
  size_t zip9ConcatenatedBytes = 0;

  void Add(const std::string& text) {
    const std::string name = "T" + std::to_string(names.size());
    WriteOrStop(dir.Path("in/" + name), text);
    names.push_back(name);
    texts.push_back(text);
    concatenated += text;
  }
};

std::vector<fs::path> Sorted(const std::string& dir, const std::string& suffix) {
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(dir, ec)) {
    const std::string name = item.path().filename().string();
    if (item.is_regular_file() && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      paths.push_back(item.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Sum of the packed sizes zip reports for its members, and the archive's size.
void ZipSizes(const std::string& archive, size_t* members, size_t* total) {
  const auto listing = RunProgram({"unzip", "-v", archive}, "", {}, "", testkit::Streams::kApart);
  std::istringstream lines(listing.output);
  std::string line, last;
  while (std::getline(lines, line)) {
    if (!line.empty()) last = line;
  }
  std::istringstream fields(last);
  size_t length = 0;
  fields >> length >> *members;
  *total = fs::file_size(archive);
}

Corpus& TheCorpus() {
  static Corpus* corpus = [] {
    auto* c = new Corpus;
    fs::create_directories(c->dir.Path("in"));
    std::string error, text;
    for (const fs::path& p : Sorted("/usr/share/common-licenses", "")) {
      if (codecs::ReadWholeFile(p, &text, &error)) c->Add(text);
    }
    for (const fs::path& p : Sorted("/usr/share/man/man1", ".gz")) {
      if (c->concatenated.size() >= kManPagesUpTo) break;
      const auto page = RunProgram({"gzip", "-dc", p.string()}, "", {}, "", testkit::Streams::kApart);
      if (page.exitCode == 0 && !page.output.empty()) c->Add(page.output);
    }
    for (const fs::path& p : Sorted("/usr/include", ".h")) {
      if (c->concatenated.size() >= kCorpusSize) break;
      if (codecs::ReadWholeFile(p, &text, &error)) c->Add(text);
    }
    WriteOrStop(c->dir.Path("ALL.TXT"), c->concatenated);
    std::vector<std::string> zip = {"zip", "-q", "-9", c->dir.Path("m9.zip")};
    zip.insert(zip.end(), c->names.begin(), c->names.end());
    RunProgram(zip, c->dir.Path("in"));
    ZipSizes(c->dir.Path("m9.zip"), &c->zip9MemberBytes, &c->zip9ArchiveBytes);
    RunProgram({"zip", "-q", "-9", "c9.zip", "ALL.TXT"}, c->dir.path);
    size_t archive = 0;
    ZipSizes(c->dir.Path("c9.zip"), &c->zip9ConcatenatedBytes, &archive);
    std::fprintf(stderr, "corpus: %zu texts, %zu bytes\n", c->texts.size(), c->concatenated.size());
    return c;
  }();
  return *corpus;
}

void Lh5Members(benchmark::State& state) {
  Corpus& c = TheCorpus();
  size_t packed = 0;
  for (auto _ : state) {
    packed = 0;
    for (const std::string& t : c.texts) {
      const auto out = codecs::EncodeLh5(reinterpret_cast<const uint8_t*>(t.data()), t.size());
      packed += std::min(out.size(), t.size());
    }
  }
  state.SetBytesProcessed(state.iterations() * c.concatenated.size());
  state.counters["packed"] = packed;
  state.counters["vs_zip9"] = static_cast<double>(packed) / c.zip9MemberBytes;
}

void Lh5Concatenated(benchmark::State& state) {
  Corpus& c = TheCorpus();
  size_t packed = 0;
  for (auto _ : state) {
    packed = codecs::EncodeLh5(reinterpret_cast<const uint8_t*>(c.concatenated.data()), c.concatenated.size()).size();
  }
  state.SetBytesProcessed(state.iterations() * c.concatenated.size());
  state.counters["packed"] = packed;
  state.counters["vs_zip9"] = static_cast<double>(packed) / c.zip9ConcatenatedBytes;
}

void LzhArchive(benchmark::State& state) {
  Corpus& c = TheCorpus();
  std::vector<codecs::Member> members;
  for (const std::string& name : c.names) {
    codecs::Member m;
    m.name = name;
    m.hostPath = c.dir.Path("in/" + name);
    members.push_back(m);
  }
  std::string error;
  for (auto _ : state) {
    if (!codecs::WriteLzhArchive(c.dir.Path("OUT.LZH"), members, &error)) state.SkipWithError(error.c_str());
  }
  state.SetBytesProcessed(state.iterations() * c.concatenated.size());
  const size_t size = fs::file_size(c.dir.Path("OUT.LZH"));
  state.counters["archive"] = size;
  state.counters["vs_zip9"] = static_cast<double>(size) / c.zip9ArchiveBytes;
}

void ZipArchive(benchmark::State& state) {
  Corpus& c = TheCorpus();
  const std::string level = "-" + std::to_string(state.range(0));
  std::vector<std::string> zip = {"zip", "-q", level, c.dir.Path("out.zip")};
  zip.insert(zip.end(), c.names.begin(), c.names.end());
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(c.dir.Path("out.zip"));
    state.ResumeTiming();
    if (RunProgram(zip, c.dir.Path("in")).exitCode != 0) state.SkipWithError("zip failed");
  }
  state.SetBytesProcessed(state.iterations() * c.concatenated.size());
  state.counters["archive"] = fs::file_size(c.dir.Path("out.zip"));
}

}  // namespace

BENCHMARK(Lh5Members)->Unit(benchmark::kMillisecond);
BENCHMARK(Lh5Concatenated)->Unit(benchmark::kMillisecond);
BENCHMARK(LzhArchive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZipArchive)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
