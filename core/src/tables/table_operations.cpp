#include "table_operations.hpp"

#include <optional>
#include <string>

#include "output_file.hpp"
#include "package_reader.hpp"
#include "package_writer.hpp"
#include "part_encoding.hpp"
#include "slide_order.hpp"
#include "summary_table_extract.hpp"
#include "xml_chars.hpp"

namespace zandrel {

Result<TableAddSummary> add_slide_table_impl(const AddTable& request) {
    const std::vector<TableCellText>& cell_texts = request.cell_texts.value;
    ZANDREL_CHECK(check_table_cells(request.rows, request.cols, cell_texts));
    ZANDREL_CHECK(check_rect(request.box));
    ZANDREL_CHECK(create_parent_directories(request.output));
    ZANDREL_TRY(ZipReader archive, open_package(request.input));
    ZANDREL_TRY(std::optional<std::string> part,
                slide_part_at_index(archive, request.slide_index, PartReading::Strict));
    if (!part)
        return ZandrelError::invalid_input("slide index " + std::to_string(request.slide_index) + " was not found");
    ZANDREL_TRY(std::optional<std::string> slide, read_archive_text(archive, *part));
    if (!slide) return ZandrelError::invalid_input("slide part " + *part + " was not found");
    // the new table comes after every table the slide has
    const std::uint64_t table_index = extract_tables(*slide).size();
    ZANDREL_TRY(SplicedSlide spliced, add_table_to_slide_xml(*slide, request.rows, request.cols, request.box, cell_texts));
    ZANDREL_TRY(WrittenPackage written,
                write_package_with_replaced_part(archive, request.output, *part, std::move(spliced.xml)));
    const PackageFacts& facts = written.facts;
    return commit_output(written.output,
                         TableAddSummary{request.output, request.slide_index, std::move(*part), table_index,
                                         spliced.shape_id, request.rows, request.cols, facts.part_count,
                                         facts.has_vba});
}

Result<TableCellReplacementSummary> replace_table_cell_text(const ReplaceTableCellText& request) {
    ZANDREL_CHECK(check_xml_text(request.replacement));
    ZANDREL_CHECK(create_parent_directories(request.output));
    ZANDREL_TRY(ZipReader archive, open_package(request.input));
    ZANDREL_TRY(std::optional<std::string> part,
                slide_part_at_index(archive, request.slide_index, PartReading::Strict));
    PackagePlan plan;
    plan.mode = WriteMode::ReEncode;
    std::uint64_t replacements = 0;
    if (part) {
        ZANDREL_TRY(std::optional<std::string> bytes, read_archive_bytes(archive, *part));
        if (bytes) {
            // a UTF-16 slide is edited, and written back, as UTF-8
            ZANDREL_TRY(std::string slide, part_bytes_as_utf8(std::move(*bytes)));
            ZANDREL_TRY(SlideTextEdit edited,
                        replace_table_cell_text_in_slide(slide, request.table_index, request.row_index,
                                                         request.col_index, request.replacement));
            replacements = edited.count;
            if (replacements > 0) plan.replaced.emplace(*part, std::move(edited.xml));
        }
    }
    ZANDREL_TRY(WrittenPackage written, write_package(archive, request.output, plan));
    const PackageFacts& facts = written.facts;
    return commit_output(written.output,
                         TableCellReplacementSummary{request.output, request.slide_index, request.table_index,
                                                     request.row_index, request.col_index, replacements,
                                                     facts.part_count, facts.has_vba});
}

}  // namespace zandrel
