// The one door to our archive readers, whatever the format: what an archive holds from its
// headers (ListMembers), every member handed to a receiver with its bytes decoded and
// checked against the stored check (ExtractMembers), and the writer of our own (WriterFor). Each format is one row of the
// table in archive.cc.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "codecs/member.h"

namespace codecs {

// The formats, named by the letters the program gives the archive kinds. PAK is ARC's
// format with more methods; both are read by the ARC reader.
enum class ArchiveFormat : char {
  kZip = 'Z', kArj = 'J', kLzh = 'L', kArc = 'A', kPak = 'K', kZoo = 'O', kSqz = 'Q',
};

// One file member of an archive (directories are left out).
struct ArchiveMember {
  std::string name;    // the stored path, '/' between directories
  uint32_t size = 0;   // its original size
  uint32_t crc = 0;    // the check the format's headers keep (CRC-32 for ZIP, ARJ and SQZ,
                       // CRC-16 for the others)
};

// How ListMembers found the members when not where the headers say: a ZIP whose central
// directory is not where its end record says, read from its local headers instead
// (codecs/zip/zip_directory.h), and how far the directory lies after where the end record
// says (negative: before).
struct ReadAround {
  bool fromLocalHeaders = false;
  int64_t directoryShift = 0;
};

// The member files of `bytes`, an archive of `format`, in archive order; false, with
// *error telling why, for a damaged or cut short archive or a letter of no format. An LZH
// archive with anything but its end mark after the last member is refused.
bool ListMembers(ArchiveFormat format, const std::string& bytes, std::vector<ArchiveMember>* members,
                 std::string* error, ReadAround* around = nullptr);

// The two checks the formats keep of a member's bytes.
uint32_t Crc32Of(const std::string& data);
uint32_t Crc16Of(const std::string& data);

// When `bytes` is one volume of a multi-volume set (a part of a split ZIP, an ARJ volume):
// its number in the set from 1 where its headers tell it (ZIP), -1 where they do not
// (ARJ's volumes are numbered by their names); 0 for a whole archive, whatever its format.
int VolumeInASet(ArchiveFormat format, const std::string& bytes);
// One member as ExtractMembers hands it over, in archive order, before its data.
struct ExtractedMember {
  std::string name;    // the stored path with its directory part, '/' between parts
  std::string path;    // where an unpack puts it: relative and confined by the format's rule
                       // (no root, drive, "." or ".." parts); "" when nothing usable is left
  bool isDirectory = false;
  uint32_t size = 0;   // the original size its header gives
  bool unixStamp = false;  // `stamp` is Unix seconds (LZH levels 2 and 3), else a packed DOS
  uint32_t stamp = 0;      // date (high word) and time (low word)
  int attributes = -1;     // the DOS attribute byte; -1 where the format keeps none
  std::string method;      // how it is packed, as the format names it ("-lh5-", "crushed",
                           // "reduce 2", "method 3")
  bool decodable = false;  // whether our decoder knows that method (and it is not encrypted)
  bool encrypted = false;
};

// The host time of a member's stamp; -1 for a DOS stamp that is no date.
time_t HostTimeOf(const ExtractedMember& member);

// What ExtractMembers hands each member to. Begin comes first with its record and answers
// whether to take the member; a taken one's bytes then come to Data in pieces, in order, as
// many as its decoder makes (none for a directory or an empty file, so a receiver counts on
// no piece size), and End once they are all there and match the check the archive keeps. A
// member whose bytes fail that check gets no End: the extraction stops there. Any answer of
// false (kStop from Begin) stops it too, with the receiver's *error.
class MemberSink {
 public:
  enum class Take { kMember, kSkip, kStop };
  virtual ~MemberSink() = default;
  virtual Take Begin(const ExtractedMember& member, std::string* error) = 0;
  virtual bool Data(const uint8_t* bytes, size_t size, std::string* error) = 0;
  virtual bool End(std::string* error) = 0;
};

// Why ExtractMembers stopped, for each caller to say in its own words.
struct ExtractFailure {
  enum class Fault {
    kUnread,    // the archive file could not be read
    kArchive,   // its records are damaged or not ours; `reason` names a member where one is at fault
    kData,      // `member`'s data does not decode: `reason` says why
    kCheck,     // `member` decoded whole, but not to the CRC its header keeps ("CRC-16 mismatch")
    kCut,       // `member`'s data runs past the end of the archive ("its data runs past the end")
    kReceiver,  // the sink answered false: `reason` is its *error
  };
  Fault fault = Fault::kArchive;
  std::string member;  // the stored name, for kData, kCheck and kCut
  std::string reason;
};
// The failure in one line: "<member>: <reason>", or the reason alone where no member is named.
std::string FailureText(const ExtractFailure& failure);

// Every member of the archive at `path` handed to `sink` in archive order, each taken one
// decoded and checked against its stored CRC; false, with *failure, at the first that
// fails. ARJ has no decoder here: false (kArchive).
bool ExtractMembers(ArchiveFormat format, const std::string& path, MemberSink* sink, ExtractFailure* failure);

// Writes `members` into a new archive at a path, which appears only when complete.
using ArchiveWriter =
    std::function<bool(const std::string& path, const std::vector<Member>& members, std::string* error)>;
// Our writer of `format`, `note` the ZOO archive's comment or the PAK archive's banner (""
// for none; the other formats keep none); an empty function for ZIP and ARJ, which the
// real archivers write.
ArchiveWriter WriterFor(ArchiveFormat format, const std::string& note = "");

}  // namespace codecs
