// The bytes of one ARC member in the method that makes them smallest.
#pragma once
#include <cstdint>
#include <string>

#include "codecs/arc/lzw_compressor.h"
#include "codecs/arc/rle90.h"

namespace codecs {

enum ArcMethod : uint8_t {
  kArcStored = 2,    // the bytes as they are
  kArcPacked = 3,    // run-length packing
  kArcCrunched = 8,  // run-length packing, then 12-bit LZW behind a byte holding 12
  kArcSquashed = 9,  // 13-bit LZW
};

struct EncodedMember {
  uint8_t method = kArcStored;
  std::string bytes;
};

// One member a piece at a time, its tables kept from member to member. With method 0 the
// member is written squashed and its stored and packed sizes are counted beside, so that
// one pass tells which of the three is smallest; otherwise it is written in that method
// (crunched into no string: only counted). Crunching is not counted in that first pass:
// with the table cleared as often as it is, squashing is the smaller on all but members
// that packing shrinks a great deal, and a second LZW beside the first would cost more
// than it gains.
class ArcMemberEncoder {
 public:
  ArcMemberEncoder();

  // Starts a member whose bytes are appended to *out (which the caller may empty between
  // pieces); crunched with a null out, only counted.
  void Start(uint8_t method, std::string* out);
  void Put(const uint8_t* data, size_t size);
  void Finish();
  // After Finish with method 0: the smallest of stored, packed and squashed, stored on a
  // tie, then packed.
  uint8_t Smallest() const;
  uint64_t SmallestSize() const;
  // After Finish with method 0: packing alone halved the member, so that crunching (LZW
  // after packing) may beat squashing.
  bool CrunchingMayWin() const { return 2 * packedSize_ <= storedSize_; }
  // After Finish with kArcCrunched: the crunched size, the leading byte included.
  uint64_t CrunchedSize() const { return 1 + crunch_.Size(); }

 private:
  void PutPacked(const std::string& packed);

  uint8_t method_ = 0;
  std::string* out_ = nullptr;
  Rle90Packer rle_;
  std::string rleOut_;
  LzwCompressor crunch_;
  LzwCompressor squash_;
  uint64_t storedSize_ = 0;
  uint64_t packedSize_ = 0;
};

// With method 0 the smallest method as the ARC writer chooses it (stored on a tie);
// otherwise that method.
EncodedMember EncodeArcMember(const std::string& data, uint8_t method = 0);

}  // namespace codecs
