// The in-process unpack engines that use our own readers, alone or where a host program
// cannot do a member; rows of the engine table (unpack_engines.cc). They choose which
// engine runs; every member is decoded through the one door (codecs/archive.h), which
// also says where each goes in staging.
#pragma once
#include <string>

#include "dosbin/unpack.h"

namespace dosbin {

// ZOO: every member by our reader, each under its stored directory without ".." or root
// parts ("../license" comes out as "license").
bool ZooInto(const UnpackJob& job, const std::string& staging, std::string* error);

// ARC and PAK holding a crushed or distilled member, with nothing but methods our decoder
// knows and nothing after the end mark but PAK's path records and remarks (each member
// then below the directory its path record names): true, with the members in staging, when our decoder did it;
// false, with staging untouched and *error empty, for any other archive.
bool ArcDecodedInto(const UnpackJob& job, const std::string& staging, std::string* error);

// LZH: lhasa first, then a check that every file member the headers list came out with
// its size; when lhasa fails (it refuses -lh2- and -lh3-) or misses one, staging is
// emptied and our decoder unpacks the whole archive. Member names passed on are left to
// lhasa alone.
bool LhaInto(const UnpackJob& job, const std::string& staging, std::string* error);

// ZIP: unzip for everything, the names it shows in Latin-1 given their code page 437
// meaning (zip_names.h), then the reduced members (methods 2 to 5, which unzip skips as
// unsupported) by our expander into the same staging directory. When unzip refuses the
// archive or misses a member (a version it will not try, a central directory not where the
// end record says), staging is emptied and our reader takes every member, each checked against its
// CRC-32: a directory out of place is then read through the local headers. Member names
// passed on are left to unzip alone.
bool ZipInto(const UnpackJob& job, const std::string& staging, std::string* error);

}  // namespace dosbin
