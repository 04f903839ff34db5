#include "dosbin/unpack_own.h"

#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "codecs/arc/arc_directory.h"
#include "codecs/arc/arc_member_decoder.h"
#include "codecs/arc/pak_paths.h"
#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "codecs/lzh/lzh_decoder.h"
#include "codecs/lzh/lzh_header.h"
#include "codecs/member.h"
#include "codecs/sqz/sqz_format.h"
#include "codecs/zip/zip_directory.h"
#include "codecs/zip/zip_member.h"
#include "codecs/zoo/zoo_reader.h"
#include "dosbin/host_paths.h"
#include "dosbin/host_program.h"
#include "dosbin/lha_names.h"
#include "dosbin/zip_names.h"
#include "platform/host/confined_dir.h"

namespace fs = std::filesystem;

namespace dosbin {

namespace {

// One member's bytes into staging under its confined path, dated as its header says.
bool Put(dos::ConfinedDir& out, const std::string& stored, const std::string& data, uint32_t dosDateTime,
         std::string* error) {
  std::string path = dos::ConfinedPath(stored);
  if (path.empty()) {
    *error = "member \"" + stored + "\" has no usable name";
    return false;
  }
  return out.WriteFile(path, data, codecs::HostTimeFromDos(dosDateTime), error);
}

bool OpenStaging(const UnpackJob& job, const std::string& staging, std::string* bytes, dos::ConfinedDir* out,
                 std::string* error) {
  return codecs::ReadWholeFile(job.archive, bytes, error) && out->Open(staging, error);
}

void EmptyDirectory(const std::string& dir) {
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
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

// After unzip skipped members (exit 81): every file member of a plain name is there.
bool AllZipFilesCameOut(const std::vector<codecs::ZipEntry>& entries, const std::string& staging,
                        std::string* error) {
  for (auto& e : entries) {
    if (e.member.isDirectory) continue;
    bool plain = true;
    for (char c : e.member.name) plain = plain && static_cast<unsigned char>(c) < 0x80 && c != '\\';
    std::error_code ec;
    if (plain && !fs::is_regular_file(fs::symlink_status(fs::path(staging) / dos::ConfinedPath(e.member.name), ec))) {
      *error = "unzip failed (exit 81): " + e.member.name + " did not come out";
      return false;
    }
  }
  return true;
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

// Whether every file member the headers list is in staging, under the name the unpack
// gives it, with its original size.
bool AllCameOut(const std::vector<codecs::LzhHeader>& headers, const std::string& staging) {
  for (auto& h : headers) {
    if (h.method == "-lhd-") continue;
    std::error_code ec;
    fs::path at = fs::path(staging) / codecs::LzhUnpackedPath(h.path);
    if (!fs::is_regular_file(fs::symlink_status(at, ec)) || fs::file_size(at, ec) != h.originalSize) return false;
  }
  return true;
}

// Levels 2 and 3 give Unix seconds, the others a DOS date and time.
time_t LzhTime(const codecs::LzhHeader& h) {
  return h.level >= 2 ? static_cast<time_t>(h.stamp) : codecs::HostTimeFromDos(h.stamp);
}

bool LzhDecodedInto(const std::string& bytes, const std::vector<codecs::LzhHeader>& headers,
                    const std::string& staging, std::string* error) {
  dos::ConfinedDir out;
  if (!out.Open(staging, error)) return false;
  std::vector<const codecs::LzhHeader*> directories;
  for (auto& h : headers) {
    std::string path = codecs::LzhUnpackedPath(h.path);
    if (path.empty()) continue;  // a level-2 root entry, or a name that leads nowhere
    if (h.method == "-lhd-") {
      if (!out.MakeDirectory(path, -1, error)) return false;
      directories.push_back(&h);
      continue;
    }
    std::vector<uint8_t> data;
    const std::string who = "member \"" + h.path + "\": ";
    if (h.dataOffset + h.packedSize > bytes.size()) {
      *error = who + "its data runs past the end of the archive";
      return false;
    }
    if (!codecs::DecodeLzhData(h.method, reinterpret_cast<const uint8_t*>(bytes.data()) + h.dataOffset, h.packedSize,
                               h.originalSize, &data, error)) {
      *error = who + *error;
      return false;
    }
    if (codecs::Crc16(data.data(), data.size()) != h.crc) {
      *error = who + "CRC-16 mismatch, the data is damaged";
      return false;
    }
    if (!out.WriteFile(path, std::string(data.begin(), data.end()), LzhTime(h), error)) return false;
  }
  // Every file is out by now: a directory entry that cannot be made or stamped loses none.
  for (auto* d : directories)
    static_cast<void>(out.MakeDirectory(codecs::LzhUnpackedPath(d->path), LzhTime(*d), error));
  return true;
}

}  // namespace

bool ZooInto(const UnpackJob& job, const std::string& staging, std::string* error) {
  std::string bytes;
  dos::ConfinedDir out;
  std::vector<codecs::ZooMember> members;
  if (!OpenStaging(job, staging, &bytes, &out, error) || !codecs::ReadZooArchive(bytes, &members, error)) return false;
  for (auto& m : members) {
    std::string path = codecs::ZooConfinedPath(m.directory, m.name);
    if (path.empty()) path = m.name;  // Put says it has no usable name
    if (!Put(out, path, m.data, m.dosDateTime, error)) return false;
  }
  return true;
}

bool ArcDecodedInto(const UnpackJob& job, const std::string& staging, std::string* error) {
  std::string bytes;
  if (!codecs::ReadWholeFile(job.archive, &bytes, error)) return false;
  std::istringstream in(bytes);
  std::vector<codecs::ArcEntry> entries;
  std::streamoff end = 0;
  std::string unread;
  if (!codecs::ReadArcHeaders(in, &entries, &end, &unread)) return false;
  std::vector<std::string> dirs(entries.size());
  if (!codecs::ReadPakPaths(bytes, static_cast<size_t>(end), &dirs)) return false;
  bool pak = false;
  for (auto& e : entries) {
    if (!codecs::IsDecodedArcMethod(e.method)) return false;
    pak = pak || e.method == codecs::kPakCrushed || e.method == codecs::kPakDistilled;
  }
  if (!pak) return false;
  dos::ConfinedDir out;
  if (!out.Open(staging, error)) return false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const codecs::ArcEntry& e = entries[i];
    std::string data;
    if (!codecs::DecodeArcMember(reinterpret_cast<const uint8_t*>(bytes.data()) + e.dataOffset, e.packedSize,
                                 e.method, e.originalSize, e.crc16, &data, error)) {
      *error = "member \"" + e.storedName + "\": " + *error;
      return false;
    }
    std::string dir = dirs[i];
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    if (!Put(out, dir + e.storedName, data, e.dosDateTime, error)) return false;
  }
  return true;
}

bool LhaInto(const UnpackJob& job, const std::string& staging, std::string* error) {
  std::string bytes, unread;
  std::vector<codecs::LzhHeader> headers;
  bool listed = codecs::ReadWholeFile(job.archive, &bytes, &unread) && codecs::ReadLzhHeaders(bytes, &headers, &unread);
  bool lhasa = RunHostEngine(LhasaEngine(), job, staging, error);
  if (!job.members.empty() || !listed) return lhasa;
  if (lhasa && AllCameOut(headers, staging)) return true;
  std::string why = lhasa ? "lha missed a member" : *error;
  EmptyDirectory(staging);
  if (LzhDecodedInto(bytes, headers, staging, error)) return true;
  *error = why + "; our decoder: " + *error;
  return false;
}

namespace {

// Every member by our own reader (stored, reduced, deflated), each checked against its
// CRC-32, under its host name.
bool ZipDecodedInto(const std::string& bytes, const std::vector<codecs::ZipEntry>& entries, const std::string& staging,
                    std::string* error) {
  dos::ConfinedDir out;
  if (!out.Open(staging, error)) return false;
  for (auto& e : entries) {
    std::string data;
    if (e.member.isDirectory) {
      std::string path = dos::ConfinedPath(ZipHostName(e));
      if (!path.empty() && !out.MakeDirectory(path, codecs::HostTimeFromDos(e.member.dosDateTime), error)) return false;
    } else if (!codecs::ReadZipMember(bytes, e, &data, error) ||
               !Put(out, ZipHostName(e), data, e.member.dosDateTime, error)) {
      return false;
    }
  }
  return true;
}

// unzip, with our expander for the reduced members it skips. *refused tells that unzip
// found the archive's form or a member's version or method beyond it (exit 2, 3, 9 or 81,
// or members missing after 81), not a full disk, a password or names it cannot give back.
bool UnzipInto(const UnpackJob& job, const std::string& staging, const std::vector<codecs::ZipEntry>& entries,
               const std::string& bytes, bool* refused, std::string* error) {
  const HostProgramEngine& unzip = UnzipEngine();
  std::vector<codecs::ZipEntry> reduced;
  for (auto& e : entries)
    if (e.method >= 2 && e.method <= 5 && !e.member.isDirectory && !codecs::IsEncrypted(e) && job.members.empty())
      reduced.push_back(e);
  // unzip answers 81 when it skipped members of a method it does not have.
  int rc = RunHostEngineForCode(unzip, job, staging);
  *refused = rc == 2 || rc == 3 || rc == 9 || rc == 81;
  if (rc != 0 && rc != 1 && (rc != 81 || reduced.empty())) {
    *error = unzip.program + " failed (exit " + std::to_string(rc) + ")";
    return false;
  }
  *refused = false;
  dos::ConfinedDir out;
  if (!RestoreZipNames(job.archive, entries, staging, error) || !out.Open(staging, error)) return false;
  for (auto& e : reduced) {
    std::string data;
    if (!codecs::ReadZipMember(bytes, e, &data, error) || !Put(out, ZipHostName(e), data, e.member.dosDateTime, error))
      return false;
  }
  *refused = rc == 81 && !AllZipFilesCameOut(entries, staging, error);
  return !*refused;
}

}  // namespace

bool ZipInto(const UnpackJob& job, const std::string& staging, std::string* error) {
  std::string bytes, unread;
  std::vector<codecs::ZipEntry> entries;
  bool read = codecs::ReadWholeFile(job.archive, &bytes, &unread);
  bool listed = read && codecs::ReadZipDirectory(bytes, &entries, &unread);
  int64_t shift = 0;
  if (read && !listed) listed = codecs::ReadZipFromLocalHeaders(bytes, &entries, &shift, &unread);
  bool refused = false;
  if (UnzipInto(job, staging, entries, bytes, &refused, error)) return true;
  if (!refused || !job.members.empty() || !listed) return false;
  // What unzip refuses (a version it will not try, a directory out of place) our reader
  // may take whole; every member is then ours.
  std::string why = *error;
  EmptyDirectory(staging);
  if (ZipDecodedInto(bytes, entries, staging, error)) return true;
  *error = why + "; our reader: " + *error;
  return false;
}

}  // namespace dosbin
