/*
 * Tests merging and splitting a rectangle of table cells on a slide, first through the attributes
 * a merge gives each position and then through whole-slide edits. A merge puts the spans on the
 * range's top-left cell and hMerge/vMerge on the others. It replaces the top-left cell's
 * paragraphs with the given ones and leaves the other cells one empty paragraph each. A split
 * drops all four attributes and leaves the texts as they were. The slide tests check counts, exact
 * cell markup, a grid that grid_problem_of finds no fault in, and the exact message for each
 * refused range, including indices and spans at the top of the 64-bit range.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table_cell_merge.hpp"
#include "table_test_support.hpp"

namespace zandrel {
namespace {

using testing::edited;
using testing::error_text;
using testing::grid_problem_of;
using testing::table_frame;
using testing::table_slide;
using testing::TableShape;
using testing::text_slide;

// The largest row or column index, used to push span arithmetic and range checks past the point
// where adding one would wrap to 0.
constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();

// Checks that the four changes come in the fixed order rowSpan, gridSpan, hMerge, vMerge and keeps
// only their values, so a whole position can be compared in one expectation; nullopt means the
// attribute is absent or removed.
std::vector<std::optional<std::string>> values(const std::array<TableAttributeChange, 4>& changes) {
    EXPECT_EQ(changes[0].first, "rowSpan");
    EXPECT_EQ(changes[1].first, "gridSpan");
    EXPECT_EQ(changes[2].first, "hMerge");
    EXPECT_EQ(changes[3].first, "vMerge");
    return {changes[0].second, changes[1].second, changes[2].second, changes[3].second};
}

TEST(TableCellMergeAttributesTest, EachPositionOfTheRangeGetsItsAttributes) {
    using V = std::vector<std::optional<std::string>>;
    // Ranges read as first row, last row, first column, last column, so this block is rows 1 to 2
    // by columns 3 to 5: two rows and three grid columns.
    const TableCellRange block{1, 2, 3, 5};
    const auto merge = [&](std::uint64_t row, std::uint64_t column, const TableCellRange& range) {
        return values(table_cell_merge_attributes(TableCellMergeKind::Merge, row, column, range));
    };
    // The top-left cell (1,3) carries both spans: rowSpan 2 = 2 - 1 + 1 and gridSpan 3 = 5 - 3 +
    // 1.
    EXPECT_EQ(merge(1, 3, block), (V{"2", "3", std::nullopt, std::nullopt}));
    // The same row right of the anchor keeps the row span and is marked merged horizontally.
    EXPECT_EQ(merge(1, 4, block), (V{"2", std::nullopt, "1", std::nullopt}));
    // The row below, in the anchor's column, keeps the grid span and is marked merged vertically.
    EXPECT_EQ(merge(2, 3, block), (V{std::nullopt, "3", std::nullopt, "1"}));
    // Neither in the first row nor in the first column, so only the two merge flags remain.
    EXPECT_EQ(merge(2, 5, block), (V{std::nullopt, std::nullopt, "1", "1"}));
    // One row or one column: no span of 1 is written.
    EXPECT_EQ(merge(0, 0, {0, 0, 0, 1}), (V{std::nullopt, "2", std::nullopt, std::nullopt}));
    // A one-cell range writes nothing at all.
    EXPECT_EQ(merge(0, 0, {0, 0, 0, 0}), (V(4, std::nullopt)));
    // The whole index range saturates instead of wrapping to 0.
    EXPECT_EQ(merge(0, 0, {0, max, 0, 0}), (V{std::to_string(max), std::nullopt, std::nullopt, std::nullopt}));
    // A split clears all four, whatever position inside the range is asked for.
    EXPECT_EQ(values(table_cell_merge_attributes(TableCellMergeKind::Split, 2, 5, block)), (V(4, std::nullopt)));
}

TEST(TableCellMergeTest, MergingTwoByTwoSetsSpansFlagsAndTexts) {
    // A plain 3 by 3 table without merged cells, merged over its top-left 2 by 2 block.
    const std::string slide = table_slide({3, 3, {}});
    const TableEdit edit = edited(set_table_cell_merge_in_slide(slide, 0, {0, 1, 0, 1}, "merge", {"one", "two & 3"}));
    // Four cells rewritten, and one paragraph replaced in each.
    EXPECT_EQ(edit.count, 8u);
    // An empty text means the grid checker finds nothing wrong with the merged table.
    EXPECT_EQ(grid_problem_of(edit.xml), "");
    // Each cell that is merged away gets this body: one paragraph with a single empty run.
    const std::string empty_body = "<a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t></a:t></a:r></a:p></a:txBody>";
    EXPECT_NE(edit.xml.find("<a:tc rowSpan=\"2\" gridSpan=\"2\"><a:txBody><a:bodyPr/><a:lstStyle/>"
                            "<a:p><a:r><a:t>one</a:t></a:r></a:p><a:p><a:r><a:t>two &amp; 3</a:t></a:r></a:p>"
                            "</a:txBody>"),
              std::string::npos)
        << edit.xml;
    EXPECT_NE(edit.xml.find("<a:tc rowSpan=\"2\" hMerge=\"1\">" + empty_body), std::string::npos);
    EXPECT_NE(edit.xml.find("<a:tc gridSpan=\"2\" vMerge=\"1\">" + empty_body), std::string::npos);
    EXPECT_NE(edit.xml.find("<a:tc hMerge=\"1\" vMerge=\"1\">" + empty_body), std::string::npos);
    // Cells outside the range keep their own texts.
    EXPECT_NE(edit.xml.find("r2c2"), std::string::npos);
    EXPECT_NE(edit.xml.find("r0c2"), std::string::npos);

    // Splitting the same range puts all four cells back to plain cells; the paragraphs passed in
    // are not written, and the merged text stays in the former anchor.
    const TableEdit split = edited(set_table_cell_merge_in_slide(edit.xml, 0, {0, 1, 0, 1}, "split", {"ignored"}));
    // Four cells rewritten and no paragraphs touched, against eight for the merge.
    EXPECT_EQ(split.count, 4u);
    EXPECT_EQ(split.xml.find("Merge"), std::string::npos);
    EXPECT_EQ(split.xml.find("Span"), std::string::npos);
    EXPECT_NE(split.xml.find("two &amp; 3"), std::string::npos);
    EXPECT_EQ(split.xml.find("ignored"), std::string::npos);
    EXPECT_EQ(grid_problem_of(split.xml), "");
}

TEST(TableCellMergeTest, NoParagraphsGiveOneEmptyParagraphAndSelfClosingCellsStaySo) {
    // One row of two cells: the first is self-closing, and the second has a body with two
    // paragraphs and no lstStyle.
    const std::string slide = text_slide(table_frame(
        "<a:tbl><a:tblGrid><a:gridCol/><a:gridCol/></a:tblGrid><a:tr><a:tc/><a:tc><a:txBody><a:bodyPr/>"
        "<a:p><a:r><a:t>x</a:t></a:r></a:p><a:p/></a:txBody></a:tc></a:tr></a:tbl>"));
    const TableEdit edit = edited(set_table_cell_merge_in_slide(slide, 0, {0, 0, 0, 1}, "merge", {}));
    EXPECT_EQ(edit.count, 4u);  // two cells, and two paragraphs dropped from the second
    // The self-closing anchor only gains gridSpan and gets no text body. The second cell keeps its
    // bodyPr, and its two paragraphs become a single empty one.
    EXPECT_NE(edit.xml.find("<a:tc gridSpan=\"2\"/><a:tc hMerge=\"1\"><a:txBody><a:bodyPr/><a:p><a:r><a:t></a:t>"
                            "</a:r></a:p></a:txBody></a:tc>"),
              std::string::npos)
        << edit.xml;
}

TEST(TableCellMergeTest, RangesThatWouldBreakTheGridAreRefused) {
    // A 3 by 3 table that already holds a merged block over rows 1 to 2 and columns 1 to 2.
    const TableShape block{3, 3, {{1, 1, 2, 2}}};
    const struct {
        const char* name;
        TableCellRange range;
        const char* kind;
        const char* error;  // "" when accepted
    } cases[] = {
        {"rows backwards", {2, 1, 0, 0}, "merge", "table merge range is invalid: last row 1 is before first row 2"},
        {"columns backwards", {0, 0, 1, 0}, "split",
         "table merge range is invalid: last column 0 is before first column 1"},
        {"unknown kind", {0, 0, 0, 0}, "Merge", "unknown table cell merge edit: Merge"},
        {"beyond the rows", {0, 3, 0, 0}, "merge", "table merge range is invalid: row 3 is beyond the table's 3 rows"},
        {"near 2^64 rows", {0, max, 0, 0}, "merge",
         "table merge range is invalid: row 18446744073709551615 is beyond the table's 3 rows"},
        {"beyond the columns", {0, 0, 0, max}, "split",
         "table merge range is invalid: column 18446744073709551615 is beyond the table's 3 grid columns"},
        {"cutting a block", {0, 1, 0, 1}, "merge",
         "table merge range is invalid: the merged cell at row 1 column 1 lies partly outside the range"},
        {"splitting part of a block", {2, 2, 1, 2}, "split",
         "table merge range is invalid: the merged cell at row 1 column 1 lies partly outside the range"},
        {"holding a block whole", {0, 2, 0, 2}, "merge", ""},
        {"splitting a block whole", {1, 2, 1, 2}, "split", ""},
        {"beside a block", {0, 2, 0, 0}, "merge", ""},
    };
    const std::string slide = table_slide(block);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<TableEdit> result = set_table_cell_merge_in_slide(slide, 0, c.range, c.kind, {"t"});
        // A non-empty message marks a case that must be refused, with exactly that text after the
        // "invalid input: " prefix.
        if (*c.error) {
            EXPECT_EQ(error_text(result), std::string("invalid input: ") + c.error);
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error().display();
        // An accepted range must rewrite at least one cell and still leave a grid without faults.
        EXPECT_GT(result->count, 0u);
        EXPECT_EQ(grid_problem_of(result->xml), "");
    }
}

TEST(TableCellMergeTest, SpansFromTheFileCannotWrapAround) {
    // A row span of 2^64-1 from row 1 reaches past the last index; it still
    // covers row 2 and lies partly outside any range that starts below it.
    const std::string slide = text_slide(table_frame(
        "<a:tbl><a:tblGrid><a:gridCol/></a:tblGrid><a:tr><a:tc/></a:tr>"
        "<a:tr><a:tc rowSpan=\"18446744073709551615\"/></a:tr><a:tr><a:tc/></a:tr></a:tbl>"));
    // The row span stored on row 1 is 2^64-1, so row 1 plus that span would wrap around. The cell
    // must still count as covering row 2, which makes a split of row 2 alone cut it.
    EXPECT_EQ(error_text(set_table_cell_merge_in_slide(slide, 0, {2, 2, 0, 0}, "split", {})),
              "invalid input: table merge range is invalid: the merged cell at row 1 column 0 lies partly outside the "
              "range");
    // Row 0 lies above the huge span, so splitting it touches just its own cell.
    EXPECT_EQ(edited(set_table_cell_merge_in_slide(slide, 0, {0, 0, 0, 0}, "split", {})).count, 1u);
}

TEST(TableCellMergeTest, MissingTableLeavesTheSlideAlone) {
    const std::string slide = table_slide({2, 2, {}});
    // The slide holds only table 0, so asking for table 1 gives an edit that changes nothing
    // instead of an error.
    const TableEdit edit = edited(set_table_cell_merge_in_slide(slide, 1, {0, 1, 0, 1}, "merge", {"x"}));
    EXPECT_EQ(edit.count, 0u);
    EXPECT_EQ(edit.xml, slide);
    // The range is still checked first.
    EXPECT_EQ(error_text(set_table_cell_merge_in_slide(slide, 1, {0, 0, 0, 0}, "join", {})),
              "invalid input: unknown table cell merge edit: join");
}

}  // namespace
}  // namespace zandrel
