// The dynamic LZW of Unix compress 4.0 as ARC uses it: codes of 9 bits growing to maxBits,
// packed low bit first in groups of eight codes, code 256 clearing the table when the
// compression ratio stops improving. Crunched members use 12 bits, squashed ones 13.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace codecs {

// Takes the input a piece at a time and appends the output to *out, which the caller may
// empty between pieces; without a string it only counts the output.
class LzwCompressor {
 public:
  LzwCompressor(int maxBits, std::string* out);

  // Starts a new stream into `out` (null: counted only); the table's memory is kept.
  void Reset(std::string* out);
  void Put(const uint8_t* data, size_t size);
  void Finish();
  uint64_t Size() const { return written_; }  // bytes produced so far

 private:
  void ClearTable();
  void PutCode(int32_t code);
  void FlushGroup();
  void Emit(const uint8_t* bytes, size_t size);

  const int maxBits_;
  const int32_t maxMaxCode_;
  std::string* out_;
  // The table: slots of a hash on (prefix, byte), each the table's generation above a
  // code, and for every code the string it stands for, its prefix above its last byte.
  std::vector<uint16_t> slots_;
  std::vector<uint32_t> stringOf_;
  uint32_t generation_ = 0;
  int32_t freeEntry_ = 0;
  bool clearPending_ = false;
  int bits_ = 0;
  int32_t maxCode_ = 0;
  uint8_t group_[16] = {};
  int offset_ = 0;  // bits used in group_
  uint64_t written_ = 0;
  uint64_t consumed_ = 0;
  uint64_t checkpoint_ = 0;
  int64_t ratio_ = 0;
  int32_t prefix_ = -1;  // -1 before the first byte
};

std::string LzwCompress(const uint8_t* data, size_t size, int maxBits);

}  // namespace codecs
