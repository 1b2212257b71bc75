/*
 * Checks the SHA-256 hashing against fixed digests, and checks that a Sha256 object fed the same
 * input in two pieces gives the digest of the whole. The second test reuses one object across
 * every cut, so it also relies on hex_digest leaving the object ready for a new input.
 */
#include <gtest/gtest.h>

#include "sha256.hpp"

namespace zandrel {
namespace {

TEST(Sha256, KnownDigests) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string("\0\xff", 2), "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8"},
    };
    for (const auto& [input, digest] : cases) {
        // Only the first 20 characters go into the trace, which keeps the million-character case
        // readable when it fails.
        SCOPED_TRACE(input.substr(0, 20));
        EXPECT_EQ(sha256_hex(input), digest);
    }
}

TEST(Sha256, PiecesGiveTheWholeDigestAndTheObjectStartsAfresh) {
    std::string input;
    // Since 37 and 256 share no factor, i * 37 taken as a byte runs through all 256 values before
    // it repeats, so the 300 bytes hold every byte value.
    for (int i = 0; i < 300; ++i) input.push_back(static_cast<char>(i * 37));
    const std::string whole = sha256_hex(input);
    Sha256 digest;
    // The cut runs from 0 to the size inclusive, so an empty first piece and an empty second piece
    // are both tried.
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
        digest.update(std::span<const char>(input.data(), cut));
        digest.update(std::span<const char>(input.data() + cut, input.size() - cut));
        ASSERT_EQ(digest.hex_digest(), whole) << "cut at " << cut;
    }
    // No update follows the last hex_digest, so matching the empty input's digest shows that the
    // object started afresh.
    EXPECT_EQ(digest.hex_digest(), sha256_hex(""));
}

}  // namespace
}  // namespace zandrel
