// The file-list update of a large board against a plain copy of the same list.
//
// A list of 20,000 lines and a conversion table of 1,250 entries (every 16th listed
// archive converted). PatchFileList reads the list, makes its 1,250 passes and puts the
// rewritten list in place; the copy reads the same file and writes it once through the
// same DOS file services. Both are timed per run with the list made afresh; at the end the
// two times and their ratio are printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "filelist/patch_file_list.h"
#include "ground/state.h"
#include "platform/dos_file.h"
#include "platform/screen.h"
#include "testkit/scratch_dir.h"

namespace {

constexpr int kLines = 20000;
constexpr int kEntries = 1250;

struct Board {
  std::string list;
  std::vector<std::string> converted;
};

const Board& TheBoard() {
  static const Board board = [] {
    Board b;
    std::mt19937 random(193);
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    const char* kinds[] = {".ZIP", ".ARC", ".ARJ", ".PAK", ".ZOO", ".SQZ", ".LZH"};
    for (int i = 0; i < kLines; ++i) {
      // Random stems with the line number's last digits: distinct names, many of them
      // holding others' tails (A12.ZIP inside XA12.ZIP).
      std::string name(2 + random() % 4, ' ');
      for (char& c : name) c = letters[random() % letters.size()];
      name += std::to_string(i);
      name = name.substr(0, 8) + kinds[random() % 7];
      std::string line = name + std::string(13 - name.size(), ' ') +
                         std::to_string(10000 + random() % 900000) + "  " +
                         std::to_string(1 + random() % 12) + "-" +
                         std::to_string(1 + random() % 28) + "-93  " +
                         "A file of the board, with a description of some length";
      if (i % 40 == 0) line = " | continued description line that names nothing";
      b.list += line + "\r\n";
      if (i % 16 == 0 && static_cast<int>(b.converted.size()) < kEntries)
        b.converted.push_back(name);
    }
    return b;
  }();
  return board;
}

void FillTable() {
  morvel::ResetProgramState();
  const Board& board = TheBoard();
  for (const std::string& name : board.converted) {
    ++morvel::Table.EntryCount;
    morvel::TableEntry& entry = morvel::Table.Entries[morvel::Table.EntryCount];
    entry.OldName = name;
    entry.NewName = name.substr(0, name.find('.')) + ".LZH";
  }
  morvel::S.FileListPath = "FILES.BBS";
}

void BM_PatchFileList(benchmark::State& state) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  for (auto _ : state) {
    state.PauseTiming();
    dir.Write("FILES.BBS", TheBoard().list);
    FillTable();
    screen::InitForTest();
    state.ResumeTiming();
    morvel::PatchFileList();
  }
  state.counters["entries"] = morvel::Table.EntryCount;
}

void BM_PlainCopy(benchmark::State& state) {
  testkit::ScratchDir dir{testkit::Cwd::kEnter};
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    state.PauseTiming();
    dir.Write("FILES.BBS", TheBoard().list);
    state.ResumeTiming();
    dos::DosFile in, out;
    dos::OpenRead(in, "FILES.BBS");
    dos::Create(out, "COPY.BBS");
    size_t got = 0;
    while (dos::Read(in, buffer.data(), buffer.size(), &got) == 0 && got > 0)
      dos::Write(out, buffer.data(), got);
    dos::Close(in);
    dos::Close(out);
  }
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchFileList)->Unit(benchmark::kMillisecond);

// Keeps the mean real time of each run, to print the ratio at the end.
struct RatioReporter : benchmark::ConsoleReporter {
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1000.0;  // in ms
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double copy = reporter.seconds["BM_PlainCopy"], patch = reporter.seconds["BM_PatchFileList"];
  if (copy > 0 && patch > 0)
    std::printf("\n%d lines, %d entries: PatchFileList %.2f ms, plain copy %.2f ms, ratio %.1f\n",
                kLines, kEntries, patch * 1000.0, copy * 1000.0, patch / copy);
  benchmark::Shutdown();
  return 0;
}
