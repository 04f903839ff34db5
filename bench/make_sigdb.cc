// make_sigdb DIR [DIVISOR]: a ClamAV signature database of the published one's size and
// kinds, for the benchmarks that load the real database: file hashes (MD5 in .hdb,
// SHA-256 in .hsb, "hash:size:name"), body signatures (.ndb, "name:target:offset:hexsig")
// and logical signatures (.ldb, "name;target block;expression;subsig;..."). The same
// seed gives the same files on every machine; DIVISOR makes a database that much smaller.
//
// The published database (main.cvd and daily.cvd) holds about 8.6 million signatures,
// nearly all of them hashes; the mix below is our estimate of it (see bench/RESULTS.md).
// The signatures are random, so none of them matches a real file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr long kMd5 = 4'600'000;
constexpr long kSha256 = 3'600'000;
constexpr long kBody = 250'000;
constexpr long kLogical = 150'000;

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

// Targets: any file, PE, HTML, plain text; an offset anywhere, at the start, or from the
// PE entry point.
void Bodies(const std::string& path, long count) {
  Output out(path);
  static const int targets[] = {0, 0, 0, 1, 1, 1, 3, 7};
  for (long i = 0; i < count; ++i) {
    int target = targets[Below(8)];
    long where = Below(10);
    std::string offset = where < 7 ? "*" : where < 9 || target != 1 ? "0" : "EP+" + std::to_string(Below(64));
    std::string& line = out.Line();
    line += "Bench.Body.Gen-" + std::to_string(i) + "-0:" + std::to_string(target) + ':' + offset + ':';
    BodyPattern(line);
    out.EndLine();
  }
}

// Two to four sub-signatures of 8 to 24 bytes each, all of which (or all but one of the
// first pair) must be found.
void Logicals(const std::string& path, long count) {
  Output out(path);
  static const char* expressions[] = {"0&1", "0&1&2", "(0|1)&2", "0&1&2&3"};
  static const int subsigs[] = {2, 3, 3, 4};
  for (long i = 0; i < count; ++i) {
    int kind = static_cast<int>(Below(4));
    std::string& line = out.Line();
    line += "Bench.Logical.Gen-" + std::to_string(i) + "-0;Engine:51-255,Target:" +
            std::to_string(Below(2)) + ';' + expressions[kind];
    for (int s = 0; s < subsigs[kind]; ++s) {
      line += ';';
      Hex(line, 8 + Below(17));
    }
    out.EndLine();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_sigdb DIR [DIVISOR]\n");
    return 2;
  }
  std::string dir = argv[1];
  long divisor = argc == 3 ? std::atol(argv[2]) : 1;
  if (divisor < 1) {
    std::fprintf(stderr, "make_sigdb: DIVISOR must be a positive number\n");
    return 2;
  }
  Hashes(dir + "/bench.hdb", kMd5 / divisor, 16, "Md5");
  Hashes(dir + "/bench.hsb", kSha256 / divisor, 32, "Sha256");
  Bodies(dir + "/bench.ndb", kBody / divisor);
  Logicals(dir + "/bench.ldb", kLogical / divisor);
  std::printf("%ld signatures in %s\n", (kMd5 + kSha256 + kBody + kLogical) / divisor, dir.c_str());
  return 0;
}
