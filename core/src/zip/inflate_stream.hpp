// Inflating raw Deflate data (RFC 1951) of any length in constant memory, for
// entries too large to inflate into one buffer: the compressed bytes are pulled
// from a source piece by piece, and the output goes to a sink in chunks of at
// most 1 MiB through a window that keeps the 32 KiB of history that matches may
// refer to. Memory is about 1.1 MiB per inflater, whatever the data holds.
//
// It accepts what libdeflate accepts, so an entry inflates alike whichever of
// the two reads it: incomplete Huffman codes only when empty or made of one
// 1-bit codeword; a distance before the start of the output, a length repeat
// with nothing before it to repeat, a stored block whose length check fails
// and block type 3 are invalid. Bytes after the final block are ignored.
//
// Not thread-safe: one inflater per thread, reused from stream to stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "result.hpp"

namespace zandrel {

enum class InflateOutcome {
    Complete,       // the final block ended; everything was handed to the sink
    InvalidData,    // the data is not Deflate, or ends before its final block
    OutputTooLong,  // the output would pass `max_output`; the sink got no more
};

// Gives the next compressed bytes (valid until the next call), an empty span
// when there are no more, or an error.
using DeflateSource = std::function<Result<std::span<const char>>()>;
using InflateSink = std::function<void(std::span<const char>)>;

class InflateStream {
public:
    InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    ~InflateStream();

    // Inflates one stream. The sink receives the output in order, never more
    // than `max_output` bytes in all. The source's error ends the inflate and
    // is returned as it is.
    Result<InflateOutcome> inflate(const DeflateSource& source, std::uint64_t max_output, const InflateSink& sink);

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
};

}  // namespace zandrel
