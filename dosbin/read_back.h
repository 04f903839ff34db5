// Every archive our writers make is read back by our own reader of its format before it
// takes its name: each file member decoded (its stored CRC checked by the reader), and
// every file packed matched with one member of its size and CRC-32, none left over. Names
// and order are not compared: the writers store names in their format's form (8.3, upper
// case, code page 437) and may put a member first (LZH).
#pragma once
#include <string>
#include <vector>

#include "codecs/archive.h"
#include "codecs/member.h"
#include "dosbin/pack_with_writer.h"

namespace dosbin {

using codecs::ArchiveFormat;

// True when the archive at `path` holds exactly the files of `packed`, each with its
// bytes; false, with a text naming the first member that differs.
bool ReadBackArchive(ArchiveFormat format, const std::string& path, const std::vector<codecs::Member>& packed,
                     std::string* error);

// `write` to a temporary file beside the archive, that file read back, and only then
// renamed to the archive's name; removed when anything fails.
Writer ReadBackBeforePlacing(ArchiveFormat format, Writer write);

}  // namespace dosbin
