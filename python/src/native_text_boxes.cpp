// Text boxes on a slide and in its groups.
#include "entry_points.hpp"
#include "shape_operations.hpp"

namespace zandrel::python {

// Every text box row, whether for the slide, a group or a nested group, is served by
// add_slide_text_box_impl.
std::span<const EntryPoint> native_text_boxes_entry_points() {
    // The six request types can reach one core because each is, or derives from, that core's
    // request type; their fields decide the Python parameters.
    static const std::vector<EntryPoint> entries = {
        entry<AddTextBox>("add_slide_text_box_json", add_slide_text_box_impl),
        entry<AddTextBoxWithText>("add_slide_text_box_with_text_json", add_slide_text_box_impl),
        entry<AddGroupTextBoxWithText>("add_slide_group_text_box_with_text_json", add_slide_text_box_impl),
        entry<AddNestedGroupTextBoxWithText>("add_slide_nested_group_text_box_with_text_json",
                                             add_slide_text_box_impl),
        entry<AddDeeperNestedGroupTextBoxWithText>("add_slide_deeper_nested_group_text_box_with_text_json",
                                                   add_slide_text_box_impl),
        entry<AddNestedGroupTextBoxInNewGroupWithText>("add_slide_nested_group_text_box_in_new_group_with_text_json",
                                                       add_slide_text_box_impl),
    };
    // The span views a static table that is built once and stays valid after return.
    return entries;
}

}  // namespace zandrel::python
