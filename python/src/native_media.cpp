// Pictures, movies and OLE objects: adding them to a slide or a group, and
// replacing the image behind a relationship id.
#include "entry_points.hpp"
#include "media_operations.hpp"

namespace zandrel::python {

// Lists the media entry points as rows that pair a Python-visible name with a request type and a
// core function; the request type's field table gives each row its parameter list.
std::span<const EntryPoint> native_media_entry_points() {
    // Request types that share one core, such as the five image ones, compile here only because
    // each one is that core's request type or derives from a base that declares it as
    // core_request; they differ in their parameters and fixed fields.
    static const std::vector<EntryPoint> entries = {
        entry<ReplaceImageOnEverySlide>("replace_slide_image_json", replace_slide_image_inner),
        entry<ReplaceImageAtIndex>("replace_slide_image_at_index_json", replace_slide_image_inner),
        entry<AddSlideImage>("add_slide_image_json", add_slide_image),
        entry<AddGroupImage>("add_slide_group_image_json", add_slide_image),
        entry<AddNestedGroupImage>("add_slide_nested_group_image_json", add_slide_image),
        entry<AddDeeperNestedGroupImage>("add_slide_deeper_nested_group_image_json", add_slide_image),
        entry<AddNestedGroupImageInNewGroup>("add_slide_nested_group_image_in_new_group_json", add_slide_image),
        entry<AddMovie>("add_slide_movie_json", add_slide_movie),
        entry<AddSlideOleObject>("add_slide_ole_object_json", add_slide_ole_object_with_target),
        entry<AddGroupOleObject>("add_slide_group_ole_object_json", add_slide_ole_object_with_target),
        entry<AddNestedGroupOleObject>("add_slide_nested_group_ole_object_json", add_slide_ole_object_with_target),
        entry<AddDeeperNestedGroupOleObject>("add_slide_deeper_nested_group_ole_object_json",
                                             add_slide_ole_object_with_target),
        entry<AddNestedGroupOleObjectInNewGroup>("add_slide_nested_group_ole_object_in_new_group_json",
                                                 add_slide_ole_object_with_target),
    };
    // The span views a static vector that lives until the program ends, so it stays valid after
    // return, and the rows keep the order listed above.
    return entries;
}

}  // namespace zandrel::python
