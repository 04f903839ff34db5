// make_sigdb [--mix 2023|2026] DIR [DIVISOR]: a ClamAV signature database of the published
// one's size and kinds, for the benchmarks that load the real database: file hashes (MD5
// in .hdb, SHA-256 or MD5 in .hsb, "hash:size:name"), PE section hashes (.mdb,
// "size:md5:name"), body signatures (.ndb, "name:target:offset:hexsig") and logical
// signatures (.ldb, "name;target block;expression;subsig;..."). The same seed gives the
// same files on every machine; DIVISOR makes a database that much smaller.
//
// Two mixes (bench/RESULTS.md says where their figures come from): 2023, the 8.6 million
// signatures of main.cvd 62 and the daily.cvd of that year, by kind our estimate; 2026,
// the 3.6 million of main.cvd 63 and daily.cvd 28146, daily's kinds and the targets of its
// body signatures as counted in it, main's signatures (not broken down anywhere we found)
// taken as file hashes. The signatures are random, so none of them matches a real file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// How many signatures of each kind, and the file types (ClamAV's target numbers) that
// body and logical signatures are for, each as often as it appears in `targets`.
struct Mix {
  long md5, sha256, md5InHsb, sections, bodies, logicals;
  std::vector<int> bodyTargets, logicalTargets;
};

// Body signatures for any file, PE, HTML and plain text; logical ones for any file or PE.
const Mix k2023{4'600'000, 3'600'000, 0, 0, 250'000, 150'000, {0, 0, 0, 1, 1, 1, 3, 7}, {0, 1}};

// daily.cvd 28146's body signatures by target: 20 any file, 149 PE, 42 OLE2, 17 HTML, 1
// graphics, 31 ELF, 50 ASCII text, 3 each Mach-O, PDF and Java; its logical signatures
// (not counted by target where we looked) are given the same spread.
std::vector<int> DailyTargets() {
  std::vector<int> targets;
  const int counts[][2] = {{0, 20}, {1, 149}, {2, 42}, {3, 17}, {5, 1},
                           {6, 31}, {7, 50},  {9, 3},  {10, 3}, {12, 3}};
  for (auto& [target, count] : counts) targets.insert(targets.end(), static_cast<size_t>(count), target);
  return targets;
}
const Mix k2026{3'287'027 + 23, 0, 54'681, 11'575 + 2, 319, 273'473, DailyTargets(), DailyTargets()};

std::mt19937_64 rng(20261224);

long Below(long n) { return static_cast<long>(rng() % static_cast<unsigned long>(n)); }

void Hex(std::string& out, int bytes) {
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < bytes; ++i) {
    unsigned v = static_cast<unsigned>(rng());
    out += digits[v & 15];
    out += digits[(v >> 4) & 15];
  }
}

// File sizes of samples, spread evenly on a log scale from 1 KB to 8 MB.
long SampleSize() {
  double unit = static_cast<double>(rng() >> 11) * 0x1p-53;  // the same on every library
  return static_cast<long>(std::exp2(10.0 + 13.0 * unit));
}

// A body pattern of 12 to 48 bytes; one in four has a gap, as many published ones do.
void BodyPattern(std::string& out) {
  Hex(out, 6 + Below(18));
  switch (Below(8)) {
    case 0: out += "??"; break;
    case 1: out += '*'; break;
    case 2: out += '{' + std::to_string(Below(16)) + '-' + std::to_string(16 + Below(64)) + '}'; break;
    default: break;
  }
  Hex(out, 6 + Below(18));
}

class Output {
 public:
  Output(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) Fail("cannot create");
  }
  ~Output() {
    Flush();
    if (std::fclose(file_) != 0) Fail("cannot write");
  }
  std::string& Line() { return buffer_; }
  void EndLine() {
    buffer_ += '\n';
    if (buffer_.size() > (1 << 20)) Flush();
  }

 private:
  void Flush() {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) Fail("cannot write");
    buffer_.clear();
  }
  [[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "make_sigdb: %s %s\n", what, path_.c_str());
    std::exit(1);
  }
  std::string path_;
  std::FILE* file_;
  std::string buffer_;
};

void Hashes(const std::string& path, long count, int bytes, const char* kind) {
  Output out(path);
  for (long i = 0; i < count; ++i) {
    std::string& line = out.Line();
    Hex(line, bytes);
    line += ':' + std::to_string(SampleSize()) + ":Bench." + kind + ".Gen-" + std::to_string(i) + "-0";
    out.EndLine();
  }
}

// PE section hashes: the section's size comes first.
void SectionHashes(const std::string& path, long count) {
  Output out(path);
  for (long i = 0; i < count; ++i) {
    std::string& line = out.Line();
    line += std::to_string(512 * (1 + Below(2048))) + ':';
    Hex(line, 16);
    line += ":Bench.Section.Gen-" + std::to_string(i) + "-0";
    out.EndLine();
  }
}

int TargetOf(const std::vector<int>& targets) {
  return targets[static_cast<size_t>(Below(static_cast<long>(targets.size())))];
}

// An offset anywhere, at the start, or (for executables) from the entry point.
void Bodies(const std::string& path, long count, const Mix& mix) {
  Output out(path);
  for (long i = 0; i < count; ++i) {
    int target = TargetOf(mix.bodyTargets);
    long where = Below(10);
    bool executable = target == 1 || target == 6 || target == 9;
    std::string offset = where < 7 ? "*" : where < 9 || !executable ? "0" : "EP+" + std::to_string(Below(64));
    std::string& line = out.Line();
    line += "Bench.Body.Gen-" + std::to_string(i) + "-0:" + std::to_string(target) + ':' + offset + ':';
    BodyPattern(line);
    out.EndLine();
  }
}

// Two to four sub-signatures of 8 to 24 bytes each, all of which (or all but one of the
// first pair) must be found.
void Logicals(const std::string& path, long count, const Mix& mix) {
  Output out(path);
  static const char* expressions[] = {"0&1", "0&1&2", "(0|1)&2", "0&1&2&3"};
  static const int subsigs[] = {2, 3, 3, 4};
  for (long i = 0; i < count; ++i) {
    int kind = static_cast<int>(Below(4));
    std::string& line = out.Line();
    line += "Bench.Logical.Gen-" + std::to_string(i) + "-0;Engine:51-255,Target:" +
            std::to_string(TargetOf(mix.logicalTargets)) + ';' + expressions[kind];
    for (int s = 0; s < subsigs[kind]; ++s) {
      line += ';';
      Hex(line, 8 + Below(17));
    }
    out.EndLine();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Mix* mix = &k2023;
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--mix") {
    std::string year = argv[2];
    mix = year == "2023" ? &k2023 : year == "2026" ? &k2026 : nullptr;
    first = 3;
  }
  if (!mix || argc - first < 1 || argc - first > 2) {
    std::fprintf(stderr, "usage: make_sigdb [--mix 2023|2026] DIR [DIVISOR]\n");
    return 2;
  }
  std::string dir = argv[first];
  long divisor = argc - first == 2 ? std::atol(argv[first + 1]) : 1;
  if (divisor < 1) {
    std::fprintf(stderr, "make_sigdb: DIVISOR must be a positive number\n");
    return 2;
  }
  Hashes(dir + "/bench.hdb", mix->md5 / divisor, 16, "Md5");
  if (mix->sha256) Hashes(dir + "/bench.hsb", mix->sha256 / divisor, 32, "Sha256");
  if (mix->md5InHsb) Hashes(dir + "/daily.hsb", mix->md5InHsb / divisor, 16, "Md5");
  if (mix->sections) SectionHashes(dir + "/bench.mdb", mix->sections / divisor);
  Bodies(dir + "/bench.ndb", mix->bodies / divisor, *mix);
  Logicals(dir + "/bench.ldb", mix->logicals / divisor, *mix);
  long all = mix->md5 + mix->sha256 + mix->md5InHsb + mix->sections + mix->bodies + mix->logicals;
  std::printf("%ld signatures in %s\n", all / divisor, dir.c_str());
  return 0;
}
