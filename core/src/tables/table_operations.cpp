/*
 * Runs the two table edits on package files. Adding checks the request, splices the new frame into
 * one slide part through splice_slide_part, and reports the new table's index, its shape id and
 * the package facts. Replacing checks the text, resolves the slide part and rewrites it through
 * edit_slide_parts with the one-cell replacement. Both finish with commit_output on the written
 * output.
 */
#include "table_operations.hpp"

#include <optional>
#include <string>

#include "output_file.hpp"
#include "package_reader.hpp"
#include "package_writer.hpp"
#include "shape_operations.hpp"
#include "slide_order.hpp"
#include "summary_table_extract.hpp"
#include "text_rewrite_package.hpp"
#include "xml_chars.hpp"

namespace zandrel {

Result<TableAddSummary> add_slide_table_impl(const AddTable& request) {
    const std::vector<TableCellText>& cell_texts = request.cell_texts.value;
    // Both checks run before splice_slide_part is called, so a bad size, box or text fails without
    // reading the input.
    ZANDREL_CHECK(check_table_cells(request.rows, request.cols, cell_texts));
    ZANDREL_CHECK(check_rect(request.box));
    std::uint64_t table_index = 0;
    // table_index is counted from the slide before the table is added: a slide with two tables
    // reports 2, which is the new table's index since it goes after them.
    ZANDREL_TRY(SplicedPackage added,
                splice_slide_part(request.input, request.output, request.slide_index, [&](std::string_view slide) {
                    // the new table comes after every table the slide has
                    table_index = extract_tables(slide).size();
                    return add_table_to_slide_xml(slide, request.rows, request.cols, request.box, cell_texts);
                }));
    const PackageFacts& facts = added.written.facts;
    return commit_output(added.written.output,
                         TableAddSummary{request.output, request.slide_index, std::move(added.slide_part), table_index,
                                         added.shape_id, request.rows, request.cols, facts.part_count,
                                         facts.has_vba});
}

Result<TableCellReplacementSummary> replace_table_cell_text(const ReplaceTableCellText& request) {
    // The text is checked before any directory is created or the package is opened.
    ZANDREL_CHECK(check_xml_text(request.replacement));
    ZANDREL_CHECK(create_parent_directories(request.output));
    ZANDREL_TRY(ZipReader archive, open_package(request.input));
    ZANDREL_TRY(std::optional<std::string> part,
                slide_part_at_index(archive, request.slide_index, PartReading::Strict));
    // no slide there is no error: nothing is replaced
    std::vector<std::string> parts;
    if (part) parts.push_back(std::move(*part));
    ZANDREL_TRY(PackageTextEdit edited, edit_slide_parts(archive, request.output, parts, [&](std::string_view slide) {
                    return replace_table_cell_text_in_slide(slide, request.table_index, request.row_index,
                                                            request.col_index, request.replacement);
                }));
    const PackageFacts& facts = edited.written.facts;
    // replacements is the count edit_slide_parts returns, so a missing slide or cell gives 0
    // rather than an error.
    return commit_output(edited.written.output,
                         TableCellReplacementSummary{request.output, request.slide_index, request.table_index,
                                                     request.row_index, request.col_index, edited.count,
                                                     facts.part_count, facts.has_vba});
}

}  // namespace zandrel
