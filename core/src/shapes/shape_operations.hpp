// Adding shapes to a slide, or to a group of it, and grouping a group's
// existing children. Each operation checks what it can before touching a
// file (presets, guide names, value ranges), opens the package, finds the
// slide and the target, gives the new shape the next free id of the slide,
// splices its markup in and writes the package with only that slide part
// replaced; every other entry is copied raw.
//
// Errors: InvalidInput for bad values and for a slide, group or child that is
// not there (messages of the splice); Io, Zip and Xml from the package.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "package_writer.hpp"
#include "result.hpp"
#include "shape_records.hpp"
#include "shape_requests.hpp"
#include "shape_splice.hpp"

namespace zandrel {

using SlideSplice = std::function<Result<SplicedSlide>(std::string_view slide)>;

// A package written with one slide spliced, not yet at its output path.
struct SplicedPackage {
    WrittenPackage written;
    std::string slide_part;
    std::uint64_t shape_id = 0;
};

// Creates the output's folders, finds the slide in presentation order
// (`read_slide_at_index`), splices it and writes the package with only that
// part replaced; every other entry is copied raw.
Result<SplicedPackage> splice_slide_part(const std::string& input, const std::string& output,
                                         std::uint64_t slide_index, const SlideSplice& splice);

Result<TextBoxAddSummary> add_slide_text_box_impl(const AddTextBox& request);
Result<AutoShapeAddSummary> add_slide_auto_shape_impl(const AddAutoShape& request);
Result<ConnectorAddSummary> add_slide_connector_impl(const AddConnector& request);
// Reports the connector's id and preset.
Result<ConnectorAddSummary> add_slide_connected_connector_with_auto_shapes(
    const AddConnectedConnectorWithAutoShapes& request);
Result<FreeformShapeAddSummary> add_slide_freeform_shape_impl(const AddFreeformShape& request);
Result<GroupShapeAddSummary> add_slide_group_shape(const AddGroupShape& request);
Result<GroupShapeAddSummary> group_slide_existing_group_children(const GroupExistingChildren& request);

}  // namespace zandrel
