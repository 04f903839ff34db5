// The built-in file commands but copy and attrib: del, cd, md, rd, ren, type. Each gets
// its arguments as DOS splits them and answers the errorlevel it sets.
#pragma once
#include <string>
#include <vector>

#include "doscmd/streams.h"

namespace doscmd {

int Del(const std::vector<std::string>& args, const Streams& io);
int ChDir(const std::vector<std::string>& args, const Streams& io);
int MkDir(const std::vector<std::string>& args, const Streams& io);
int RmDir(const std::vector<std::string>& args, const Streams& io);
int Ren(const std::vector<std::string>& args, const Streams& io);
int Type(const std::vector<std::string>& args, const Streams& io);

}  // namespace doscmd
