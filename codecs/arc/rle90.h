// ARC's run-length packing ("packed", and the first stage of "crunched" and "crushed"): a
// run of three or more equal bytes becomes the byte, 0x90 and the run length; a literal
// 0x90 becomes 0x90 0x00.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace codecs {

std::string Rle90Pack(const uint8_t* data, size_t size);

// The same packing a piece at a time: a run that reaches the end of a piece is held until
// the next piece or Finish.
class Rle90Packer {
 public:
  void Put(const uint8_t* data, size_t size, std::string* out);
  void Finish(std::string* out);
  // The same runs only counted: what Put and Finish would have appended, in all.
  void Count(const uint8_t* data, size_t size);
  uint64_t FinishCount();

 private:
  // Hands every run that ends inside the piece to run(byte, length); the piece's last run
  // is held, and the one held from the last piece goes on into this one.
  template <typename Run>
  void ForEachRun(const uint8_t* data, size_t size, Run run);

  int byte_ = -1;  // the byte of the run held; -1 for none
  size_t run_ = 0;
  uint64_t counted_ = 0;
};

// Undoes the packing a byte at a time, as a later stage hands the bytes over, writing at
// most `limit` bytes to *out. As in ARC, 90 00 writes 0x90 but leaves the byte to repeat as
// it was, and 90 n writes that byte n - 1 more times.
class Rle90Unpacker {
 public:
  // False when a run comes before any byte to repeat.
  bool Put(uint8_t byte, size_t limit, std::string* out);

 private:
  int last_ = -1;  // the byte a run repeats; -1 before the first
  bool escaped_ = false;
};

}  // namespace codecs
