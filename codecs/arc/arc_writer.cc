#include "codecs/arc/arc_writer.h"

#include <set>
#include <type_traits>

#include "codecs/arc/arc_directory.h"
#include "codecs/arc/arc_member_encoder.h"
#include "codecs/arc/arc_name.h"
#include "codecs/crc.h"
#include "codecs/little_endian.h"
#include "codecs/string_output.h"
#include "platform/host/host_file.h"

namespace codecs {

namespace {

constexpr size_t kHeaderSize = 29;
constexpr size_t kSizeField = 15;  // offsets in the header of the fields known after the data
constexpr size_t kCrcField = 23;
constexpr size_t kDrainAt = size_t{1} << 16;

struct Pass {
  uint64_t size = 0;
  uint16_t crc = 0;
};

// Where a pass that only counts writes.
struct CountingOutput {
  bool Write(const char*, size_t, std::string*) { return true; }
};

// Reads the member's file once, encoding it in `method` (0: squashed, stored and packed
// counted) into out; into a CountingOutput only crunching, which is then only counted.
template <typename Output>
bool EncodePass(const Member& member, uint8_t method, ArcMemberEncoder& encoder, Output& out, Pass* pass,
                std::string* error) {
  std::string bytes, readError;
  bool written = true;
  *pass = Pass{};
  encoder.Start(method, std::is_same_v<Output, CountingOutput> ? nullptr : &bytes);
  const bool read = ReadFileInPieces(
      member.hostPath,
      [&](const uint8_t* data, size_t size) {
        pass->size += size;
        pass->crc = Crc16(data, size, pass->crc);
        encoder.Put(data, size);
        if (bytes.size() >= kDrainAt && written) {
          written = out.Write(bytes.data(), bytes.size(), error);
          bytes.clear();
        }
      },
      &readError);
  if (!read) {
    *error = "member \"" + member.name + "\": " + readError;
    return false;
  }
  encoder.Finish();
  return written && out.Write(bytes.data(), bytes.size(), error);
}

// One member record: the header with the sizes and CRC filled in once the data is written.
template <typename Output>
bool WriteMember(const Member& member, const std::string& stored, uint8_t only, ArcMemberEncoder& encoder,
                 Output& out, std::string* error) {
  std::string header;
  header += static_cast<char>(kArcMark);
  header += '\0';  // the method, below
  std::string field = stored;
  field.resize(kArcNameField, '\0');
  header += field;
  PutLe(header, 0, 4);                             // packed size, below
  PutLe(header, member.dosDateTime >> 16, 2);      // date
  PutLe(header, member.dosDateTime & 0xFFFF, 2);   // time
  PutLe(header, 0, 2);                             // CRC, below
  PutLe(header, 0, 4);                             // original size, below
  const uint64_t headerAt = out.Size();
  if (!out.Write(header.data(), header.size(), error)) return false;
  const uint64_t dataAt = out.Size();

  Pass pass;
  if (!EncodePass(member, only, encoder, out, &pass, error)) return false;
  uint8_t method = only == 0 ? uint8_t{kArcSquashed} : only;
  if (only == 0) {
    const Pass first = pass;
    // Every further pass reads the file again, which must not have changed.
    auto again = [&](uint8_t m, auto& to) {
      if (!EncodePass(member, m, encoder, to, &pass, error)) return false;
      if (pass.size == first.size && pass.crc == first.crc) return true;
      *error = "member \"" + member.name + "\": its file changed while it was packed";
      return false;
    };
    method = encoder.Smallest();
    if (encoder.CrunchingMayWin()) {
      const uint64_t smallest = encoder.SmallestSize();
      CountingOutput counted;
      if (!again(kArcCrunched, counted)) return false;
      if (encoder.CrunchedSize() < smallest) method = kArcCrunched;
    }
    if (method != kArcSquashed && !(out.Rewind(dataAt, error) && again(method, out))) return false;
  }
  if (pass.size > UINT32_MAX) {
    *error = "member \"" + member.name + "\": larger than the 4 GiB an ARC member can hold";
    return false;
  }
  const uint64_t packed = out.Size() - dataAt;
  if (packed > UINT32_MAX) {
    *error = "member \"" + member.name + "\": its compressed form exceeds 4 GiB";
    return false;
  }
  header[1] = static_cast<char>(method);
  std::string fields;
  PutLe(fields, static_cast<uint32_t>(packed), 4);
  header.replace(kSizeField, 4, fields);
  fields.clear();
  PutLe(fields, pass.crc, 2);
  PutLe(fields, static_cast<uint32_t>(pass.size), 4);
  header.replace(kCrcField, 6, fields);
  return out.Patch(headerAt, header.data(), kHeaderSize, error);
}

template <typename Output>
bool WriteArchive(const std::vector<Member>& members, const ArcWriteOptions& options, Output& out,
                  std::string* error) {
  const uint8_t only = options.onlyMethod;
  if (only != 0 && only != kArcStored && only != kArcPacked && only != kArcCrunched && only != kArcSquashed) {
    *error = "ARC method " + std::to_string(only) + " is not one this writer knows (2, 3, 8 or 9)";
    return false;
  }
  std::set<std::string> names;
  ArcMemberEncoder encoder;
  for (const Member& member : members) {
    if (member.isDirectory) {
      *error = "member \"" + member.name + "\": ARC archives hold no directories";
      return false;
    }
    std::string stored;
    if (!ArcStoredName(member.name, &stored, error)) return false;
    if (!names.insert(stored).second) {
      *error = "member \"" + member.name + "\": another member is already stored as " + stored;
      return false;
    }
    if (!WriteMember(member, stored, only, encoder, out, error)) return false;
  }
  const char end[2] = {static_cast<char>(kArcMark), '\0'};
  return out.Write(end, 2, error);
}

}  // namespace

bool BuildArcArchive(const std::vector<Member>& members, const ArcWriteOptions& options,
                     std::string* archive, std::string* error) {
  std::string bytes;
  StringOutput out(&bytes);
  if (!WriteArchive(members, options, out, error)) return false;
  *archive = std::move(bytes);
  return true;
}

bool WriteArcMembers(dos::PendingHostFile& out, const std::vector<Member>& members,
                     const ArcWriteOptions& options, std::string* error) {
  return WriteArchive(members, options, out, error);
}

bool WriteArcArchive(const std::string& path, const std::vector<Member>& members,
                     const ArcWriteOptions& options, std::string* error) {
  dos::PendingHostFile out;
  return out.Open(path, error) && WriteArchive(members, options, out, error) && out.Commit(error);
}

bool WriteArcArchive(const std::string& path, const std::vector<Member>& members,
                     std::string* error) {
  return WriteArcArchive(path, members, ArcWriteOptions{}, error);
}

}  // namespace codecs
