#include "doscmd/streams.h"

#include "platform/dos/dos_file.h"

namespace doscmd {

void Put(int fd, const std::string& text) {
  dos::DosFile file;
  file.fd = fd;
  // A message the output does not take is lost: there is nowhere else to say so.
  static_cast<void>(dos::Write(file, text));
}

void Say(const Streams& io, const std::string& text) { Put(io.console, text + kCrLf); }

}  // namespace doscmd
