// Every structure edit on every table of the real-world decks: each either
// refuses with an input error or gives a table that still reads, with the
// expected size, and a rectangular table stays rectangular.
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "table_cell_merge.hpp"
#include "table_structure.hpp"
#include "table_style_flags.hpp"
#include "table_test_support.hpp"
#include "test_support.hpp"

namespace zandrel {
namespace {

// row_change and column_change are the expected differences in row count and grid column count
// when the edit succeeds. They are signed so that deletions can be -1.
struct CorpusEdit {
    const char* name;
    std::function<Result<TableEdit>(std::string_view slide, std::uint64_t table)> run;
    std::int64_t row_change;
    std::int64_t column_change;
};

// The merge range is {first row, last row, first column, last column}, so {0, 1, 0, 1} is the 2x2
// block at the top left. Merging, splitting and style flags leave the table's size unchanged.
const CorpusEdit corpus_edits[] = {
    {"insert row 1", [](auto slide, auto table) { return insert_table_row_in_slide(slide, table, 1); }, 1, 0},
    {"delete row 0", [](auto slide, auto table) { return delete_table_row_in_slide(slide, table, 0); }, -1, 0},
    {"insert column 1", [](auto slide, auto table) { return insert_table_column_in_slide(slide, table, 1); }, 0, 1},
    {"delete column 0", [](auto slide, auto table) { return delete_table_column_in_slide(slide, table, 0); }, 0, -1},
    {"merge 2x2",
     [](auto slide, auto table) {
         return set_table_cell_merge_in_slide(slide, table, {0, 1, 0, 1}, "merge", {"m"});
     },
     0, 0},
    {"split 2x2",
     [](auto slide, auto table) { return set_table_cell_merge_in_slide(slide, table, {0, 1, 0, 1}, "split", {}); },
     0, 0},
    {"style flags",
     [](auto slide, auto table) {
         return set_table_style_flags_in_slide(slide, table, {{"bandCol", true}, {"firstRow", false}});
     },
     0, 0},
};

TEST(TableCorpusTest, EditsOnRealTablesRefuseOrKeepTheGrid) {
    ZANDREL_REQUIRE_CORPUS();
    std::size_t tables = 0, rectangular = 0, applied = 0, refused = 0;
    testing::for_each_corpus_slide([&](const auto& deck, const auto& part, const std::string& slide) {
        // Walks table indices from 0 until find_slide_table reports no table at that index. A read
        // error fails the slide instead.
        for (std::uint64_t index = 0;; ++index) {
            const Result<std::optional<TableInspection>> before = find_slide_table(slide, index);
            ASSERT_TRUE(before.ok()) << deck << " " << part << ": " << before.error().display();
            if (!*before) break;
            ++tables;
            // table_grid_problem gives a problem text only for a grid that is not rectangular.
            const bool was_rectangular = !testing::table_grid_problem(**before);
            rectangular += was_rectangular;
            for (const CorpusEdit& edit : corpus_edits) {
                SCOPED_TRACE(deck.string() + " " + part + " table " + std::to_string(index) + ": " + edit.name);
                const Result<TableEdit> result = edit.run(slide, index);
                // The only accepted refusal is an input error. Any other error kind on a real
                // table fails the test.
                if (!result) {
                    EXPECT_EQ(result.error().kind, ErrorKind::InvalidInput) << result.error().display();
                    ++refused;
                    continue;
                }
                ++applied;
                // The edited table is read again at the same index, because none of these edits
                // adds or removes a table.
                const Result<TableInspection> after = inspect_slide_table(result->xml, index);
                ASSERT_TRUE(after.ok()) << after.error().display();
                EXPECT_EQ(after->row_count, (*before)->row_count + edit.row_change);
                EXPECT_EQ(after->grid_column_count, (*before)->grid_column_count + edit.column_change);
                // Tables that were already irregular are held only to the size change, not to a
                // rectangular result.
                if (was_rectangular) {
                    EXPECT_EQ(testing::table_grid_problem(*after).value_or(""), "");
                }
            }
        }
    });
    std::cout << tables << " tables (" << rectangular << " rectangular), " << applied << " edits applied, " << refused
              << " refused\n";
    // A corpus without any table would make every check above pass vacuously.
    EXPECT_GT(tables, 0u);
}

}  // namespace
}  // namespace zandrel
