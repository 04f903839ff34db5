#include "codecs/lzh/adaptive_tree.h"

namespace codecs {

namespace {
constexpr uint32_t kRebuildAt = 0x8000;
constexpr uint32_t kRootWeight = 0xFFFF;  // the growing tree's root, above every other weight
}  // namespace

void AdaptiveTree::Allocate(int nodes) {
  freq_.assign(nodes + 1, 0);
  child_.assign(nodes + 1, 0);
  parent_.assign(nodes + 1, 0);
  block_.assign(nodes + 1, 0);
  edge_.assign(nodes + 2, 0);
  stock_.resize(nodes + 2);
  for (int i = 0; i < nodes + 2; ++i) stock_[i] = i;
  avail_ = 1;  // block 0 is nobody's
}

int AdaptiveTree::NewBlock() { return stock_[avail_++]; }

void AdaptiveTree::StartFull(int symbols) {
  growing_ = false;
  const int nodes = 2 * symbols - 1;
  Allocate(nodes);
  leaf_.assign(symbols, 0);
  // Leaves at the end, symbol 0 last, all of weight 1 in one block.
  const int leaves = NewBlock();
  for (int s = 0; s < symbols; ++s) {
    const int node = nodes - 1 - s;
    freq_[node] = 1;
    child_[node] = ~s;
    leaf_[s] = node;
    block_[node] = leaves;
  }
  edge_[leaves] = symbols - 1;
  // Inner nodes from the back, each over the next two nodes below.
  int below = nodes - 1;
  for (int j = symbols - 2; j >= 0; --j, below -= 2) {
    freq_[j] = freq_[below] + freq_[below - 1];
    child_[j] = below;
    parent_[below] = parent_[below - 1] = j;
    if (freq_[j] == freq_[j + 1]) {
      block_[j] = block_[j + 1];
    } else {
      block_[j] = NewBlock();
    }
    edge_[block_[j]] = j;
  }
  last_ = nodes - 1;
}

void AdaptiveTree::StartGrowing(int maxSymbols) {
  growing_ = true;
  Allocate(2 * maxSymbols - 1);
  leaf_.assign(maxSymbols, 0);
  freq_[0] = 1;
  child_[0] = ~0;
  leaf_[0] = 0;
  block_[0] = NewBlock();
  edge_[block_[0]] = 0;
  last_ = 0;
  total_ = 0;
}

int AdaptiveTree::Decode(MsbBitReader& in) const {
  int c = child_[0];
  while (c > 0) c = child_[c - static_cast<int>(in.Get(1))];
  return ~c;
}

// Adds one to node p's weight, keeping the order: p first trades places with
// its block's leader. Returns the parent of where the raised node now is.
int AdaptiveTree::RaiseNode(int p) {
  const int b = block_[p];
  const int q = edge_[b];
  const bool alone = q == p && block_[p + 1] != b;
  if (q != p) {
    // Swap the subtrees of p and the leader q; their weights are equal.
    const int r = child_[p], s = child_[q];
    child_[p] = s;
    child_[q] = r;
    if (r >= 0) {
      parent_[r] = parent_[r - 1] = q;
    } else {
      leaf_[~r] = q;
    }
    if (s >= 0) {
      parent_[s] = parent_[s - 1] = p;
    } else {
      leaf_[~s] = p;
    }
    p = q;
  }
  if (!alone) {
    // p leaves the front of its block for the block before it or a new one.
    ++edge_[b];
    if (++freq_[p] == freq_[p - 1]) {
      block_[p] = block_[p - 1];
    } else {
      block_[p] = NewBlock();
      edge_[block_[p]] = p;
    }
  } else if (++freq_[p] == freq_[p - 1]) {
    stock_[--avail_] = b;  // its block empties
    block_[p] = block_[p - 1];
  }
  return parent_[p];
}

void AdaptiveTree::Update(int symbol) {
  if (!growing_) {
    if (freq_[0] == kRebuildAt) Rebuild(last_ + 1);
    ++freq_[0];
    int q = leaf_[symbol];
    do {
      q = RaiseNode(q);
    } while (q != 0);
    return;
  }
  if (total_ == kRebuildAt && last_ > 0) {
    Rebuild(last_ + 1);
    total_ = freq_[0];
    freq_[0] = kRootWeight;
  }
  for (int q = leaf_[symbol]; q != 0;) q = RaiseNode(q);
  ++total_;
}

void AdaptiveTree::AddLeaf(int symbol) {
  const int r = last_ + 1, q = last_ + 2;
  child_[r] = child_[last_];
  leaf_[~child_[r]] = r;
  child_[q] = ~symbol;
  child_[last_] = q;
  freq_[r] = freq_[last_];
  freq_[q] = 0;
  block_[r] = block_[last_];
  if (last_ == 0) {
    freq_[0] = kRootWeight;
    ++edge_[block_[0]];
  }
  parent_[r] = parent_[q] = last_;
  block_[q] = NewBlock();
  edge_[block_[q]] = q;
  leaf_[symbol] = q;
  last_ = q;
  Update(symbol);
}

// Rebuilds nodes [0, end) from their leaves with halved weights: the leaves
// are gathered in order, then from the back each pair of nodes gets its
// parent, placed before the leaves that outweigh it.
void AdaptiveTree::Rebuild(int end) {
  int j = 0;
  for (int i = 0; i < end; ++i) {
    if (child_[i] < 0) {
      freq_[j] = (freq_[i] + 1) / 2;
      child_[j] = child_[i];
      ++j;
    }
    if (edge_[block_[i]] == i) stock_[--avail_] = block_[i];
  }
  --j;
  int i = end - 1, l = end - 2;
  while (i >= 0) {
    while (i >= l) {
      freq_[i] = freq_[j];
      child_[i] = child_[j];
      --i;
      --j;
    }
    const uint32_t f = freq_[l] + freq_[l + 1];
    int k = 0;
    while (k <= j && f < freq_[k]) ++k;
    while (j >= k) {
      freq_[i] = freq_[j];
      child_[i] = child_[j];
      --i;
      --j;
    }
    freq_[i] = f;
    child_[i] = l + 1;
    --i;
    l -= 2;
  }
  // Parents and blocks anew; the root keeps a block of its own.
  int b = 0;
  uint32_t f = 0;
  for (int n = 0; n < end; ++n) {
    if (child_[n] < 0) {
      leaf_[~child_[n]] = n;
    } else {
      parent_[child_[n]] = parent_[child_[n] - 1] = n;
    }
    if (n > 1 && freq_[n] == f) {
      block_[n] = b;
    } else {
      b = block_[n] = NewBlock();
      edge_[b] = n;
      f = freq_[n];
    }
  }
}

}  // namespace codecs
