// The adaptive Huffman tree of -lh1- and -lh2- (after Yoshizaki's LHarc, as
// LHa for UNIX's dhuf.c has it): nodes kept in order of falling weight, root
// first, nodes of equal weight forming a block; a symbol's use raises the
// weights from its leaf up, each node first trading places with the leader of
// its block, and the tree is rebuilt with halved weights when the total
// reaches 0x8000. The decoder must mirror the encoder exactly, so every step
// follows that order.
#pragma once
#include <cstdint>
#include <vector>

#include "codecs/bit_reader.h"

namespace codecs {

class AdaptiveTree {
 public:
  // All `symbols` leaves present with weight 1 (the literal/length codes).
  void StartFull(int symbols);
  // One leaf (symbol 0) at the root; AddLeaf adds up to maxSymbols - 1 more
  // (the -lh2- position codes).
  void StartGrowing(int maxSymbols);

  // Reads one bit per level from the root down to a leaf.
  int Decode(MsbBitReader& in) const;
  // Counts one use of symbol.
  void Update(int symbol);
  // Splits the last leaf into itself and a new leaf of weight 0 for symbol,
  // then counts one use of it.
  void AddLeaf(int symbol);

 private:
  void Allocate(int nodes);
  int NewBlock();
  int RaiseNode(int p);
  void Rebuild(int end);

  bool growing_ = false;
  int last_ = 0;       // highest node in use (growing tree)
  uint32_t total_ = 0; // uses counted since the last rebuild (growing tree)
  // Per node: weight, child (the node for bit 0; bit 1 is the node below it)
  // or ~symbol for a leaf, parent, block. One node more than the tree holds,
  // whose block 0 belongs to no node.
  std::vector<uint32_t> freq_;
  std::vector<int> child_, parent_, block_;
  std::vector<int> leaf_;   // node of each symbol
  std::vector<int> edge_;   // per block: its leader, the node nearest the root
  std::vector<int> stock_;  // free block numbers from avail_ on
  int avail_ = 0;
};

}  // namespace codecs
