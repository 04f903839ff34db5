#include "dosbin/unpack_own.h"

#include <functional>
#include <memory>
#include <vector>

#include "codecs/archive.h"
#include "dosbin/host_program.h"
#include "dosbin/lha_names.h"
#include "dosbin/zip_names.h"
#include "platform/host/confined_dir.h"
#include "platform/host/held_dir.h"

namespace dosbin {

namespace {

using codecs::ArchiveFormat;
using codecs::ExtractedMember;
using codecs::ExtractFailure;
using Take = codecs::MemberSink::Take;

// The members of an archive as its headers give them, no data decoded; false when they
// cannot be read.
bool Listed(ArchiveFormat format, const std::string& archive, std::vector<ExtractedMember>* members,
            ExtractFailure* failure) {
  struct Lister : codecs::MemberSink {
    std::vector<ExtractedMember>* members;
    Take Begin(const ExtractedMember& m, std::string*) override {
      members->push_back(m);
      return Take::kSkip;
    }
    bool Data(const uint8_t*, size_t, std::string*) override { return true; }
    bool End(std::string*) override { return true; }
  } lister;
  lister.members = members;
  return codecs::ExtractMembers(format, archive, &lister, failure);
}

// Members into staging, each at the path its format's rule gives it, dated as its header
// says, its bytes written as they come (so the unpack's limit sees them, and a member is
// never held whole); directories are made as they come and dated after every file (writing
// a file into a directory changes its date), a directory that cannot be dated losing none. A directory
// whose name leads nowhere (an LZH level-2 root entry) is left out; a file so named is
// refused, so its bytes are never lost from a conversion that says it succeeded.
class Staging : public codecs::MemberSink {
 public:
  // Which members to take (all when empty).
  explicit Staging(std::function<bool(const ExtractedMember&)> take) : take_(std::move(take)) {}

  bool Open(const std::string& staging, std::string* error) { return out_.Open(staging, error); }

  Take Begin(const ExtractedMember& m, std::string* error) override {
    if (take_ && !take_(m)) return Take::kSkip;
    if (m.path.empty()) {
      if (m.isDirectory) return Take::kSkip;
      *error = "member \"" + m.name + "\" has no usable name";
      return Take::kStop;
    }
    file_.reset();
    if (m.isDirectory) {
      if (!out_.MakeDirectory(m.path, -1, error)) return Take::kStop;
      directories_.push_back(m);
      return Take::kMember;
    }
    file_ = std::make_unique<dos::ConfinedFile>();
    return out_.OpenFile(m.path, codecs::HostTimeOf(m), file_.get(), error) ? Take::kMember : Take::kStop;
  }
  bool Data(const uint8_t* bytes, size_t size, std::string* error) override { return file_->Write(bytes, size, error); }
  bool End(std::string* error) override { return !file_ || file_->Commit(error); }
  void DateDirectories() {
    std::string unused;
    for (auto& d : directories_) static_cast<void>(out_.MakeDirectory(d.path, codecs::HostTimeOf(d), &unused));
  }

 private:
  std::function<bool(const ExtractedMember&)> take_;
  dos::ConfinedDir out_;
  std::unique_ptr<dos::ConfinedFile> file_;  // the file member being written
  std::vector<ExtractedMember> directories_;
};

// The unpack's words for a failure of the door.
std::string Said(const ExtractFailure& f) {
  using Fault = ExtractFailure::Fault;
  const std::string who = "member \"" + f.member + "\": ";
  if (f.fault == Fault::kData) return who + f.reason;
  if (f.fault == Fault::kCheck) return who + f.reason + ", the data is damaged";
  if (f.fault == Fault::kCut) return who + f.reason + " of the archive";
  return f.reason;
}

// The members taken by `take` (all when empty) decoded into staging.
bool DecodedInto(ArchiveFormat format, const std::string& archive, const std::string& staging,
                 std::function<bool(const ExtractedMember&)> take, std::string* error) {
  Staging sink(std::move(take));
  ExtractFailure failure;
  if (!sink.Open(staging, error)) return false;
  if (!codecs::ExtractMembers(format, archive, &sink, &failure)) {
    *error = Said(failure);
    return false;
  }
  sink.DateDirectories();
  return true;
}

void EmptyDirectory(const std::string& dir) {
  dos::HeldDir held;
  std::string unused;
  if (held.Open(dir, &unused)) static_cast<void>(held.Clear(&unused));
}

// Whether every file member listed is in staging, under the path the unpack gives it, with
// its original size.
bool AllCameOut(const std::vector<ExtractedMember>& members, const std::string& staging) {
  dos::ConfinedDir out;
  std::string unused;
  if (!out.Open(staging, &unused)) return false;
  for (auto& m : members) {
    uint64_t size = 0;
    if (!m.isDirectory && (!out.HoldsFile(m.path, &size) || size != m.size)) return false;
  }
  return true;
}

const HostProgramEngine& UnzipEngine() {
  static const HostProgramEngine engine{
      "unzip",
      [](const UnpackJob& job, const std::string& staging) {
        std::vector<std::string> args{"-o", job.archive};
        args.insert(args.end(), job.members.begin(), job.members.end());
        args.insert(args.end(), {"-d", staging});
        return args;
      },
      {0, 1},  // 1: warnings only, every member done
      nullptr};
  return engine;
}

const HostProgramEngine& LhasaEngine() {
  static const HostProgramEngine engine{
      "lha",
      [](const UnpackJob& job, const std::string&) {
        std::vector<std::string> args{"xf", job.archive};
        args.insert(args.end(), job.members.begin(), job.members.end());
        return args;
      },
      {0},
      [](const UnpackJob& job, const std::string& staging) { RestoreLzhNames(job.archive, staging); }};
  return engine;
}

bool Reduced(const ExtractedMember& m) {
  return m.method.rfind("reduce ", 0) == 0 && !m.isDirectory && !m.encrypted;
}

// A name unzip gives back as stored: plain ASCII, no '\'.
bool PlainName(const ExtractedMember& m) {
  for (char c : m.name)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\\') return false;
  return true;
}

// unzip, with our expander for the reduced members it skips. *refused tells that unzip
// found the archive's form or a member's version or method beyond it (exit 2, 3, 9 or 81,
// or members missing after 81), not a full disk, a password or names it cannot give back.
bool UnzipInto(const UnpackJob& job, const std::string& staging, const std::vector<ExtractedMember>& members,
               bool* refused, std::string* error) {
  const HostProgramEngine& unzip = UnzipEngine();
  bool anyReduced = false;
  for (auto& m : members) anyReduced = anyReduced || (Reduced(m) && job.members.empty());
  // unzip answers 81 when it skipped members of a method it does not have.
  int rc = RunHostEngineForCode(unzip, job, staging);
  *refused = rc == 2 || rc == 3 || rc == 9 || rc == 81;
  if (rc != 0 && rc != 1 && (rc != 81 || !anyReduced)) {
    *error = unzip.program + " failed (exit " + std::to_string(rc) + ")";
    return false;
  }
  *refused = false;
  if (!RestoreZipNames(job.archive, staging, error)) return false;
  if (anyReduced && !DecodedInto(ArchiveFormat::kZip, job.archive, staging, Reduced, error)) return false;
  // After unzip skipped members (exit 81): every file member of a plain name is there.
  dos::ConfinedDir out;
  if (rc == 81 && !out.Open(staging, error)) return false;
  if (rc == 81)
    for (auto& m : members) {
      uint64_t size = 0;
      if (!m.isDirectory && PlainName(m) && !out.HoldsFile(dos::ConfinedPath(m.name), &size)) {
        *error = "unzip failed (exit 81): " + m.name + " did not come out";
        *refused = true;
        return false;
      }
    }
  return true;
}

}  // namespace

bool ZooInto(const UnpackJob& job, const std::string& staging, std::string* error) {
  return DecodedInto(ArchiveFormat::kZoo, job.archive, staging, nullptr, error);
}

bool ArcDecodedInto(const UnpackJob& job, const std::string& staging, std::string* error) {
  std::vector<ExtractedMember> members;
  ExtractFailure failure;
  if (!Listed(ArchiveFormat::kPak, job.archive, &members, &failure)) {
    if (failure.fault == ExtractFailure::Fault::kUnread) *error = failure.reason;
    return false;
  }
  bool pak = false;
  for (auto& m : members) {
    if (!m.decodable) return false;
    pak = pak || m.method == "crushed" || m.method == "distilled";
  }
  return pak && DecodedInto(ArchiveFormat::kPak, job.archive, staging, nullptr, error);
}

bool LhaInto(const UnpackJob& job, const std::string& staging, std::string* error) {
  std::vector<ExtractedMember> members;
  ExtractFailure unread;
  bool listed = Listed(ArchiveFormat::kLzh, job.archive, &members, &unread);
  bool lhasa = RunHostEngine(LhasaEngine(), job, staging, error);
  if (!job.members.empty() || !listed) return lhasa;
  if (lhasa && AllCameOut(members, staging)) return true;
  std::string why = lhasa ? "lha missed a member" : *error;
  EmptyDirectory(staging);
  if (DecodedInto(ArchiveFormat::kLzh, job.archive, staging, nullptr, error)) return true;
  *error = why + "; our decoder: " + *error;
  return false;
}

bool ZipInto(const UnpackJob& job, const std::string& staging, std::string* error) {
  std::vector<ExtractedMember> members;
  ExtractFailure unread;
  bool listed = Listed(ArchiveFormat::kZip, job.archive, &members, &unread);
  bool refused = false;
  if (UnzipInto(job, staging, members, &refused, error)) return true;
  if (!refused || !job.members.empty() || !listed) return false;
  // What unzip refuses (a version it will not try, a directory out of place) our reader
  // may take whole; every member is then ours.
  std::string why = *error;
  EmptyDirectory(staging);
  if (DecodedInto(ArchiveFormat::kZip, job.archive, staging, nullptr, error)) return true;
  *error = why + "; our reader: " + *error;
  return false;
}

}  // namespace dosbin
