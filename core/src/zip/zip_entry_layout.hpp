// How the entries of an archive lie in the file. No two may share bytes:
// central records pointing into one stream would have it inflated once for
// each of them, and copied as often.
//
// Errors: Zip "entries overlap".
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "result.hpp"
#include "zip_reader.hpp"

namespace zandrel {

// For each entry, where its bytes (local header, data and any data
// descriptor) must end: the next local header in file order, or the end of
// the file. The central records alone show only part of each entry, so what
// they show must already fit: a local header of its fixed size followed by the
// compressed size. Whoever reads a local header checks the rest against the
// limit. Entries whose local header lies outside the file take no part: they
// cannot be opened at all. O(n log n) in the entries, and no reads.
Result<std::vector<std::uint64_t>> entry_end_limits(std::span<const ZipEntry> entries, std::uint64_t file_size);

}  // namespace zandrel
