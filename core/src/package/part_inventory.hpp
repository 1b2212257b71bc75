// The size and SHA-256 digest of every entry of an archive, read on several
// threads when there are enough bytes to pay for them.
//
// Each entry is taken by whichever thread is free, the calling thread
// included, and streamed through the digest by a reader of that thread's own
// (`ZipReader::share`), so memory grows by one reader's buffers per worker and
// never by a whole streamed entry. Worker threads are started only for
// archives whose declared content is large enough, and joined before the call
// returns.
//
// Errors: that of the first entry, in directory order, that cannot be opened
// (Zip) or read (Io), as a reading in that order reports it, whatever the
// threads' timing; entries after a known failure are not read. An exception
// (out of memory) is rethrown on the calling thread, in the same order.
#pragma once

#include <vector>

#include "package_records.hpp"
#include "result.hpp"
#include "zip_reader.hpp"

namespace zandrel {

// One record per entry, in directory order; `kind` is `part_kind` of the name.
Result<std::vector<PartRecord>> inventory_entries(const ZipReader& archive);

}  // namespace zandrel
