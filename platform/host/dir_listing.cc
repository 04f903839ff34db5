#include "platform/host/dir_listing.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <set>

#include "platform/host/letters.h"

namespace dos {

namespace {

// A directory's names as read, with what a stat of it showed just before reading.
struct KeptListing {
  dev_t dev;
  ino_t ino;
  timespec mtim, ctim;
  int watch;  // the inotify watch that keeps the names true, or -1 when the times decide
  std::shared_ptr<std::vector<std::string>> names;
};

std::map<std::string, KeptListing>& KeptListings() {
  static std::map<std::string, KeptListing> kept;
  return kept;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t Nanos(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// Longer than one tick of the clock that stamps the host's files (at most 10 ms with
// HZ=100 and up): a change made after a listing older than that gets a newer time.
constexpr int64_t kTrustAfterNanos = 10 * 1000000;
constexpr size_t kMaxKeptListings = 64;
constexpr uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Local file systems that stamp a directory on every change of its entries; elsewhere
// (network and user-space file systems) the times may be late or missing, changes made
// by other machines send no events, and a listing is never kept.
bool StampsEveryChange(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}

size_t directoryReads = 0;
int64_t clockAhead = 0;
bool watching = true;

// The process's inotify instance, made on first use; -1 where the host refuses one.
int Watcher() {
  static int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return fd;
}

void Drop(std::map<std::string, KeptListing>::iterator it) {
  auto& kept = KeptListings();
  int watch = it->second.watch;
  kept.erase(it);
  if (watch < 0) return;
  for (auto& [dir, k] : kept)
    if (k.watch == watch) return;  // the same directory kept under another spelling
  inotify_rm_watch(Watcher(), watch);
}

void DropAll() {
  auto& kept = KeptListings();
  while (!kept.empty()) Drop(kept.begin());
}

void ApplyEvent(const inotify_event& event) {
  if (event.mask & IN_Q_OVERFLOW) {  // changes were lost: nothing kept can be trusted
    DropAll();
    return;
  }
  auto& kept = KeptListings();
  for (auto it = kept.begin(); it != kept.end();) {
    auto current = it++;
    KeptListing& k = current->second;
    if (k.watch != event.wd) continue;
    if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
      Drop(current);
      continue;
    }
    if (event.len == 0) continue;
    // Shared with a caller still looking at it: the change goes to a copy.
    if (k.names.use_count() > 1) k.names = std::make_shared<std::vector<std::string>>(*k.names);
    std::string name = event.name;
    auto found = std::find(k.names->begin(), k.names->end(), name);
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
      if (found == k.names->end()) k.names->push_back(name);
    } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
      if (found != k.names->end()) k.names->erase(found);
    }
  }
}

// Every change queued since the last call. A change is queued before the call that made
// it returns, so whatever a finished child process or this one did is applied.
void ApplyEvents() {
  if (Watcher() < 0) return;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    ssize_t got = read(Watcher(), buffer, sizeof buffer);
    if (got <= 0) return;  // EAGAIN: nothing more is queued
    for (char* p = buffer; p < buffer + got;) {
      auto* event = reinterpret_cast<inotify_event*>(p);
      ApplyEvent(*event);
      p += sizeof(inotify_event) + event->len;
    }
  }
}

// The listing kept of `dir` while it is known to be true.
std::shared_ptr<const std::vector<std::string>> KeptNames(const std::string& dir) {
  auto& kept = KeptListings();
  auto it = kept.find(dir);
  if (it == kept.end()) return nullptr;
  if (it->second.watch >= 0) {
    ApplyEvents();
    it = kept.find(dir);
    if (it == kept.end()) return nullptr;
  }
  struct stat st;
  const KeptListing& k = it->second;
  bool same = stat(dir.c_str(), &st) == 0 && st.st_dev == k.dev && st.st_ino == k.ino;
  if (same && (k.watch >= 0 || (SameTime(st.st_mtim, k.mtim) && SameTime(st.st_ctim, k.ctim))))
    return k.names;
  Drop(it);
  return nullptr;
}

// Directories read once by this process, the ones worth a watch when read again: a
// process that ends soon (an interpreter running one command) reads a directory once, and
// giving up a watch costs the kernel a wait of some milliseconds at its exit.
std::set<std::string>& ReadOnce() {
  static std::set<std::string> dirs;
  return dirs;
}
constexpr size_t kMaxReadOnce = 256;

// A watch on the directory open as `fd` (through /proc, so that it is this directory and
// not whatever its path names by now) when `dir` was read before, or -1.
int WatchOpenDirectory(const std::string& dir, int fd) {
  if (!watching) return -1;
  if (ReadOnce().insert(dir).second) {
    if (ReadOnce().size() > kMaxReadOnce) ReadOnce() = {dir};
    return -1;
  }
  if (Watcher() < 0) return -1;
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  return inotify_add_watch(Watcher(), self.c_str(), kWatchedChanges);
}

// Reads `dir` afresh, keeping what was read when it can be kept true.
std::shared_ptr<const std::vector<std::string>> ReadNames(const std::string& dir) {
  auto& kept = KeptListings();
  // The clock is read before the stat: whatever changes the directory after the stat is
  // stamped no earlier than one tick before this reading.
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  DIR* d = opendir(dir.c_str());
  if (!d) return nullptr;
  struct stat st {};
  bool known = fstat(dirfd(d), &st) == 0 && StampsEveryChange(dirfd(d));
  // Watched from before the first entry is read: a change while reading is applied later.
  int watch = known ? WatchOpenDirectory(dir, dirfd(d)) : -1;
  ++directoryReads;
  auto names = std::make_shared<std::vector<std::string>>();
  while (dirent* e = readdir(d)) names->push_back(e->d_name);
  closedir(d);
  // Without a watch, kept only when the directory's last change lies over a tick before
  // the stat: a later change in that tick would leave the times as they are, unseen.
  int64_t age = Nanos(now) + clockAhead - std::max(Nanos(st.st_mtim), Nanos(st.st_ctim));
  if (known && (watch >= 0 || age > kTrustAfterNanos)) {
    if (kept.size() >= kMaxKeptListings) DropAll();
    kept[dir] = {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, watch, names};
  } else if (watch >= 0) {
    inotify_rm_watch(Watcher(), watch);
  }
  return names;
}

// Looking up one spelling costs about what reading a dozen entries does (a name the
// directory has never held is a fresh index lookup), and a directory's size grows by
// some 24 bytes an entry: so each spelling is looked up on its own only where that is
// the cheaper way, never for more than 2^10 spellings.
constexpr size_t kMaxProbedLetters = 10;
constexpr int64_t kDirBytesPerSpelling = 12 * 24;

std::vector<size_t> LetterPositions(const std::string& name) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80 && std::isalpha(c)) letters.push_back(i);
  }
  return letters;
}

// Every spelling of `name` looked up in `dir`: the first in byte order of those there.
std::string ProbeSpellings(const std::string& dir, const std::string& name,
                           const std::vector<size_t>& letters) {
  std::string prefix = dir == "/" ? "/" : dir + "/";
  std::string best;
  struct stat st;
  for (uint32_t mask = 0; mask < (1u << letters.size()); ++mask) {
    std::string spelling = UpperCase(name);
    for (size_t b = 0; b < letters.size(); ++b)
      if (mask & (1u << b)) spelling[letters[b]] = static_cast<char>(spelling[letters[b]] - 'A' + 'a');
    if ((best.empty() || spelling < best) && lstat((prefix + spelling).c_str(), &st) == 0)
      best = spelling;
  }
  return best;
}

}  // namespace

std::shared_ptr<const std::vector<std::string>> DirectoryNames(const std::string& hostDir) {
  std::string dir = hostDir.empty() ? "/" : hostDir;
  if (auto names = KeptNames(dir)) return names;
  return ReadNames(dir);
}

std::string BestSpelling(const std::vector<std::string>& names, const std::string& name) {
  const std::string* best = nullptr;
  for (auto& entry : names)
    if (SameLetters(entry.c_str(), name) && (!best || *best > entry)) best = &entry;
  return best ? *best : "";
}

std::string FindSpelling(const std::string& hostDir, const std::string& name) {
  std::string dir = hostDir.empty() ? "/" : hostDir;
  if (auto names = KeptNames(dir)) return BestSpelling(*names, name);
  std::vector<size_t> letters = LetterPositions(name);
  struct stat st;
  if (letters.size() <= kMaxProbedLetters && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      (int64_t{1} << letters.size()) * kDirBytesPerSpelling <= st.st_size)
    return ProbeSpellings(dir, name, letters);
  auto names = ReadNames(dir);
  return names ? BestSpelling(*names, name) : "";
}

void ForgetDirectoryOf(const std::string& hostPath) {
  auto& kept = KeptListings();
  if (kept.empty()) return;
  size_t slash = hostPath.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  // The same directory may be kept under another spelling of its path.
  struct stat st;
  bool known = stat(dir.c_str(), &st) == 0;
  for (auto it = kept.begin(); it != kept.end();) {
    auto current = it++;
    const KeptListing& k = current->second;
    if (k.watch >= 0 && known) continue;
    if (!known || current->first == dir || (k.dev == st.st_dev && k.ino == st.st_ino)) Drop(current);
  }
}

bool SameLetters(const char* hostName, const std::string& name) {
  size_t i = 0;
  for (; hostName[i] != '\0'; ++i) {
    if (i >= name.size()) return false;
    char a = hostName[i], b = name[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return i == name.size();
}

size_t DirectoryReadsForTest() { return directoryReads; }
void SetClockAheadForTest(int64_t nanos) { clockAhead = nanos; }
void SetWatchingForTest(bool on) {
  watching = on;
  ReadOnce().clear();
  DropAll();
}

}  // namespace dos
