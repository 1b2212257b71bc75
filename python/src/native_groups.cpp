// The module's own block: auto shapes, connectors and freeform shapes in
// groups, empty groups, and grouping existing shapes.
#include "entry_points.hpp"
#include "shape_operations.hpp"

namespace zandrel::python {

// Called by exec_module last of the five blocks, so these rows take the highest slot numbers when
// the module is first loaded.
std::span<const EntryPoint> native_group_entry_points() {
    // Kept static because method_def keys registrations by each row's address and slot_entries
    // calls through that pointer for the life of the process. The 23 rows here count toward the
    // 128 trampoline slots together with the other blocks, and another row in any block brings
    // that limit closer. Many rows share a core function (add_slide_auto_shape_impl,
    // add_slide_connector_impl, add_slide_group_shape, group_slide_existing_group_children,
    // add_slide_freeform_shape_impl). Each keeps its own request type, and so its own parameter
    // list and Python name.
    static const std::vector<EntryPoint> entries = {
        entry<AddGroupAutoShapeWithText>("add_slide_group_auto_shape_with_text_json", add_slide_auto_shape_impl),
        entry<AddNestedGroupAutoShapeWithText>("add_slide_nested_group_auto_shape_with_text_json",
                                               add_slide_auto_shape_impl),
        entry<AddDeeperNestedGroupAutoShapeWithText>("add_slide_deeper_nested_group_auto_shape_with_text_json",
                                                     add_slide_auto_shape_impl),
        entry<AddNestedGroupAutoShapeInNewGroupWithText>(
            "add_slide_nested_group_auto_shape_in_new_group_with_text_json", add_slide_auto_shape_impl),
        entry<AddGroupConnector>("add_slide_group_connector_json", add_slide_connector_impl),
        entry<AddConnectedGroupConnector>("add_slide_connected_group_connector_json", add_slide_connector_impl),
        entry<AddConnectedGroupConnectorWithAutoShapes>("add_slide_connected_group_connector_with_auto_shapes_json",
                                                        add_slide_connected_connector_with_auto_shapes),
        entry<AddNestedGroupConnector>("add_slide_nested_group_connector_json", add_slide_connector_impl),
        entry<AddDeeperNestedGroupConnector>("add_slide_deeper_nested_group_connector_json", add_slide_connector_impl),
        entry<AddNestedGroupConnectorInNewGroup>("add_slide_nested_group_connector_in_new_group_json",
                                                 add_slide_connector_impl),
        entry<AddGroupShape>("add_slide_group_shape_json", add_slide_group_shape),
        entry<AddNestedGroupShape>("add_slide_nested_group_shape_json", add_slide_group_shape),
        entry<AddGroupShapeToNestedGroup>("add_slide_group_shape_to_nested_group_json", add_slide_group_shape),
        entry<AddGroupShapeToDeeperNestedGroup>("add_slide_group_shape_to_deeper_nested_group_json",
                                                add_slide_group_shape),
        entry<GroupExistingGroupChildren>("group_slide_existing_group_children_json",
                                          group_slide_existing_group_children),
        entry<GroupExistingNestedGroupChildren>("group_slide_existing_nested_group_children_json",
                                                group_slide_existing_group_children),
        entry<GroupExistingDeeperNestedGroupChildren>("group_slide_existing_deeper_nested_group_children_json",
                                                      group_slide_existing_group_children),
        entry<AddFreeformShape>("add_slide_freeform_shape_json", add_slide_freeform_shape_impl),
        entry<AddFreeformShapeWithText>("add_slide_freeform_shape_with_text_json", add_slide_freeform_shape_impl),
        entry<AddGroupFreeformShapeWithText>("add_slide_group_freeform_shape_with_text_json",
                                             add_slide_freeform_shape_impl),
        entry<AddNestedGroupFreeformShapeWithText>("add_slide_nested_group_freeform_shape_with_text_json",
                                                   add_slide_freeform_shape_impl),
        entry<AddDeeperNestedGroupFreeformShapeWithText>("add_slide_deeper_nested_group_freeform_shape_with_text_json",
                                                         add_slide_freeform_shape_impl),
        entry<AddNestedGroupFreeformShapeInNewGroupWithText>(
            "add_slide_nested_group_freeform_shape_in_new_group_with_text_json", add_slide_freeform_shape_impl),
    };
    // Row order here is the order the functions are added to the module.
    return entries;
}

}  // namespace zandrel::python
