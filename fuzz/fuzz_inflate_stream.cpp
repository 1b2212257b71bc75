// Feeds arbitrary bytes to the streaming inflater, in pieces whose size the
// first byte picks, and to libdeflate: both must accept or refuse the data
// alike and agree on the output (aborts otherwise). Outputs are capped at
// 4 MiB, where neither gives a verdict.
#include <libdeflate.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "inflate_stream.hpp"

namespace {

constexpr std::size_t output_limit = 4 << 20;

std::optional<std::string> reference(const std::uint8_t* data, std::size_t size) {
    static libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    static std::string output(output_limit, '\0');
    std::size_t produced = 0;
    if (libdeflate_deflate_decompress_ex(decompressor, data, size, output.data(), output.size(), nullptr,
                                         &produced) != LIBDEFLATE_SUCCESS)
        return std::nullopt;
    return output.substr(0, produced);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 32 * 37;
    ++data;
    --size;
    static zandrel::InflateStream stream;
    std::size_t at = 0;
    const zandrel::DeflateSource source = [&]() -> zandrel::Result<std::span<const char>> {
        const std::size_t part = std::min(piece, size - at);
        const std::span<const char> next(reinterpret_cast<const char*>(data) + at, part);
        at += part;
        return next;
    };
    std::string output;
    const auto outcome = stream.inflate(source, output_limit, [&output](std::span<const char> chunk) {
        output.append(chunk.data(), chunk.size());
    });
    if (!outcome || output.size() > output_limit) std::abort();
    const std::optional<std::string> expected = reference(data, size);
    const bool complete = *outcome == zandrel::InflateOutcome::Complete;
    if (complete != expected.has_value() || (complete && output != *expected)) std::abort();
    return 0;
}
