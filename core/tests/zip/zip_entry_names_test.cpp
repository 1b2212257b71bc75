/*
 * Checks that FoldedNameEqual ignores case only for ASCII letters, giving the same verdict with
 * either argument first, and that FoldedNameHash agrees on every pair it calls equal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip_entry_names.hpp"

namespace zandrel {
namespace {

TEST(ZipEntryNames, FoldOnlyAsciiLetters) {
    struct Pair {
        std::string a, b;
        bool equal;
    };
    const std::vector<Pair> pairs = {
        {"ppt/slides/slide1.xml", "PPT/Slides/SLIDE1.XML", true},
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        {"", "", true},
        // bytes one case bit apart that are not letters
        {"[\\]^_", "{|}~\x7f", false},
        {"@", "`", false},
        {"\xC1\xDA", "\xE1\xFA", false},  // high bytes whose low bits spell capitals
        {"a.xml", "a.xmll", false},
        {"a\0", std::string("a\0", 2), false},
        {"ppt/slides/slide1.xml", "ppt/slides/slide2.xml", false},
    };
    // Each pair is compared both ways round, because a one-sided fold would pass in one order
    // only.
    for (const auto& [a, b, equal] : pairs) {
        SCOPED_TRACE(a + " | " + b);
        EXPECT_EQ(FoldedNameEqual{}(a, b), equal);
        EXPECT_EQ(FoldedNameEqual{}(b, a), equal);
        // Hashes are compared only for equal pairs, since unequal names may still share a hash.
        if (equal) {
            EXPECT_EQ(FoldedNameHash{}(a), FoldedNameHash{}(b));
        }
    }
}

}  // namespace
}  // namespace zandrel
