// Placeholders, auto shapes and connectors on a slide.
#include "entry_points.hpp"
#include "placeholder_shapes.hpp"
#include "shape_operations.hpp"

namespace zandrel::python {

// Each row here converts its Python arguments into its request type, sets that type's fixed fields
// first, and then calls the core with the interpreter lock released.
std::span<const EntryPoint> native_shapes_entry_points() {
    // The three auto shape rows share one core and the two connector rows share another; each of
    // those request types must be, or derive from, its core's request type.
    static const std::vector<EntryPoint> entries = {
        entry<AddSlidePlaceholderShape>("add_slide_placeholder_shape_json", add_slide_placeholder_shape),
        entry<AddSlidePlaceholderShapes>("add_slide_placeholder_shapes_json", add_slide_placeholder_shapes),
        entry<AddSlideLayoutPlaceholders>("add_slide_layout_placeholders_json", add_slide_layout_placeholders),
        entry<AddAutoShape>("add_slide_auto_shape_json", add_slide_auto_shape_impl),
        entry<AddAutoShapeWithText>("add_slide_auto_shape_with_text_json", add_slide_auto_shape_impl),
        entry<AddAutoShapeWithOptions>("add_slide_auto_shape_with_options_json", add_slide_auto_shape_impl),
        entry<AddConnector>("add_slide_connector_json", add_slide_connector_impl),
        entry<AddConnectedConnector>("add_slide_connected_connector_json", add_slide_connector_impl),
        entry<AddConnectedConnectorWithAutoShapes>("add_slide_connected_connector_with_auto_shapes_json",
                                                   add_slide_connected_connector_with_auto_shapes),
    };
    // The vector is built once, so the span stays valid.
    return entries;
}

}  // namespace zandrel::python
