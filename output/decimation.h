#pragma once
// Reducing a long series to what a plot of a given width can show.

#include <cstddef>
#include <span>
#include <vector>

namespace orvasta {

// Min–max decimation over `columns` equal runs of the series (one run per pixel column): each
// run keeps its first, lowest, highest and last finite point, in time order, so every extreme
// and every step survives. Non-finite values are skipped. A series of at most 4 × `columns`
// points is kept whole (its finite points). Returns the indices kept, ascending.
std::vector<std::size_t> decimation_indices(std::span<const double> values, std::size_t columns);

}  // namespace orvasta
