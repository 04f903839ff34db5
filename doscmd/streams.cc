#include "doscmd/streams.h"

#include "platform/dos_file.h"

namespace doscmd {

void Put(int fd, const std::string& text) {
  dos::DosFile file;
  file.fd = fd;
  dos::Write(file, text);
}

void Say(const Streams& io, const std::string& text) { Put(io.console, text + kCrLf); }

}  // namespace doscmd
