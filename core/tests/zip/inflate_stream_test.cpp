#include <gtest/gtest.h>

#include <random>

#include "deflate_test_support.hpp"
#include "inflate_stream.hpp"

namespace zandrel {
namespace {

using namespace testing;

struct Inflated {
    InflateOutcome outcome = InflateOutcome::InvalidData;
    std::string output;
    std::size_t largest_chunk = 0;
};

// Inflates `compressed` handed over in pieces of `piece` bytes.
Inflated inflate_in_pieces(InflateStream& stream, std::string_view compressed, std::size_t piece,
                           std::uint64_t max_output = UINT64_MAX) {
    Inflated result;
    std::size_t at = 0;
    const DeflateSource source = [&]() -> Result<std::span<const char>> {
        const std::size_t size = std::min(piece, compressed.size() - at);
        const std::span<const char> next(compressed.data() + at, size);
        at += size;
        return next;
    };
    auto outcome = stream.inflate(source, max_output, [&](std::span<const char> chunk) {
        result.output.append(chunk.data(), chunk.size());
        result.largest_chunk = std::max(result.largest_chunk, chunk.size());
    });
    EXPECT_TRUE(outcome.ok());
    if (outcome) result.outcome = *outcome;
    return result;
}

// Output larger than this is no verdict on the data, for either inflater.
constexpr std::size_t reference_limit = 1 << 20;

// What the streaming inflater makes of a stream, in libdeflate's terms: the
// output, or none when it refuses it or the output passes `reference_limit`.
std::optional<std::string> streamed(InflateStream& stream, std::string_view compressed, std::size_t piece) {
    Inflated result = inflate_in_pieces(stream, compressed, piece, reference_limit);
    if (result.outcome != InflateOutcome::Complete) return std::nullopt;
    return std::move(result.output);
}

std::string random_bytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Words from a small vocabulary with repeats near and far (beyond 32 KiB).
std::string text_like(std::size_t size, std::uint32_t seed) {
    static const char* words[] = {"slide ", "shape ", "<a:t>", "</a:t>", "deck ", "x=\"914400\" ", "\n", "lorem "};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size) {
        if (text.size() > 40000 && random() % 16 == 0) {
            const std::size_t from = random() % (text.size() - 1000);
            text += text.substr(from, 200 + random() % 300);
        } else {
            text += words[random() % 8];
        }
    }
    text.resize(size);
    return text;
}

int first_block_type(std::string_view compressed) { return (static_cast<unsigned char>(compressed[0]) >> 1) & 3; }

struct RoundTripCase {
    std::string label;
    std::string content;
    int level;
    int block_type;  // of the first block, to show each type is covered
};

TEST(InflateStream, InflatesWhatLibdeflateCompressesWhateverThePieces) {
    const std::vector<RoundTripCase> cases = {
        {"empty, stored", "", 6, 0},
        {"one byte, stored", "a", 1, 0},
        {"short text, dynamic", "the quick brown fox jumps over the lazy dog", 6, 2},
        {"text, stored", text_like(200000, 1), 0, 0},
        {"random, stored", random_bytes(150000, 2), 0, 0},
        {"text, dynamic fast", text_like(300000, 3), 1, 2},
        {"text, dynamic best", text_like(2500000, 4), 12, 2},
        {"random, incompressible", random_bytes(300000, 5), 6, 0},
        {"zeros past one window", std::string(3 << 20, '\0'), 6, 2},
        {"short period past one window", text_like(64, 6) + std::string(3000000, 'x') + text_like(70000, 7), 9, 2},
    };
    InflateStream stream;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        const std::string compressed = libdeflate_compressed(item.content, item.level);
        EXPECT_EQ(first_block_type(compressed), item.block_type);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, compressed.size() + 1}) {
            if (piece == 1 && compressed.size() > 100000) continue;
            SCOPED_TRACE("pieces of " + std::to_string(piece));
            const Inflated result = inflate_in_pieces(stream, compressed, piece);
            EXPECT_EQ(result.outcome, InflateOutcome::Complete);
            EXPECT_TRUE(result.output == item.content);
            EXPECT_LE(result.largest_chunk, std::size_t{1} << 20);
        }
    }
}

// Every truncation and thousands of damaged copies of real streams get the
// same verdict as from libdeflate, and the same output when both accept them.
TEST(InflateStream, AgreesWithLibdeflateOnDamagedStreams) {
    const std::vector<std::string> streams = {
        libdeflate_compressed("the quick brown fox jumps over the lazy dog, again and again", 6),
        libdeflate_compressed(text_like(3000, 8), 0),
        libdeflate_compressed(text_like(6000, 9), 6),
        libdeflate_compressed(text_like(90000, 10), 12),
    };
    InflateStream stream;
    std::mt19937 random(11);
    int accepted = 0;
    int refused = 0;
    for (const std::string& original : streams) {
        for (std::size_t length = 0; length < std::min<std::size_t>(original.size(), 3000); ++length) {
            const std::string cut = original.substr(0, length);
            ASSERT_EQ(streamed(stream, cut, 5), libdeflate_inflated(cut, reference_limit)) << "cut at " << length;
        }
        for (int round = 0; round < 1500; ++round) {
            std::string damaged = original;
            for (int flips = 1 + random() % 3; flips > 0; --flips)
                damaged[random() % damaged.size()] ^= static_cast<char>(1 << (random() % 8));
            const auto expected = libdeflate_inflated(damaged, reference_limit);
            ASSERT_EQ(streamed(stream, damaged, 1 + random() % 64), expected) << "round " << round;
            ++(expected ? accepted : refused);
        }
    }
    // both verdicts were exercised, not just one
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 1000);
}

struct HandMadeCase {
    std::string label;
    std::function<void(DeflateBits&)> write;
    std::optional<std::string> expected;  // none: refused
};

// Streams that use what the format allows rarely, or break it in one way; the
// verdict and output are libdeflate's too. It reads the unused length symbol
// 286 as 258 and the unused distance symbols 30 and 31 as 29, which the
// streaming inflater follows so that an entry inflates alike whatever its size.
TEST(InflateStream, HandMadeStreamsMatchLibdeflate) {
    std::string stored_bytes;  // no period that divides the distances below
    for (int i = 0; i < 65535; ++i) stored_bytes += static_cast<char>(i * 7 % 251);
    const std::vector<HandMadeCase> cases = {
        {"block type 3", [](DeflateBits& s) { s.block_header(true, 3); }, std::nullopt},
        {"stored length check fails",
         [](DeflateBits& s) {
             s.block_header(true, 0);
             s.align();
             s.bits(5, 16);
             s.bits(0xFFFF ^ 4, 16);
             s.bits(0x6F6C6C65, 32);
             s.bits(0x21, 8);
         },
         std::nullopt},
        {"stored then fixed",
         [](DeflateBits& s) {
             s.block_header(false, 0);
             s.align();
             s.bits(3, 16);
             s.bits(0xFFFF ^ 3, 16);
             s.bits(0x636261, 24);
             s.block_header(true, 1);
             s.fixed_symbol(257);  // length 3 at distance 3: "abc" again
             s.fixed_distance(2);
             s.fixed_symbol(256);
         },
         "abcabc"},
        {"match before the start",
         [](DeflateBits& s) {
             s.block_header(true, 1);
             s.fixed_symbol('a');
             s.fixed_symbol(257);
             s.fixed_distance(1);  // distance 2, one byte written
             s.fixed_symbol(256);
         },
         std::nullopt},
        {"length symbol 286",
         [](DeflateBits& s) {
             s.block_header(true, 1);
             s.fixed_symbol('a');
             s.fixed_symbol(286);
             s.fixed_distance(0);
             s.fixed_symbol(256);
         },
         std::string(259, 'a')},
        {"distance symbols 30 and 31",
         [&stored_bytes](DeflateBits& s) {
             s.block_header(false, 0);
             s.align();
             s.bits(65535, 16);
             s.bits(0, 16);
             for (const char c : stored_bytes) s.bits(static_cast<unsigned char>(c), 8);
             s.block_header(true, 1);
             s.fixed_symbol(260);  // 6 bytes from 24582 back
             s.fixed_distance(30);
             s.bits(5, 13);
             s.fixed_symbol(257);  // 3 bytes from 32768 back
             s.fixed_distance(31);
             s.bits(8191, 13);
             s.fixed_symbol(256);
         },
         stored_bytes + stored_bytes.substr(65535 - 24582, 6) + stored_bytes.substr(65541 - 32768, 3)},
        {"no end of block before the data ends",
         [](DeflateBits& s) {
             s.block_header(true, 1);
             s.fixed_symbol('a');
         },
         std::nullopt},
        {"dynamic block, over-subscribed code length code",
         [](DeflateBits& s) {
             s.block_header(true, 2);
             s.bits(0, 5);
             s.bits(0, 5);
             s.bits(15, 4);  // all 19 code length codes, each 5 bits long
             for (int i = 0; i < 19; ++i) s.bits(5, 3);
         },
         std::nullopt},
        {"dynamic block, one distance codeword of one bit",
         [](DeflateBits& s) {
             s.block_header(true, 2);
             s.bits(0, 5);   // 257 literal/length codes
             s.bits(0, 5);   // 1 distance code
             s.bits(14, 4);  // 18 code length code lengths, in the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1
             const unsigned lengths[18] = {0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2};
             for (const unsigned length : lengths) s.bits(length, 3);
             // code length codes: 0 -> 00, 1 -> 01, 2 -> 10, 18 -> 11
             s.code(3, 2);  // 97 zeros
             s.bits(86, 7);
             s.code(2, 2);  // 'a': 2 bits
             s.code(1, 2);  // 'b': 1 bit
             s.code(3, 2);  // 138 zeros
             s.bits(127, 7);
             s.code(3, 2);  // 19 zeros, up to symbol 255
             s.bits(8, 7);
             s.code(2, 2);  // end of block: 2 bits
             s.code(1, 2);  // the only distance code: 1 bit
             // literal/length codes: 'b' -> 0, 'a' -> 10, end of block -> 11
             s.code(2, 2);
             s.code(0, 1);
             s.code(3, 2);
         },
         "ab"},
    };
    InflateStream stream;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        DeflateBits bits;
        item.write(bits);
        const std::string compressed = bits.bytes();
        EXPECT_TRUE(libdeflate_inflated(compressed, reference_limit) == item.expected);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, compressed.size() + 1})
            EXPECT_TRUE(streamed(stream, compressed, piece) == item.expected);
    }
}

TEST(InflateStream, StopsAtTheOutputLimit) {
    InflateStream stream;
    const std::string compressed = zeros_stream(10 << 20);
    const Inflated stopped = inflate_in_pieces(stream, compressed, 4096, 3 << 20);
    EXPECT_EQ(stopped.outcome, InflateOutcome::OutputTooLong);
    EXPECT_LE(stopped.output.size(), std::size_t{3} << 20);
    const Inflated exact = inflate_in_pieces(stream, compressed, 4096, 10 << 20);
    EXPECT_EQ(exact.outcome, InflateOutcome::Complete);
    EXPECT_EQ(exact.output.size(), std::size_t{10} << 20);
    EXPECT_EQ(exact.output.find_first_not_of('\0'), std::string::npos);
    EXPECT_EQ(inflate_in_pieces(stream, compressed, 4096, (10 << 20) - 1).outcome, InflateOutcome::OutputTooLong);
}

TEST(InflateStream, PassesTheSourceErrorOn) {
    InflateStream stream;
    const std::string compressed = zeros_stream(3 << 20);
    int calls = 0;
    const DeflateSource failing = [&]() -> Result<std::span<const char>> {
        if (++calls == 2) return ZandrelError::io("disk on fire");
        return std::span<const char>(compressed.data(), 100);
    };
    const auto outcome = stream.inflate(failing, UINT64_MAX, [](std::span<const char>) {});
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().display(), "io error: disk on fire");
    // the inflater is fit for the next stream
    const Inflated next = inflate_in_pieces(stream, compressed, 1 << 16);
    EXPECT_EQ(next.outcome, InflateOutcome::Complete);
    EXPECT_TRUE(next.output == std::string(3 << 20, '\0'));
}

}  // namespace
}  // namespace zandrel
