/*
 * Tests turning style-flag requests into tblPr attribute changes and applying them to one table on
 * a slide. table_style_flag_attributes maps name and bool pairs to attribute patches in a fixed
 * order: true writes "1" and false removes the attribute. set_table_style_flags_in_slide applies
 * those patches to the chosen table's tblPr, creating one when the table lacks it. Unknown flag
 * names fail before the slide is read.
 */
#include <string>

#include <gtest/gtest.h>

#include "table_style_flags.hpp"
#include "table_test_support.hpp"

namespace zandrel {
namespace {

using testing::edited;
using testing::error_text;
using testing::table_frame;
using testing::text_slide;

TEST(TableStyleFlagAttributesTest, MentionedFlagsInTheFixedOrder) {
    // Given bandCol, firstRow, firstCol, the result comes out firstCol, firstRow, bandCol,
    // whatever order the input uses. An empty request gives no patches.
    const auto changes = table_style_flag_attributes({{"bandCol", true}, {"firstRow", false}, {"firstCol", true}});
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0], (XmlOptionalAttributePatch{"firstCol", "1"}));
    EXPECT_EQ(changes[1], (XmlOptionalAttributePatch{"firstRow", std::nullopt}));
    EXPECT_EQ(changes[2], (XmlOptionalAttributePatch{"bandCol", "1"}));
    EXPECT_TRUE(table_style_flag_attributes({}).empty());
}

// Each case sets bandCol and clears firstRow, then compares the whole slide.
TEST(TableStyleFlagsTest, RewritesOrAddsTheTableProperties) {
    const std::string grid = "<a:tblGrid><a:gridCol w=\"1\"/></a:tblGrid><a:tr h=\"1\"><a:tc/></a:tr>";
    const struct {
        const char* name;
        std::string table;
        std::string expected;  // "" when the slide is left as it was
        std::uint64_t count;
    } cases[] = {
        {"existing properties",
         "<a:tbl><a:tblPr firstRow=\"1\" bandRow=\"1\"><a:tableStyleId>x</a:tableStyleId></a:tblPr>" + grid +
             "</a:tbl>",
         "<a:tbl><a:tblPr bandRow=\"1\" bandCol=\"1\"><a:tableStyleId>x</a:tableStyleId></a:tblPr>" + grid +
             "</a:tbl>",
         1},
        {"self-closing properties", "<a:tbl><a:tblPr firstRow=\"1\"/>" + grid + "</a:tbl>",
         "<a:tbl><a:tblPr bandCol=\"1\"/>" + grid + "</a:tbl>", 1},
        {"no properties", "<a:tbl>" + grid + "</a:tbl>", "<a:tbl><a:tblPr bandCol=\"1\"/>" + grid + "</a:tbl>", 1},
        {"only rows", "<a:tbl><a:tr/></a:tbl>", "<a:tbl><a:tblPr bandCol=\"1\"/><a:tr/></a:tbl>", 1},
        {"nothing to put it before", "<a:tbl></a:tbl>", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string slide = text_slide(table_frame(c.table));
        const TableEdit edit =
            edited(set_table_style_flags_in_slide(slide, 0, {{"bandCol", true}, {"firstRow", false}}));
        EXPECT_EQ(edit.count, c.count);
        EXPECT_EQ(edit.xml, c.expected.empty() ? slide : text_slide(table_frame(c.expected)));
    }
}

TEST(TableStyleFlagsTest, OnlyTheChosenTablesOwnPropertiesChange) {
    const std::string first = "<a:tbl><a:tblPr/><a:tr/></a:tbl>";
    const std::string slide = text_slide(table_frame(first) + table_frame("<a:tbl><a:tr/></a:tbl>"));
    // lastCol is written before lastRow even though lastRow was asked for first.
    const TableEdit edit = edited(set_table_style_flags_in_slide(slide, 1, {{"lastRow", true}, {"lastCol", true}}));
    EXPECT_EQ(edit.xml,
              text_slide(table_frame(first) +
                         table_frame("<a:tbl><a:tblPr lastCol=\"1\" lastRow=\"1\"/><a:tr/></a:tbl>")));
    // A table index past the last table is not an error: the count is 0 and the slide is
    // unchanged.
    const TableEdit missing = edited(set_table_style_flags_in_slide(slide, 2, {{"lastRow", true}}));
    EXPECT_EQ(missing.count, 0u);
    EXPECT_EQ(missing.xml, slide);
}

TEST(TableStyleFlagsTest, UnknownFlagsFailBeforeTheSlideIsRead) {
    // Both banner and zz are unknown, but only banner is reported.
    const TableStyleFlags flags{{"bandRow", true}, {"banner", true}, {"zz", false}};
    // The malformed slide and the absent table 7 are never reached, which shows the names are
    // checked first.
    EXPECT_EQ(error_text(set_table_style_flags_in_slide("<not xml", 7, flags)),
              "invalid input: unsupported table style flag: banner");
}

}  // namespace
}  // namespace zandrel
