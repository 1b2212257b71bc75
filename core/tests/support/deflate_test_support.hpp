// Helpers of the Deflate tests: streams compressed by libdeflate, streams
// written symbol by symbol (so blocks can be made wrong in one way, or inflate
// to gigabytes from a few megabytes), and libdeflate's verdict on a stream as
// the reference the streaming inflater must agree with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <libdeflate.h>

namespace zandrel::testing {

inline std::string libdeflate_compressed(std::string_view content, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    std::string compressed(libdeflate_deflate_compress_bound(compressor, content.size()), '\0');
    compressed.resize(
        libdeflate_deflate_compress(compressor, content.data(), content.size(), compressed.data(), compressed.size()));
    libdeflate_free_compressor(compressor);
    return compressed;
}

// libdeflate's output for a stream, none when it refuses it or when the output
// would pass `limit` bytes.
inline std::optional<std::string> libdeflate_inflated(std::string_view compressed, std::size_t limit) {
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::string output(limit, '\0');
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        decompressor, compressed.data(), compressed.size(), output.data(), output.size(), nullptr, &produced);
    libdeflate_free_decompressor(decompressor);
    if (result != LIBDEFLATE_SUCCESS) return std::nullopt;
    output.resize(produced);
    return output;
}

// Writes a Deflate stream bit by bit, least significant bit first.
class DeflateBits {
public:
    void bits(std::uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) bit((value >> i) & 1);
    }
    // A Huffman code, sent from its most significant bit on.
    void code(std::uint32_t value, unsigned length) {
        for (unsigned i = length; i-- > 0;) bit((value >> i) & 1);
    }
    void block_header(bool final_block, unsigned type) {
        bits(final_block ? 1 : 0, 1);
        bits(type, 2);
    }
    // A literal/length symbol in the fixed code of block type 1.
    void fixed_symbol(unsigned symbol) {
        if (symbol < 144) code(0x30 + symbol, 8);
        else if (symbol < 256) code(0x190 + symbol - 144, 9);
        else if (symbol < 280) code(symbol - 256, 7);
        else code(0xC0 + symbol - 280, 8);
    }
    // A distance symbol of block type 1, without its extra bits.
    void fixed_distance(unsigned symbol) { code(symbol, 5); }
    void align() {
        while (used_ != 0) bit(0);
    }
    std::string bytes() const {
        std::string out = bytes_;
        if (used_ != 0) out += static_cast<char>(pending_);
        return out;
    }

private:
    void bit(unsigned value) {
        pending_ |= value << used_;
        if (++used_ == 8) {
            bytes_ += static_cast<char>(pending_);
            pending_ = 0;
            used_ = 0;
        }
    }
    std::string bytes_;
    unsigned pending_ = 0;
    unsigned used_ = 0;
};

// One fixed block of `size` zero bytes (at least 1): a literal, then matches of
// 258 bytes at distance 1, 13 bits each, so 600 MiB take about 4 MB.
inline std::string zeros_stream(std::uint64_t size) {
    DeflateBits stream;
    stream.block_header(true, 1);
    stream.fixed_symbol(0);
    std::uint64_t left = size - 1;
    for (; left >= 258; left -= 258) {
        stream.fixed_symbol(285);
        stream.fixed_distance(0);
    }
    for (; left > 0; --left) stream.fixed_symbol(0);
    stream.fixed_symbol(256);
    return stream.bytes();
}

// The CRC-32 of `size` zero bytes.
inline std::uint32_t zeros_crc(std::uint64_t size) {
    static const std::string zeros(1 << 20, '\0');
    std::uint32_t crc = 0;
    for (; size > 0; size -= std::min<std::uint64_t>(size, zeros.size()))
        crc = libdeflate_crc32(crc, zeros.data(), static_cast<std::size_t>(std::min<std::uint64_t>(size, zeros.size())));
    return crc;
}

}  // namespace zandrel::testing
