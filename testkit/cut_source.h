// A decoder's input handed over in pieces cut where a test says, to show that where the
// pieces end changes nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/byte_stream.h"

namespace testkit {

class CutSource : public codecs::ByteSource {
 public:
  // Pieces of `bytes` ending at each of `cuts` (ascending, within the bytes), then the rest.
  CutSource(const std::string& bytes, std::vector<size_t> cuts) : bytes_(bytes), cuts_(std::move(cuts)) {}
  // Pieces of `piece` bytes each (the last shorter).
  static CutSource Every(const std::string& bytes, size_t piece) {
    std::vector<size_t> cuts;
    for (size_t at = piece; at < bytes.size(); at += piece) cuts.push_back(at);
    return CutSource(bytes, cuts);
  }

  size_t Next(const uint8_t** data) override {
    const size_t end = next_ < cuts_.size() ? cuts_[next_++] : bytes_.size();
    // Each piece is its own copy, so that a read past it is a read past what was handed.
    piece_.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(end));
    *data = piece_.data();
    const size_t n = end - at_;
    at_ = end;
    return n;
  }

 private:
  const std::string bytes_;
  const std::vector<size_t> cuts_;
  size_t next_ = 0;
  size_t at_ = 0;
  std::vector<uint8_t> piece_;
};

}  // namespace testkit
