// Comments, CDATA sections and processing instructions found by one walk
// from the front, as a reader meets them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xml_hidden_sections.hpp"

namespace zandrel {
namespace {

// `mask` marks with "#" every byte of `text` a section holds.
struct SectionCase {
    std::string name;
    std::string text;
    std::string mask;
};

// Each case walks every offset from 0 through the text size. The offset one past the end is
// checked too and must never be hidden, even where an unterminated section runs to the end.
TEST(XmlHiddenSections, HoldExactlyTheBytesAReaderSkips) {
    const std::vector<SectionCase> cases = {
        {"none", "<a x=\"?>\">t</a>", "..............."},
        {"comment", "<a><!--<b>--></a>", "...##########...."},
        {"CDATA section", "<a><![CDATA[</a>]]></a>", "...################...."},
        {"processing instruction", "<?x </a>?><a/>", "##########...."},
        {"openings inside a section open nothing", "<!--<?<![CDATA[-->?>]]>", "##################....."},
        {"a comment's opening dashes do not close it", "<!-->x-->", "#########"},
        {"back to back", "<!---->\n\n<?x?>", "#######..#####"},
        {"unterminated runs to the end", "<a/><![CDATA[</a>", "....#############"},
        {"an ordinary < outside", "<a><b/></a>", "..........."},
    };
    for (const SectionCase& c : cases) {
        // A mask of the wrong length stops the whole test here, before any offset of that case is
        // read.
        ASSERT_EQ(c.text.size(), c.mask.size()) << c.name;
        const XmlHiddenSections sections(c.text);
        for (std::size_t offset = 0; offset <= c.text.size(); ++offset) {
            const bool hidden = offset < c.mask.size() && c.mask[offset] == '#';
            EXPECT_EQ(sections.hides(offset), hidden) << c.name << " at " << offset;
        }
    }
    // The comment covers offsets 2 to 11, "cd" sits at 12 and 13, and the processing instruction
    // covers 14 to 18. section_start maps a hidden offset to its section's first byte and gives
    // nullopt outside any section.
    const XmlHiddenSections sections("ab<!-- x -->cd<?p?>");
    EXPECT_EQ(sections.section_start(7), 2u);
    EXPECT_EQ(sections.section_start(18), 14u);
    EXPECT_EQ(sections.section_start(12), std::nullopt);
}

}  // namespace
}  // namespace zandrel
