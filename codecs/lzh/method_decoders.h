// The decoders behind DecodeLzhData (lzh_decoder.h), one per family of
// methods. Each reads `in` and fills `out` until it is full; false with *error
// set on a corrupt or truncated stream. windowBits: log2 of the method's window.
#pragma once
#include <string>

#include "codecs/bit_reader.h"
#include "codecs/lzh/decode_output.h"

namespace codecs {

// What the table-driven decoders (-lh3-, -lh4- to -lh7-) say of a damaged stream.
inline constexpr char kBadTable[] = "bad Huffman table in the packed data";
inline constexpr char kBadCode[] = "invalid Huffman code in the packed data";

// How every decoder ends: the output complete, with no bit taken from past the
// end of the packed data.
inline bool FinishDecoding(const MsbBitReader& in, const DecodeOutput& out, std::string* error) {
  if (in.Overrun() || !out.full()) {
    *error = kPackedDataEndsEarly;
    return false;
  }
  return true;
}

// -lh1-: adaptive Huffman codes, the upper six bits of a position from a fixed code.
bool DecodeLh1(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error);
// -lh2-: adaptive Huffman codes for both, the position code growing with the output.
bool DecodeLh2(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error);
// -lh3-: blocks of static Huffman codes, each code length sent in four bits.
bool DecodeLh3(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error);
// -lh4- to -lh7- (and zoo's method 2): blocks of static Huffman codes whose
// tables are themselves coded; see codecs/lzh/FORMAT.md.
bool DecodeLh5(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error);
// -lzs- and -lz5- (LArc): plain flagged literals and copies, no Huffman coding.
bool DecodeLzs(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error);
bool DecodeLz5(MsbBitReader& in, int windowBits, DecodeOutput& out, std::string* error);

}  // namespace codecs
