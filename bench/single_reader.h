#pragma once
// The batch as it was first written, kept to measure the batch against: the reading thread
// splits every record into its fields and the rows run one by one (no lanes), a chunk at a
// time across the threads.

#include <istream>
#include <ostream>

#include "cli/batch.h"

namespace orvasta::bench {

// run_batch's outcome and bytes, the rows run that way; chunks of 4096 rows or 16 MiB unless
// the options size them.
cli::BatchOutcome run_single_reader(std::istream& in, std::ostream& out,
                                    const cli::BatchOptions& options);

}  // namespace orvasta::bench
