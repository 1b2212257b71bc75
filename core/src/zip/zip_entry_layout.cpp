/*
 * Finds where each entry must end by walking the entries in the order of their local headers: each
 * header that fits in the file bounds the entry before it. On the way it rejects any pair whose
 * earlier entry's fixed header and compressed size reach past the next header.
 */
#include "zip_entry_layout.hpp"

#include <algorithm>
#include <numeric>
#include <optional>

#include "zip_format.hpp"

namespace zandrel {

Result<std::vector<std::uint64_t>> entry_end_limits(std::span<const ZipEntry> entries, std::uint64_t file_size) {
    std::vector<std::size_t> in_file_order(entries.size());
    std::iota(in_file_order.begin(), in_file_order.end(), std::size_t{0});
    auto by_offset = [entries](std::size_t a, std::size_t b) {
        return entries[a].local_header_offset < entries[b].local_header_offset;
    };
    // writers list entries in file order, so the sort is rarely needed
    if (!std::is_sorted(in_file_order.begin(), in_file_order.end(), by_offset))
        std::sort(in_file_order.begin(), in_file_order.end(), by_offset);
    // Entries never reached, and the last one in file order, keep the file size as their limit.
    std::vector<std::uint64_t> limits(entries.size(), file_size);
    std::optional<std::size_t> previous;
    for (const std::size_t index : in_file_order) {
        const std::uint64_t start = entries[index].local_header_offset;
        // sorted, so every later header lies outside too
        if (start > file_size || file_size - start < zip_format::local_header_size) break;
        if (previous) {
            const ZipEntry& before = entries[*previous];
            const std::uint64_t room = start - before.local_header_offset;
            // For example, headers at 100 and 150 leave room 50; after the 30-byte header, a
            // compressed size above 20 overlaps. Two records with one header offset give room 0
            // and fail too.
            if (room < zip_format::local_header_size || before.compressed_size > room - zip_format::local_header_size)
                return ZandrelError::zip("entries overlap");
            limits[*previous] = start;
        }
        previous = index;
    }
    return limits;
}

}  // namespace zandrel
