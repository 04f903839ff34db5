// The file-list update of a large board against a plain copy of the same list.
//
// A list of 20,000 lines and a conversion table of 1,250 entries (every 16th listed
// archive converted) or of 10,000 (every second one). PatchFileList reads the list, makes
// one pass per entry and puts the rewritten list in place; the copy reads the same file
// and writes it once through the same DOS file services. Both are timed per run with the
// list made afresh; at the end the times, their ratios and the time per entry are printed:
// a time per entry that stays flat from 1,250 to 10,000 entries says the passes are linear.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "filelist/patch_file_list.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_file.h"
#include "testkit/scratch_dir.h"

namespace {

constexpr int kLines = 20000;
constexpr int kEntryCounts[] = {1250, 10000};

struct Board {
  std::string list;
  std::vector<std::string> names;  // of the listed archives, in list order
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
      if (i % 40 != 0) b.names.push_back(name);
    }
    return b;
  }();
  return board;
}

// Every (names / entries)th listed archive, `entries` of them.
void FillTable(int entries) {
  morvel::ResetProgramState();
  const std::vector<std::string>& names = TheBoard().names;
  const size_t stride = names.size() / static_cast<size_t>(entries);
  for (size_t i = 0; i < static_cast<size_t>(entries); ++i) {
    const std::string& name = names[i * stride];
    morvel::TableEntry& entry = morvel::Table.Add();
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
    FillTable(static_cast<int>(state.range(0)));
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
    if (dos::OpenRead(in, "FILES.BBS") != 0 || dos::Create(out, "COPY.BBS") != 0) {
      state.SkipWithError("cannot open the file list or its copy");
      break;
    }
    size_t got = 0;
    while (dos::Read(in, buffer.data(), buffer.size(), &got) == 0 && got > 0)
      if (dos::Write(out, buffer.data(), got) != 0) state.SkipWithError("cannot write the copy");
    dos::CloseUnwritten(in);
    if (dos::Close(out) != 0) state.SkipWithError("cannot close the copy");
  }
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchFileList)->Arg(kEntryCounts[0])->Arg(kEntryCounts[1])->Unit(benchmark::kMillisecond);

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
  double copy = reporter.seconds["BM_PlainCopy"];
  for (int entries : kEntryCounts) {
    double patch = reporter.seconds["BM_PatchFileList/" + std::to_string(entries)];
    if (copy > 0 && patch > 0)
      std::printf("%d lines, %5d entries: PatchFileList %.2f ms, plain copy %.2f ms, ratio %.1f, "
                  "%.2f us an entry\n",
                  kLines, entries, patch * 1000.0, copy * 1000.0, patch / copy,
                  patch * 1e6 / entries);
  }
  benchmark::Shutdown();
  return 0;
}
