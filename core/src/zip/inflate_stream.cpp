#include "inflate_stream.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace zandrel {
namespace {

constexpr std::size_t history_size = 32768;
constexpr std::size_t output_chunk = std::size_t{1} << 20;
constexpr std::size_t max_match_length = 258;
// match copies move 8 bytes at a time and may write up to 7 bytes past the match
constexpr std::size_t copy_slack = 8;
// Output is handed on once a chunk of it is waiting; it starts at the latest
// after the history, so a chunk and the longest match after it fit behind.
constexpr std::size_t window_size = history_size + output_chunk + max_match_length + copy_slack;

constexpr unsigned max_code_length = 15;
constexpr unsigned litlen_symbols = 288;
constexpr unsigned distance_symbols = 32;
constexpr unsigned precode_symbols = 19;
constexpr unsigned end_of_block = 256;

// symbols 286 and 287 decode as length 258, as in libdeflate
constexpr std::array<std::uint16_t, 31> length_base = {3,  4,  5,  6,  7,  8,  9,   10,  11,  13,  15,
                                                       17, 19, 23, 27, 31, 35, 43,  51,  59,  67,  83,
                                                       99, 115, 131, 163, 195, 227, 258, 258, 258};
constexpr std::array<std::uint8_t, 31> length_extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                                       3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0};
// and distance symbols 30 and 31 as symbol 29
constexpr std::array<std::uint32_t, 32> distance_base = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,    33,    49,    65,    97,    129,   193,
    257,  385,  513,  769,  1025, 1537,  2049,  3073,  4097,  6145,  8193,  12289, 16385, 24577, 24577, 24577};
constexpr std::array<std::uint8_t, 32> distance_extra = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                                         7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 13, 13};
constexpr std::array<std::uint8_t, precode_symbols> precode_order = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                     11, 4,  12, 3, 13, 2, 14, 1, 15};

unsigned reversed_bits(unsigned code, unsigned length) {
    unsigned reversed = 0;
    for (unsigned i = 0; i < length; ++i, code >>= 1) reversed = reversed << 1 | (code & 1);
    return reversed;
}

// A two-level decoding table of a canonical Huffman code. Deflate sends codes
// from their first bit on, least significant bit of the buffer first, so the
// tables are indexed by reversed codes. An entry holds symbol << 16 | bits the
// code takes; a link to a second-level table holds start << 16 | link | the
// bits that index it.
template <unsigned PrimaryBits, std::size_t Capacity>
class HuffmanTable {
public:
    // False when the lengths form no code that libdeflate accepts: too many
    // codes of some length, or too few unless there is no codeword at all or
    // just one of one bit (then both 1-bit codes decode to its symbol).
    bool build(const std::uint8_t* lengths, unsigned count) {
        std::array<unsigned, max_code_length + 1> counts{};
        for (unsigned symbol = 0; symbol < count; ++symbol) ++counts[lengths[symbol]];
        counts[0] = 0;
        int left = 1;
        unsigned codewords = 0;
        for (unsigned length = 1; length <= max_code_length; ++length) {
            left = left * 2 - static_cast<int>(counts[length]);
            if (left < 0) return false;
            codewords += counts[length];
        }
        if (left > 0) {
            if (codewords > 1 || (codewords == 1 && counts[1] != 1)) return false;
            const std::uint8_t* first = std::find_if(lengths, lengths + count, [](std::uint8_t l) { return l > 0; });
            const auto symbol = static_cast<std::uint32_t>(first == lengths + count ? 0 : first - lengths);
            std::fill_n(entries_.begin(), primary_size, symbol << 16 | 1);
            return true;
        }

        std::array<unsigned, max_code_length + 1> next_code{};
        for (unsigned length = 1, code = 0; length <= max_code_length; ++length) {
            code = (code + counts[length - 1]) << 1;
            next_code[length] = code;
        }
        std::array<std::uint16_t, litlen_symbols> reversed{};
        std::array<std::uint8_t, primary_size> longest{};
        for (unsigned symbol = 0; symbol < count; ++symbol) {
            const unsigned length = lengths[symbol];
            if (length == 0) continue;
            reversed[symbol] = static_cast<std::uint16_t>(reversed_bits(next_code[length]++, length));
            auto& prefix_longest = longest[reversed[symbol] & primary_mask];
            if (length > PrimaryBits) prefix_longest = std::max(prefix_longest, static_cast<std::uint8_t>(length));
        }
        std::size_t next_free = primary_size;
        for (std::size_t prefix = 0; prefix < primary_size; ++prefix) {
            if (longest[prefix] == 0) continue;
            const unsigned sub_bits = longest[prefix] - PrimaryBits;
            entries_[prefix] = static_cast<std::uint32_t>(next_free << 16) | link | sub_bits;
            next_free += std::size_t{1} << sub_bits;
        }
        for (unsigned symbol = 0; symbol < count; ++symbol) {
            const unsigned length = lengths[symbol];
            if (length == 0) continue;
            const std::uint32_t entry = symbol << 16 | length;
            if (length <= PrimaryBits) {
                for (std::size_t at = reversed[symbol]; at < primary_size; at += std::size_t{1} << length)
                    entries_[at] = entry;
                continue;
            }
            const std::uint32_t to = entries_[reversed[symbol] & primary_mask];
            const std::size_t start = to >> 16;
            const std::size_t sub_size = std::size_t{1} << (to & 0xF);
            for (std::size_t at = reversed[symbol] >> PrimaryBits; at < sub_size;
                 at += std::size_t{1} << (length - PrimaryBits))
                entries_[start + at] = entry;
        }
        return true;
    }

    // `bits` must hold the next 15 bits of the data at least.
    std::uint32_t lookup(std::uint64_t bits) const {
        std::uint32_t entry = entries_[bits & primary_mask];
        if (entry & link)
            entry = entries_[(entry >> 16) + ((bits >> PrimaryBits) & ((std::uint32_t{1} << (entry & 0xF)) - 1))];
        return entry;
    }

private:
    static constexpr std::size_t primary_size = std::size_t{1} << PrimaryBits;
    static constexpr std::uint64_t primary_mask = primary_size - 1;
    static constexpr std::uint32_t link = 0x100;
    std::array<std::uint32_t, Capacity> entries_{};
};

// Room for a second-level table of the longest code under every symbol.
using LitlenTable = HuffmanTable<10, 1024 + litlen_symbols * 32>;
using DistanceTable = HuffmanTable<8, 256 + distance_symbols * 128>;
using PrecodeTable = HuffmanTable<7, 128>;

std::uint64_t load_le64(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
    return word;
}

// Tops `bits` up to 56 bits or more from 8 readable bytes at `next`, taking
// whole bytes only; the bits loaded past `count` are those of the next byte,
// so loading them again later changes nothing.
void refill_from_word(std::uint64_t& bits, unsigned& count, const std::uint8_t*& next) {
    bits |= load_le64(next) << count;
    next += (63 - count) >> 3;
    count |= 56;
}

// Copies a match of `length` bytes from `back` bytes behind `to`; may write up
// to 7 bytes past it.
void copy_match(std::uint8_t* to, std::size_t back, std::size_t length) {
    const std::uint8_t* from = to - back;
    if (back >= 8) {
        // each 8-byte piece lies wholly behind the write position
        for (std::size_t done = 0; done < length; done += 8) std::memcpy(to + done, from + done, 8);
    } else if (back == 1) {
        std::memset(to, *from, length);
    } else {
        for (std::size_t done = 0; done < length; ++done) to[done] = from[done];
    }
}

}  // namespace

struct InflateStream::Decoder {
    std::unique_ptr<std::uint8_t[]> window{new std::uint8_t[window_size]};
    LitlenTable litlen;
    DistanceTable distance;
    PrecodeTable precode;

    const DeflateSource* source = nullptr;
    const InflateSink* sink = nullptr;
    std::uint64_t max_output = 0;
    const std::uint8_t* in_next = nullptr;
    const std::uint8_t* in_end = nullptr;
    bool source_ended = false;
    std::optional<ZandrelError> source_error;
    // Bits above `bitcount` may be set, always to the values of the input
    // bits they will stand for once loaded.
    std::uint64_t bitbuf = 0;
    unsigned bitcount = 0;
    // zero bytes shifted in past the end of the data
    unsigned overread = 0;
    // window[0, pos) is output, from `flushed` on not yet handed to the sink
    std::size_t pos = 0;
    std::size_t flushed = 0;
    std::uint64_t delivered = 0;
    InflateOutcome halted = InflateOutcome::InvalidData;

    void start(const DeflateSource& from, std::uint64_t limit, const InflateSink& to) {
        source = &from;
        sink = &to;
        max_output = limit;
        in_next = in_end = nullptr;
        source_ended = false;
        source_error.reset();
        bitbuf = 0;
        bitcount = overread = 0;
        pos = flushed = 0;
        delivered = 0;
    }

    bool halt(InflateOutcome outcome) {
        halted = outcome;
        return false;
    }

    bool pull() {
        if (source_ended) return false;
        auto next = (*source)();
        if (!next) source_error = next.error();
        if (!next || next->empty()) {
            source_ended = true;
            return false;
        }
        in_next = reinterpret_cast<const std::uint8_t*>(next->data());
        in_end = in_next + next->size();
        return true;
    }

    // Tops the bit buffer up to 56 bits at least. Past the end of the data it
    // shifts in zero bytes: more than 8 of them means some were consumed.
    bool refill() {
        if (in_end - in_next >= 8) {
            refill_from_word(bitbuf, bitcount, in_next);
            return true;
        }
        while (bitcount < 56) {
            if (in_next == in_end && !pull()) {
                if (source_error || ++overread > 8) return halt(InflateOutcome::InvalidData);
                bitcount += 8;
                continue;
            }
            bitbuf |= std::uint64_t{*in_next++} << bitcount;
            bitcount += 8;
        }
        return true;
    }

    void drop(unsigned bits) {
        bitbuf >>= bits;
        bitcount -= bits;
    }

    unsigned take(unsigned bits) {
        const auto value = static_cast<unsigned>(bitbuf & ((std::uint64_t{1} << bits) - 1));
        drop(bits);
        return value;
    }

    // Hands the output not yet handed on to the sink, a chunk at a time.
    bool deliver() {
        if (pos - flushed > max_output - delivered) return halt(InflateOutcome::OutputTooLong);
        delivered += pos - flushed;
        for (; flushed < pos; flushed += std::min(output_chunk, pos - flushed))
            (*sink)(std::span<const char>(reinterpret_cast<const char*>(window.get() + flushed),
                                          std::min(output_chunk, pos - flushed)));
        return true;
    }

    // Delivers a full chunk and keeps the end of the output as the history of
    // what follows.
    bool make_room() {
        if (pos - flushed < output_chunk) return true;
        if (!deliver()) return false;
        std::memmove(window.get(), window.get() + pos - history_size, history_size);
        pos = flushed = history_size;
        return true;
    }

    bool run() {
        for (bool final_block = false; !final_block;) {
            if (!refill()) return false;
            final_block = take(1) == 1;
            const unsigned type = take(2);
            if (type == 1) fixed_tables();
            const bool decoded = type == 0   ? stored_block()
                                 : type == 1 ? huffman_block()
                                 : type == 2 ? dynamic_tables() && huffman_block()
                                             : halt(InflateOutcome::InvalidData);
            if (!decoded) return false;
        }
        // the zero bytes shifted in must all still be in the buffer
        if (bitcount < 8 * overread) return halt(InflateOutcome::InvalidData);
        return deliver();
    }

    bool stored_block() {
        drop(bitcount % 8);
        if (!refill()) return false;
        unsigned length = take(16);
        if (length != (~take(16) & 0xFFFF)) return halt(InflateOutcome::InvalidData);
        // the whole bytes left in the bit buffer come first, none of them shifted in
        for (; length > 0 && bitcount >= 8; --length) {
            if (bitcount / 8 <= overread) return halt(InflateOutcome::InvalidData);
            window[pos++] = static_cast<std::uint8_t>(take(8));
            if (!make_room()) return false;
        }
        if (length == 0) return true;
        bitbuf = 0;  // its bits above `bitcount` stand for bytes copied directly now
        while (length > 0) {
            if (in_next == in_end && !pull())
                return halt(InflateOutcome::InvalidData);
            const auto part = std::min<std::size_t>({length, static_cast<std::size_t>(in_end - in_next),
                                                     flushed + output_chunk - pos});
            std::memcpy(window.get() + pos, in_next, part);
            in_next += part;
            pos += part;
            length -= static_cast<unsigned>(part);
            if (!make_room()) return false;
        }
        return true;
    }

    void fixed_tables() {
        std::array<std::uint8_t, litlen_symbols + distance_symbols> lengths{};
        std::fill(lengths.begin(), lengths.begin() + 144, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        std::fill(lengths.begin() + 280, lengths.begin() + litlen_symbols, 8);
        std::fill(lengths.begin() + litlen_symbols, lengths.end(), 5);
        // complete codes, which always build
        litlen.build(lengths.data(), litlen_symbols);
        distance.build(lengths.data() + litlen_symbols, distance_symbols);
    }

    bool dynamic_tables() {
        if (!refill()) return false;
        const unsigned litlen_count = 257 + take(5);
        const unsigned distance_count = 1 + take(5);
        const unsigned precode_count = 4 + take(4);
        std::array<std::uint8_t, precode_symbols> precode_lengths{};
        for (unsigned i = 0; i < precode_count; ++i) {
            if (!refill()) return false;
            precode_lengths[precode_order[i]] = static_cast<std::uint8_t>(take(3));
        }
        if (!precode.build(precode_lengths.data(), precode_symbols)) return halt(InflateOutcome::InvalidData);

        std::array<std::uint8_t, litlen_symbols + distance_symbols> lengths{};
        const unsigned total = litlen_count + distance_count;
        for (unsigned i = 0; i < total;) {
            if (!refill()) return false;
            const std::uint32_t entry = precode.lookup(bitbuf);
            drop(entry & 0xFF);
            const unsigned symbol = entry >> 16;
            if (symbol < 16) {
                lengths[i++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t value = 0;
            unsigned repeat = 0;
            if (symbol == 16) {
                if (i == 0) return halt(InflateOutcome::InvalidData);
                value = lengths[i - 1];
                repeat = 3 + take(2);
            } else if (symbol == 17) {
                repeat = 3 + take(3);
            } else {
                repeat = 11 + take(7);
            }
            // a repeat past the last length ends there, as in libdeflate
            repeat = std::min(repeat, total - i);
            std::fill_n(lengths.begin() + i, repeat, value);
            i += repeat;
        }
        if (!litlen.build(lengths.data(), litlen_count) ||
            !distance.build(lengths.data() + litlen_count, distance_count))
            return halt(InflateOutcome::InvalidData);
        return true;
    }

    bool huffman_block() {
        std::uint8_t* const out = window.get();
        // Copies of the bit reader and the position, which stay in registers:
        // the byte stores to the window may alias any member.
        std::uint64_t bits = bitbuf;
        unsigned count = bitcount;
        const std::uint8_t* next = in_next;
        const std::uint8_t* end = in_end;
        std::size_t at = pos;
        const auto save = [&] {
            bitbuf = bits;
            bitcount = count;
            in_next = next;
            pos = at;
        };
        const auto restore = [&] {
            bits = bitbuf;
            count = bitcount;
            next = in_next;
            end = in_end;
            at = pos;
        };
        const auto take_bits = [&](unsigned n) {
            const auto value = static_cast<unsigned>(bits & ((std::uint64_t{1} << n) - 1));
            bits >>= n;
            count -= n;
            return value;
        };
        for (;;) {
            // one refill covers a whole match: 15 + 5 + 15 + 13 bits
            if (end - next >= 8) {
                refill_from_word(bits, count, next);
            } else {
                save();
                if (!refill()) return false;
                restore();
            }
            std::uint32_t entry = litlen.lookup(bits);
            take_bits(entry & 0xFF);
            const unsigned symbol = entry >> 16;
            if (symbol < end_of_block) {
                out[at++] = static_cast<std::uint8_t>(symbol);
            } else if (symbol == end_of_block) {
                save();
                return true;
            } else {
                const unsigned length_code = symbol - 257;
                const std::size_t length = length_base[length_code] + take_bits(length_extra[length_code]);
                entry = distance.lookup(bits);
                take_bits(entry & 0xFF);
                const unsigned distance_code = entry >> 16;
                const std::size_t back = distance_base[distance_code] + take_bits(distance_extra[distance_code]);
                if (back > at) {
                    save();
                    return halt(InflateOutcome::InvalidData);
                }
                copy_match(out + at, back, length);
                at += length;
            }
            if (at - flushed >= output_chunk) {
                save();
                if (!make_room()) return false;
                restore();
            }
        }
    }
};

InflateStream::InflateStream() : decoder_(std::make_unique<Decoder>()) {}
InflateStream::~InflateStream() = default;

Result<InflateOutcome> InflateStream::inflate(const DeflateSource& source, std::uint64_t max_output,
                                              const InflateSink& sink) {
    Decoder& decoder = *decoder_;
    decoder.start(source, max_output, sink);
    const bool complete = decoder.run();
    if (decoder.source_error) return *decoder.source_error;
    if (!complete) return decoder.halted;
    return InflateOutcome::Complete;
}

}  // namespace zandrel
