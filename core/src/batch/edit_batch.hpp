// An edit batch applied to a package in one pass: every slide's operations
// run on its XML in memory, a slide reorder on the presentation part last,
// relationships that deleted shapes left unused are removed, and the output
// is written once: the parts the batch changed are written anew in place,
// every other entry is copied raw (so an empty batch copies the package).
//
// Every operation is checked and applied before anything is written, and
// the output appears only once complete: one failing operation fails the
// whole call, with the operation named in front of the detail
// ("edit 17 (set_shape_text): ...", its 0-based place in the list and its
// type). Errors, in the order they are met:
//   Io or Zip opening the input, those of `slide_parts` read strictly;
//   per operation in list order: InvalidInput "slide index {i} was not
//     found", "edit batch contains more than one slide reorder";
//   per edited slide, slides in byte order of their part names (so
//     slide10.xml before slide2.xml): Zip or Io reading it, then the errors
//     of its operations;
//   those of the reorder (`reorder_slide_ids`);
//   Xml reading a relationship part the deletions change; the writer's and
//     `commit_output`'s.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "edit_operations.hpp"
#include "json_output.hpp"
#include "request_fields.hpp"
#include "result.hpp"

namespace zandrel {

struct EditBatchSummary {
    std::string path;
    std::uint64_t edits = 0;  // operations in the batch, the reorder included
    // What the slide-level edits counted, plus one per deleted shape, one per
    // relationship removed, and one when the reorder changed the order.
    std::uint64_t replacements = 0;
    std::uint64_t part_count = 0;
    bool has_vba = false;
};

void to_json(Json& out, const EditBatchSummary& summary);

// Every `slide_index` names a slide in the order before the batch, whatever
// a reorder in the same batch does.
Result<EditBatchSummary> apply_edit_batch(const std::string& input, const std::string& output,
                                          const std::vector<EditOperation>& operations);

struct ApplyEditBatch {
    Path input, output;
    JsonValue<std::vector<EditOperation>> edits;
    static constexpr auto fields = field_table(field("input", &ApplyEditBatch::input),
                                               field("output", &ApplyEditBatch::output),
                                               field("edits_json", &ApplyEditBatch::edits));
};
inline Result<EditBatchSummary> apply_edit_batch(const ApplyEditBatch& request) {
    return apply_edit_batch(request.input, request.output, request.edits.value);
}

}  // namespace zandrel
