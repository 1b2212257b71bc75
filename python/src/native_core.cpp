// Inspection, summaries, slide lifecycle, text and table entry points.
#include "edit_batch.hpp"
#include "entry_points.hpp"
#include "package_mutation_slide_delete.hpp"
#include "package_mutation_slide_duplicate.hpp"
#include "package_mutation_slides.hpp"
#include "package_reader.hpp"
#include "package_writer.hpp"
#include "summary_package_extract.hpp"
#include "table_operations.hpp"
#include "text_rewrite_package.hpp"

namespace zandrel::python {
namespace {

// A request type that fills its field table with no fields, so build_info_json is built from a
// request with no members.
struct BuildInfo {
    static constexpr auto fields = field_table();
};

// The request is unused; every call returns the same four keys and values.
Result<Json> build_info(const BuildInfo&) {
    // keys kept alphabetical, as a sorted map would give them
    return Json{{"build_profile", "release"},
                {"debug_assertions", false},
                {"package", "zandrel-py"},
                {"version", "0.1.0"}};
}

}  // namespace

std::span<const EntryPoint> native_core_entry_points() {
    // A function-local static, built on first call and kept for the process; this matters because
    // method_def and slot_entries keep each EntryPoint's address. Several rows share one core
    // function with different request types (add_blank_slide, replace_slide_text_inner,
    // add_slide_table_impl), and the request type decides which parameters the Python function
    // takes. All 19 rows use up trampoline slots shared with the other blocks.
    static const std::vector<EntryPoint> entries = {
        entry<BuildInfo>("build_info_json", build_info),
        entry<InspectPackage>("inspect_package_json", inspect_package),
        entry<SummarizePresentation>("summarize_presentation_json", summarize_presentation_json),
        entry<SummarizeSlideAtIndex>("summarize_slide_at_index_json", summarize_slide_at_index),
        entry<RoundtripPackage>("roundtrip_package_json", roundtrip_package),
        entry<AddBlankSlide>("add_blank_slide_json", add_blank_slide),
        entry<AddBlankSlideWithLayout>("add_blank_slide_with_layout_json", add_blank_slide),
        entry<DuplicateSlide>("duplicate_slide_json", duplicate_slide),
        entry<DeleteSlide>("delete_slide_json", delete_slide),
        entry<DeleteSlides>("delete_slides_json", delete_slides),
        entry<ReplaceSlideText>("replace_slide_text_json", replace_slide_text_inner),
        entry<ReplaceSlideTextAtIndex>("replace_slide_text_at_index_json", replace_slide_text_inner),
        entry<ReplaceSlideTextRunAtIndex>("replace_slide_text_run_at_index_json", replace_slide_text_run_at_index),
        entry<SetSlideShapeTextAtIndex>("set_slide_shape_text_at_index_json", set_slide_shape_text_at_index),
        entry<SetSlideShapeParagraphTextAtIndex>("set_slide_shape_paragraph_text_at_index_json",
                                                 set_slide_shape_paragraph_text_at_index),
        entry<ReplaceTableCellText>("replace_table_cell_text_json", replace_table_cell_text),
        entry<AddSlideTable>("add_slide_table_json", add_slide_table_impl),
        entry<AddSlideTableWithCellTexts>("add_slide_table_with_cell_texts_json", add_slide_table_impl),
        entry<ApplyEditBatch>("apply_edit_batch_json", apply_edit_batch),
    };
    // The span points into the static vector, so it stays valid after return.
    return entries;
}

}  // namespace zandrel::python
