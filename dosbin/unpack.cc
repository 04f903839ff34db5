#include "dosbin/unpack.h"

#include <algorithm>

#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/unpack_confined.h"
#include "dosbin/unpack_guard.h"
#include "platform/host/held_dir.h"
#include "platform/host/host_entry.h"
#include "platform/host/write_limit.h"

namespace dosbin {

int RunHostEngineForCode(const HostProgramEngine& engine, const UnpackJob& job, const std::string& staging) {
  int rc = RunProgram(engine.program, engine.args(job, staging), staging);
  // A member directory of mode 000 would stop every step that walks what came out.
  std::string unopened;
  dos::GiveOwnerAccessBelow(staging, &unopened);
  if (engine.after) engine.after(job, staging);
  return rc;
}

bool RunHostEngine(const HostProgramEngine& engine, const UnpackJob& job, const std::string& staging,
                   std::string* error) {
  int rc = RunHostEngineForCode(engine, job, staging);
  if (std::find(engine.accepted.begin(), engine.accepted.end(), rc) != engine.accepted.end()) return true;
  *error = engine.program + " failed (exit " + std::to_string(rc) + ")";
  return false;
}

bool FindArchive(const UnpackEngine& engine, const std::string& word, std::string* archive) {
  *archive = ArchiveHost(word, engine.ext);
  if (IsRegularFile(*archive)) return true;
  Say(engine.tool + ": no such archive: " + word);
  return false;
}

bool TakeDestination(const UnpackEngine& engine, std::vector<std::string> words, UnpackJob* job) {
  job->dest = CurrentHostDir();
  if (!words.empty() && NamesDirectory(words.front())) {
    // Only into a directory that is there: a destination cut short or mistyped would
    // otherwise become a new directory beside the one meant.
    job->dest = HostPath(words.front());
    if (!IsDirectory(job->dest)) {
      Say(engine.tool + ": no such directory: " + words.front());
      return false;
    }
    words.erase(words.begin());
  }
  if (engine.names == MemberNames::kPassedOn || words.empty()) {
    job->members = words;
    return true;
  }
  Say(engine.tool + ": extracting single members is not supported here");
  return false;
}

int UnpackArchive(const UnpackEngine& engine, const UnpackJob& job) {
  std::string error;
  uint64_t archiveSize = 0;
  // An archive whose size cannot be read is held to no ratio of it (0).
  static_cast<void>(dos::HostFileSize(job.archive, &archiveSize));
  int stopped = 0;
  bool ok = UnpackConfined(job.dest, [&](const std::string& staging) {
    UnpackGuard guard(archiveSize, staging);
    bool done;
    {
      dos::ScopedWriteLimit limit([&](uint64_t bytes) { return guard.Allow(bytes); });
      done = engine.inProcess ? engine.inProcess(job, staging, &error)
                              : RunHostEngine(engine.host, job, staging, &error);
    }
    // What a program wrote after the last look counts too.
    if (guard.Allow(0)) return done;
    stopped = guard.ExitCode();
    error = guard.Reason();
    return false;
  }, &error);
  if (ok) return 0;
  Say(engine.tool + ": " + error);
  return stopped ? stopped : 1;
}

int UnpackMain(const UnpackEngine& engine, const std::vector<std::string>& words, size_t archiveAt) {
  if (words.size() <= archiveAt) {
    Say(engine.usage);
    return 1;
  }
  UnpackJob job;
  if (!FindArchive(engine, words[archiveAt], &job.archive)) return 1;
  if (!TakeDestination(engine, {words.begin() + static_cast<long>(archiveAt) + 1, words.end()}, &job)) return 1;
  return UnpackArchive(engine, job);
}

}  // namespace dosbin
