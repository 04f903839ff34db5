// LArc's -lzs- and -lz5-: a flag per item, then a literal byte or a copy given
// as an absolute position in the ring buffer and a length; no Huffman coding.
#include <cstdint>
#include <vector>

#include "codecs/lzh/method_decoders.h"

namespace codecs {

namespace {

// Distance back from the byte about to be written at ring position
// (start + written), to ring position `pos`; a copy from the write position
// itself reads the byte a whole ring back.
size_t DistanceTo(uint32_t pos, uint64_t written, uint32_t start, uint32_t ring) {
  const uint32_t at = static_cast<uint32_t>((start + written) % ring);
  return static_cast<size_t>((at + ring - pos - 1) % ring) + 1;
}

// The ring as -lz5- starts it: runs of 13 of each byte value, the values up
// and down, 128 zeros, 110 spaces and 18 zeros; rearranged so that the window
// ends where the first byte will be written.
std::vector<uint8_t> Lz5Window(uint32_t start) {
  std::vector<uint8_t> ring;
  ring.reserve(4096);
  for (int v = 0; v < 256; ++v) ring.insert(ring.end(), 13, static_cast<uint8_t>(v));
  for (int v = 0; v < 256; ++v) ring.push_back(static_cast<uint8_t>(v));
  for (int v = 255; v >= 0; --v) ring.push_back(static_cast<uint8_t>(v));
  ring.insert(ring.end(), 128, 0);
  ring.insert(ring.end(), 110, ' ');
  ring.insert(ring.end(), 18, 0);
  std::vector<uint8_t> window(ring.size());
  for (size_t j = 0; j < ring.size(); ++j) window[j] = ring[(start + j) % ring.size()];
  return window;
}

}  // namespace

bool DecodeLzs(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error) {
  const uint32_t ring = 1u << windowBits;
  const uint32_t start = ring - 17;
  while (!out.full() && !in.Overrun()) {
    if (in.Get(1)) {
      const uint8_t byte = static_cast<uint8_t>(in.Get(8));
      if (in.Overrun()) break;
      out.Put(byte);
      continue;
    }
    const uint32_t pos = in.Get(11);
    const size_t length = in.Get(4) + 2;
    if (in.Overrun()) break;
    if (!out.Copy(DistanceTo(pos, out.size(), start, ring), length, error)) return false;
  }
  return FinishDecoding(in, out, error);
}

bool DecodeLz5(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error) {
  const uint32_t ring = 1u << windowBits;
  const uint32_t start = ring - 18;
  out.FillWindow(Lz5Window(start));
  while (!out.full() && !in.Overrun()) {
    const uint32_t flags = in.Get(8);
    for (int bit = 0; bit < 8 && !out.full() && !in.Overrun(); ++bit) {
      if (flags & (1u << bit)) {
        const uint8_t byte = static_cast<uint8_t>(in.Get(8));
        if (in.Overrun()) break;
        out.Put(byte);
        continue;
      }
      const uint32_t low = in.Get(8), high = in.Get(8);
      if (in.Overrun()) break;
      const uint32_t pos = ((high & 0xF0) << 4) | low;
      if (!out.Copy(DistanceTo(pos, out.size(), start, ring), (high & 0x0F) + 3, error)) return false;
    }
  }
  return FinishDecoding(in, out, error);
}

}  // namespace codecs
