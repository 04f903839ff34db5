#include "codecs/byte_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace codecs {

bool CopyBytes(ByteSource& from, uint64_t size, const ByteSink& to) {
  while (size > 0) {
    const uint8_t* piece = nullptr;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(from.Next(&piece), size));
    if (n == 0) return false;
    to(piece, n);
    size -= n;
  }
  return true;
}

void PieceBuffer::Flush() {
  if (!bytes_.empty()) sink_(reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size());
  handed_ += bytes_.size();
  bytes_.clear();
}

size_t FileRangeSource::Next(const uint8_t** data) {
  *data = buffer_;
  if (left_ == 0 || failed_) return 0;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(left_, kPiece));
  ssize_t n;
  do {
    n = ::pread(fd_, buffer_, want, static_cast<off_t>(at_));
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    failed_ = true;
    return 0;
  }
  at_ += static_cast<uint64_t>(n);
  left_ -= static_cast<uint64_t>(n);
  return static_cast<size_t>(n);
}

}  // namespace codecs
