/*
 * Carries out the shape additions and the grouping of existing children on one slide of a package.
 * Each shape operation checks its request, wraps its markup builder in a NewShapes whose callback
 * takes the first id, and passes it to add_shapes. add_shapes builds the markup once before any
 * file work, then runs splice_slide_part with a callback that splices the shapes into the slide
 * XML. Grouping existing children calls splice_slide_part directly with its own callback. The
 * written package then goes to commit_output, together with a summary built from the facts
 * gathered while writing it.
 */
#include "shape_operations.hpp"

#include <functional>
#include <optional>
#include <string>

#include "output_file.hpp"
#include "package_reader.hpp"
#include "package_writer.hpp"
#include "shape_grouping.hpp"
#include "shape_ids.hpp"
#include "shape_splice.hpp"
#include "slide_order.hpp"

namespace zandrel {

Result<SplicedPackage> splice_slide_part(const std::string& input, const std::string& output,
                                         std::uint64_t slide_index, const SlideSplice& splice) {
    // The folders are made before the input is opened, so a failure here stops the operation
    // before anything is read.
    ZANDREL_CHECK(create_parent_directories(output));
    ZANDREL_TRY(ZipReader archive, open_package(input));
    // slide_index counts slides in presentation order. The part name found here is both the entry
    // that gets replaced and the one the summary reports.
    ZANDREL_TRY(SlideText slide, read_slide_at_index(archive, slide_index));
    // The callback gets the slide's XML text and returns the new XML and the id to report. An
    // error from it ends the operation before anything is written.
    ZANDREL_TRY(SplicedSlide spliced, splice(slide.text));
    // Only slide.part is swapped for the spliced XML. The archive is still open at this point
    // because the other entries are copied from it.
    ZANDREL_TRY(WrittenPackage written,
                write_package_with_replaced_part(archive, output, slide.part, std::move(spliced.xml)));
    // slide.part is moved only here, after the write has used it.
    return SplicedPackage{std::move(written), std::move(slide.part), spliced.shape_id};
}

namespace {

// Shared by every shape addition. The markup callback in shapes runs once up front, then
// add_shapes_to_slide_xml receives the same shapes together with the target.
Result<SplicedPackage> add_shapes(const std::string& input, const std::string& output, std::uint64_t slide_index,
                                  const ShapeTarget& target, const NewShapes& shapes) {
    // built once with a stand-in id before any file is touched, so whatever
    // the builders refuse (text, paths, values) is refused first
    ZANDREL_CHECK(shapes.markup(1));
    // The lambda captures target and shapes by reference. It runs inside this call, while both are
    // still alive.
    return splice_slide_part(input, output, slide_index, [&](std::string_view slide) {
        return add_shapes_to_slide_xml(slide, target, shapes);
    });
}

// part_count and has_vba come from the facts gathered while writing. The slide part and shape id
// come from the splice.
Result<ShapeAddSummary> commit_shape(const std::string& output, std::uint64_t slide_index, SplicedPackage added) {
    const PackageFacts& facts = added.written.facts;
    return commit_output(added.written.output, ShapeAddSummary{output, slide_index, std::move(added.slide_part),
                                                               added.shape_id, facts.part_count, facts.has_vba});
}

// Works as commit_shape does and adds a copy of preset. The copy is needed because preset is only
// a view of the request's field.
Result<PresetShapeAddSummary> commit_preset_shape(const std::string& output, std::uint64_t slide_index,
                                                  std::string_view preset, SplicedPackage added) {
    const PackageFacts& facts = added.written.facts;
    return commit_output(added.written.output,
                         PresetShapeAddSummary{output, slide_index, std::move(added.slide_part), std::string(preset),
                                               added.shape_id, facts.part_count, facts.has_vba});
}

// Only the glue values that are present get range-checked, so an empty Glue passes. The prefix
// names the value in errors: with prefix "begin_", a bad shape id is reported as begin_shape_id.
Status check_glue(const Glue& glue, std::string_view prefix) {
    const std::string name(prefix);
    if (glue.shape_id) ZANDREL_CHECK(check_unsigned_int(name + "shape_id", *glue.shape_id));
    if (glue.cxn_pt_idx) ZANDREL_CHECK(check_unsigned_int(name + "cxn_pt_idx", *glue.cxn_pt_idx));
    return {};
}

}  // namespace

Result<TextBoxAddSummary> add_slide_text_box_impl(const AddTextBox& request) {
    // Only the box is checked here. Problems with the text surface from the builder's first run in
    // add_shapes.
    ZANDREL_CHECK(check_rect(request.box));
    NewShapes text_box{1, 0, [&](std::uint64_t id) { return text_box_shape_xml(id, request.box, request.text); }};
    ZANDREL_TRY(SplicedPackage added,
                add_shapes(request.input, request.output, request.slide_index, request.target, text_box));
    return commit_shape(request.output, request.slide_index, std::move(added));
}

Result<AutoShapeAddSummary> add_slide_auto_shape_impl(const AddAutoShape& request) {
    // The preset is checked first, through its display name, so an unsupported preset is reported
    // before bad guides or a bad box. The name views constant tables, so the lambda below can hold
    // it.
    ZANDREL_TRY(std::string_view display_name, auto_shape_display_name(request.preset_geometry));
    // adjustment_guides.value is the list parsed from the caller's JSON text.
    ZANDREL_CHECK(check_adjustment_guides(request.adjustment_guides.value));
    ZANDREL_CHECK(check_rect(request.box));
    NewShapes auto_shape{1, 0, [&](std::uint64_t id) {
                             return auto_shape_xml(id, display_name, request.preset_geometry, request.box,
                                                   request.text, request.adjustment_guides.value);
                         }};
    ZANDREL_TRY(SplicedPackage added,
                add_shapes(request.input, request.output, request.slide_index, request.target, auto_shape));
    // The summary repeats the preset exactly as the caller gave it.
    return commit_preset_shape(request.output, request.slide_index, request.preset_geometry, std::move(added));
}

Result<ConnectorAddSummary> add_slide_connector_impl(const AddConnector& request) {
    // Only the check matters here; the returned label is discarded.
    ZANDREL_CHECK(connector_preset_geometry(request.preset_geometry));
    // The prefixes name the failing end in error messages.
    ZANDREL_CHECK(check_point(request.ends.begin, "begin_"));
    ZANDREL_CHECK(check_point(request.ends.end, "end_"));
    ZANDREL_CHECK(check_glue(request.begin_glue, "begin_"));
    ZANDREL_CHECK(check_glue(request.end_glue, "end_"));
    // Each Glue is converted by glue_connection when the markup is built, not while the request is
    // checked.
    NewShapes connector{1, 0, [&](std::uint64_t id) {
                            return connector_shape_xml(id, request.preset_geometry, request.ends,
                                                       glue_connection(request.begin_glue),
                                                       glue_connection(request.end_glue));
                        }};
    ZANDREL_TRY(SplicedPackage added,
                add_shapes(request.input, request.output, request.slide_index, request.target, connector));
    return commit_preset_shape(request.output, request.slide_index, request.preset_geometry, std::move(added));
}

Result<ConnectorAddSummary> add_slide_connected_connector_with_auto_shapes(
    const AddConnectedConnectorWithAutoShapes& request) {
    // Both shape presets are checked before the connector's, which decides which error a caller
    // sees first.
    ZANDREL_TRY(std::string_view begin_name, auto_shape_display_name(request.begin_preset_geometry));
    ZANDREL_TRY(std::string_view end_name, auto_shape_display_name(request.end_preset_geometry));
    ZANDREL_CHECK(connector_preset_geometry(request.connector_preset_geometry));
    ZANDREL_CHECK(check_rect(request.begin_box, "begin_"));
    ZANDREL_CHECK(check_rect(request.end_box, "end_"));
    ZANDREL_CHECK(check_point(request.connector.begin, "connector_begin_"));
    ZANDREL_CHECK(check_point(request.connector.end, "connector_end_"));
    // Unlike Glue, these indices are always present, so they are always checked.
    ZANDREL_CHECK(check_unsigned_int("begin_cxn_pt_idx", request.begin_cxn_pt_idx));
    ZANDREL_CHECK(check_unsigned_int("end_cxn_pt_idx", request.end_cxn_pt_idx));
    // the begin shape takes the first id, the end shape the next, the
    // connector glued to both the one after
    NewShapes joined{3, 2, [&](std::uint64_t first_id) -> Result<std::string> {
                         // Neither auto shape gets text or adjustment guides: it is given nullopt
                         // and an empty list.
                         ZANDREL_TRY(std::string begin, auto_shape_xml(first_id, begin_name, request.begin_preset_geometry,
                                                                       request.begin_box, std::nullopt, {}));
                         ZANDREL_TRY(std::string end, auto_shape_xml(first_id + 1, end_name, request.end_preset_geometry,
                                                                     request.end_box, std::nullopt, {}));
                         // With first_id 7, the begin shape is 7, the end shape 8, and the
                         // connector 9, glued to 7 and 8 at the given connection-point indices.
                         ZANDREL_TRY(std::string connector,
                                     connector_shape_xml(first_id + 2, request.connector_preset_geometry,
                                                         request.connector,
                                                         Connection{first_id, request.begin_cxn_pt_idx},
                                                         Connection{first_id + 1, request.end_cxn_pt_idx}));
                         // The markup is ordered begin, end, connector. An error from any of the
                         // three builders drops all of them.
                         return begin + end + connector;
                     }};
    ZANDREL_TRY(SplicedPackage added,
                add_shapes(request.input, request.output, request.slide_index, request.target, joined));
    return commit_preset_shape(request.output, request.slide_index, request.connector_preset_geometry,
                               std::move(added));
}

Result<FreeformShapeAddSummary> add_slide_freeform_shape_impl(const AddFreeformShape& request) {
    // Only the box is checked here. path_w, path_h and the operations reach freeform_shape_xml
    // unchecked, so its first run in add_shapes is where they can be refused.
    ZANDREL_CHECK(check_rect(request.box));
    NewShapes freeform{1, 0, [&](std::uint64_t id) {
                           return freeform_shape_xml(id, request.box, request.path_w, request.path_h,
                                                     request.operations.value, request.text);
                       }};
    ZANDREL_TRY(SplicedPackage added,
                add_shapes(request.input, request.output, request.slide_index, request.target, freeform));
    return commit_shape(request.output, request.slide_index, std::move(added));
}

Result<GroupShapeAddSummary> add_slide_group_shape(const AddGroupShape& request) {
    // No request value reaches this builder, so nothing needs checking before the file work.
    NewShapes group{1, 0, [](std::uint64_t id) -> Result<std::string> { return empty_group_shape_xml(id); }};
    ZANDREL_TRY(SplicedPackage added,
                add_shapes(request.input, request.output, request.slide_index, request.target, group));
    return commit_shape(request.output, request.slide_index, std::move(added));
}

Result<GroupShapeAddSummary> group_slide_existing_group_children(const GroupExistingChildren& request) {
    // The indices are checked before the package is opened.
    ZANDREL_CHECK(check_child_indices(request.child_indices));
    // No new markup is built ahead of time, so this skips add_shapes and calls splice_slide_part
    // directly. The id it reports comes from the splice.
    ZANDREL_TRY(SplicedPackage added,
                splice_slide_part(request.input, request.output, request.slide_index, [&](std::string_view slide) {
                    return group_existing_children_in_slide_xml(slide, request.group, request.child_indices);
                }));
    return commit_shape(request.output, request.slide_index, std::move(added));
}

}  // namespace zandrel
