// Reads Squeeze It (SQZ 1.08) archives: lists them, tests them, extracts members stored
// (method 0) or packed (methods 1 to 4); see FORMAT.md. Members in other methods are
// refused with a text naming method and member.
#pragma once
#include <string>
#include <vector>

#include "codecs/byte_stream.h"
#include "codecs/member.h"
#include "codecs/sqz/sqz_format.h"

namespace codecs {

bool ListSqzArchive(const std::string& path, std::vector<SqzEntry>* entries, std::string* error);

// Parses the archive's bytes and checks every member's data against its CRC-32.
bool TestSqzBytes(const std::string& bytes, std::vector<SqzEntry>* entries, std::string* error);

// The original bytes of one file member of `bytes` (as ParseSqzArchive read `entry` from
// them); false, with a text naming the member, when its method is not one this reader knows
// or its data does not decode to its sizes and CRC-32.
bool ReadSqzMember(const std::string& bytes, const SqzEntry& entry, std::string* data, std::string* error);
// The same with the member's data pulled from `packed` and handed to `out` as it comes
// (the sink may have had part of it on failure); stored members hold no more than a piece.
bool ReadSqzMember(ByteSource& packed, const SqzEntry& entry, const ByteSink& out, std::string* error);

// Extracts every member below destDir, each under ConfinedPath of its name, with its DOS
// date and time (local time) as modification time. Never writes through a link or outside
// destDir. The whole archive is checked before anything is written; *extracted gets the
// members written, hostPath set to where each now is.
bool ExtractSqzArchive(const std::string& path, const std::string& destDir,
                       std::vector<Member>* extracted, std::string* error);

}  // namespace codecs
