// A driver for each archive kind, found by the kind's letter (ground/kinds.h): the unpack
// drivers and the pack drivers are each one array of these rows.
#pragma once

namespace morvel {

struct KindDriver {
  char kind;
  void (*run)();
};

// The row of `kind` among `rows`; nullptr when none is that kind's.
template <typename Rows>
const KindDriver* DriverOf(const Rows& rows, char kind) {
  for (const KindDriver& row : rows)
    if (row.kind == kind) return &row;
  return nullptr;
}

}  // namespace morvel
