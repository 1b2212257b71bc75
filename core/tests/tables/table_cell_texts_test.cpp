// Many table cells written in one pass over a slide: the same result as
// writing them one at a time, the texts checked before the slide is read,
// and the same on every table of the real-world decks.
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table_cells.hpp"
#include "table_test_support.hpp"
#include "test_support.hpp"

namespace zandrel {
namespace {

using CellTexts = std::map<TableCellAddress, std::string>;

// The cells written one call each, in the map's order, counts added up.
SlideTextEdit one_cell_at_a_time(std::string_view slide, const CellTexts& texts) {
    // Each step edits the output of the one before it, so every write sees the earlier ones, and
    // the counts are summed.
    SlideTextEdit result{std::string(slide), 0};
    for (const auto& [address, text] : texts) {
        const SlideTextEdit step = testing::edited(
            replace_table_cell_text_in_slide(result.xml, address.table, address.row, address.col, text));
        result.xml = step.xml;
        result.count += step.count;
    }
    return result;
}

// Table 0 in a group; table 1 beside it; table 2 with cells that have no
// text yet: a self-closing cell, one without a body, a self-closing row and
// an empty paragraph whose end mark gives the formatting.
std::string three_table_slide() {
    // An empty tblGrid; row 0 holds a self-closing cell and one with only tcPr; row 1 is
    // self-closing; row 2's cell has only an end mark with size 900.
    const std::string odd_cells =
        "<a:tbl><a:tblGrid/><a:tr><a:tc/><a:tc><a:tcPr/></a:tc></a:tr><a:tr/><a:tr><a:tc><a:txBody><a:bodyPr/>"
        "<a:p><a:endParaRPr sz=\"900\"/></a:p></a:txBody></a:tc></a:tr></a:tbl>";
    // Tables are counted in document order across groups: the grouped 2 by 2 table is 0, the 2 by
    // 3 table with a block over rows 0 to 1 and columns 1 to 2 is 1, and the odd one is 2.
    return testing::text_slide(testing::group_shape(testing::table_frame(testing::table_xml({2, 2, {}}))) +
                               testing::table_frame(testing::table_xml({2, 3, {{0, 1, 1, 2}}})) +
                               testing::table_frame(odd_cells));
}

TEST(TableCellTexts, OnePassEqualsOneCellAtATime) {
    const std::string slide = three_table_slide();
    struct Case {
        const char* what;
        CellTexts texts;
        std::uint64_t written;
    };
    // Addresses read as table, row, column; `written` is how many of them name a cell that exists.
    const std::vector<Case> cases{
        {"two cells of the grouped table and one of the next",
         {{{0, 0, 1}, "a&b"}, {{0, 1, 0}, "x"}, {{1, 1, 2}, "y<z"}},
         3},
        {"neighbours in one row, a merged-away cell among them",
         {{{1, 0, 0}, "p"}, {{1, 0, 1}, "q"}, {{1, 0, 2}, "r"}, {{1, 1, 1}, "s"}},
         4},
        {"cells without text, one after the other",
         {{{2, 0, 0}, "self-closing"}, {{2, 0, 1}, "no body"}, {{2, 2, 0}, "end mark"}},
         3},
        {"missing tables, rows and cells are passed over",
         {{{0, 0, 0}, "kept"}, {{0, 0, 2}, "no cell"}, {{0, 5, 0}, "no row"}, {{2, 1, 0}, "empty row"},
          {{3, 0, 0}, "no table"}},
         1},
        {"nothing there at all", {{{9, 0, 0}, "no table"}, {{1, 2, 0}, "no row"}}, 0},
        {"no cells", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SlideTextEdit together = testing::edited(replace_table_cell_texts_in_slide(slide, c.texts));
        const SlideTextEdit apart = one_cell_at_a_time(slide, c.texts);
        EXPECT_EQ(together.count, c.written);
        EXPECT_EQ(apart.count, c.written);
        EXPECT_EQ(together.xml, apart.xml);
        // When nothing is written, the slide must come back byte for byte.
        if (c.written == 0) {
            EXPECT_EQ(together.xml, slide);
        }
    }
}

TEST(TableCellTexts, EveryCellGetsItsOwnText) {
    // two runs in the first cell: the second loses its text, and the next
    // cell still gets its own
    const std::string two_runs =
        "<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>a</a:t></a:r><a:r><a:t>b</a:t></a:r></a:p></a:txBody></a:tc>";
    const std::string one_run = "<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>c</a:t></a:r></a:p></a:txBody></a:tc>";
    const std::string slide =
        testing::text_slide(testing::table_frame("<a:tbl><a:tr>" + two_runs + one_run + "</a:tr></a:tbl>"));
    const SlideTextEdit written =
        testing::edited(replace_table_cell_texts_in_slide(slide, {{{0, 0, 0}, "1"}, {{0, 0, 1}, "2"}}));
    EXPECT_EQ(written.count, 2u);
    // The first run takes the new text, the second run is left with an empty a:t, and the next
    // cell gets "2".
    EXPECT_NE(written.xml.find("<a:tr><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>1</a:t></a:r><a:r><a:t></a:t></a:r>"
                               "</a:p></a:txBody></a:tc><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>2</a:t></a:r>"),
              std::string::npos)
        << written.xml;
}

TEST(TableCellTexts, RefusesABadTextBeforeReadingTheSlide) {
    // the slide is malformed too: the text is what gets reported
    const std::string malformed = "<p:sld><a:tbl></p:sld>";
    struct Case {
        CellTexts texts;
        std::string message;
    };
    const std::vector<Case> cases{
        {{{{0, 0, 0}, "fine"}, {{0, 0, 1}, "bell\x07"}},
         "invalid input: text contains a character that XML does not allow: U+0007"},
        {{{{7, 7, 7}, "\xff"}, {{0, 0, 0}, "fine"}}, "invalid input: text is not valid UTF-8 at byte 0"},
    };
    for (const Case& c : cases) {
        const Result<SlideTextEdit> refused = replace_table_cell_texts_in_slide(malformed, c.texts);
        ASSERT_FALSE(refused.ok()) << c.message;
        EXPECT_EQ(refused.error().display(), c.message);
    }
    // With valid texts, the malformed slide is what fails, with an XML error.
    const Result<SlideTextEdit> read = replace_table_cell_texts_in_slide(malformed, {{{0, 0, 0}, "fine"}});
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, ErrorKind::Xml);
}

TEST(TableCellTextsCorpus, EveryCellOfEveryTableInOnePass) {
    ZANDREL_REQUIRE_CORPUS();
    std::size_t slides = 0, cells = 0;
    testing::for_each_corpus_slide([&](const auto& deck, const auto& part, const std::string& slide) {
        SCOPED_TRACE(deck.string() + " " + part);
        CellTexts texts;
        std::vector<TableInspection> tables;
        // Asks for tables 0, 1, 2 and so on until none is found, and gives every cell of each
        // table its own text. The <&> forces escaping on every cell.
        for (std::uint64_t table = 0;; ++table) {
            const Result<std::optional<TableInspection>> found = find_slide_table(slide, table);
            // An ASSERT inside the lambda returns only from this slide's visit; the other slides
            // still run.
            ASSERT_TRUE(found.ok()) << found.error().display();
            if (!*found) break;
            tables.push_back(**found);
            for (std::uint64_t row = 0; row < (*found)->cells.size(); ++row)
                for (std::uint64_t col = 0; col < (*found)->cells[row].size(); ++col)
                    texts[{table, row, col}] = "cell " + std::to_string(table) + "." + std::to_string(row) + "." +
                                               std::to_string(col) + " <&>";
        }
        // Slides without tables are skipped and not counted.
        if (texts.empty()) return;
        ++slides;
        cells += texts.size();
        const SlideTextEdit together = testing::edited(replace_table_cell_texts_in_slide(slide, texts));
        const SlideTextEdit apart = one_cell_at_a_time(slide, texts);
        // Every cell that inspection listed must be written exactly once, both in one pass and one
        // at a time.
        EXPECT_EQ(together.count, texts.size());
        EXPECT_EQ(apart.count, texts.size());
        EXPECT_EQ(together.xml, apart.xml);
        // the tables keep their rows and cells
        for (std::uint64_t table = 0; table < tables.size(); ++table) {
            const Result<TableInspection> after = inspect_slide_table(together.xml, table);
            ASSERT_TRUE(after.ok()) << after.error().display();
            // Whatever inspection records as the table's cells must not be changed by writing
            // texts.
            EXPECT_EQ(after->cells, tables[table].cells) << "table " << table;
        }
    });
    std::cout << cells << " cells written on " << slides << " slides\n";
    // Fails if the corpus gave no table cells at all, so a corpus without tables cannot pass this
    // test vacuously.
    EXPECT_GT(cells, 0u);
}

}  // namespace
}  // namespace zandrel
