// The table of unpack engines, one row per tool.
#include <map>
#include <stdexcept>

#include "codecs/member.h"
#include "codecs/sqz/sqz_reader.h"
#include "dosbin/arc_engine.h"
#include "dosbin/host_program.h"
#include "dosbin/unpack.h"
#include "dosbin/unpack_own.h"

namespace dosbin {

namespace {

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// PKPAK, PKUNPAK and PAK: our decoder for an archive with crushed or distilled members,
// ARC's own unpacker for a plain archive, any other with unar (nomarch when unar is missing).
bool ArcFamilyInto(const UnpackJob& job, const std::string& staging, std::string* error) {
  if (ArcDecodedInto(job, staging, error)) return true;
  if (!error->empty()) return false;
  if (ArcInto(job.archive, staging)) return true;
  if (!FindProgram("unar").empty()) return RunHostEngine(UnarEngine(), job, staging, error);
  return RunHostEngine(NomarchEngine(), job, staging, error);
}

bool SqzInto(const UnpackJob& job, const std::string& staging, std::string* error) {
  std::vector<codecs::Member> extracted;
  return codecs::ExtractSqzArchive(job.archive, staging, &extracted, error);
}

std::map<std::string, UnpackEngine> MakeTable() {
  std::map<std::string, UnpackEngine> table;
  auto add = [&](UnpackEngine e) { table[e.tool] = e; };
  add({"pkunzip", ".ZIP", "usage: pkunzip [-o] [-v|-t] archive[.ZIP] [destdir\\] [member...]",
       MemberNames::kPassedOn, {}, ZipInto});
  add({"arj", ".ARJ", "usage: arj e|x archive[.ARJ] [destdir\\] [member...]", MemberNames::kPassedOn,
       {"arj",
        [](const UnpackJob& job, const std::string& staging) {
          return Joined({"x", "-y", "-i", "-a1", job.archive, staging + "/"}, job.members);
        },
        {0},
        nullptr},
       nullptr});
  add({"lha", ".LZH", "", MemberNames::kPassedOn, {}, LhaInto});
  for (const char* tool : {"pkpak", "pkunpak"}) add({tool, ".ARC", "", MemberNames::kRefused, {}, ArcFamilyInto});
  add({"pak", ".PAK", "", MemberNames::kRefused, {}, ArcFamilyInto});
  add({"zoo", ".ZOO", "", MemberNames::kRefused, {}, ZooInto});
  add({"sqz", ".SQZ", "", MemberNames::kRefused, {}, SqzInto});
  return table;
}

}  // namespace

const HostProgramEngine& UnarEngine() {
  // Run inside the staging directory with "-o .": unar 1.10 crashes after the last member
  // of a PAK archive when given its own current directory as an absolute path. No
  // containing directory, no recursion into inner archives, DOS names read as code page 437.
  static const HostProgramEngine engine{
      "unar",
      [](const UnpackJob& job, const std::string&) {
        return std::vector<std::string>{"-q", "-f", "-D", "-nr", "-e", "IBM437", "-o", ".", job.archive};
      },
      {0},
      nullptr};
  return engine;
}

const HostProgramEngine& NomarchEngine() {
  // Names in their stored case.
  static const HostProgramEngine engine{
      "nomarch", [](const UnpackJob& job, const std::string&) { return std::vector<std::string>{"-U", job.archive}; },
      {0}, nullptr};
  return engine;
}

const UnpackEngine& UnpackEngineFor(const std::string& tool) {
  static const std::map<std::string, UnpackEngine> table = MakeTable();
  auto found = table.find(tool);
  if (found == table.end()) throw std::logic_error("no unpack engine for " + tool);
  return found->second;
}

}  // namespace dosbin
