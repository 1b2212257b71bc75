// The requests of the picture, movie and OLE object operations, one struct
// per entry point; structs derived from one base differ only in their field
// tables (see shape_requests.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "request_fields.hpp"
#include "shape_arguments.hpp"
#include "shape_requests.hpp"

namespace zandrel {

// ------------------------------------------------------------------ pictures

struct AddImage {
    using core_request = AddImage;
    // Every derived request below has the same members. They differ only in their static field
    // tables.
    Path input, output;
    std::uint64_t slide_index = 0;
    ShapeTarget target;
    Path image_path;
    Rect box;
};

// The table is built by concatenating three parts: the slide fields, the target fields chosen by
// `target`, then image_path and box. Each derived request passes a different ShapeTarget table, or
// an empty tuple for none.
template <class TargetTable>
constexpr auto image_fields(const TargetTable& target) {
    return std::tuple_cat(slide_fields<AddImage>(), target_fields<AddImage>(target),
                          field_table(field("image_path", &AddImage::image_path), field("", &AddImage::box)));
}

// An empty tuple adds no target fields, so this request fills only the slide fields, image_path
// and box.
struct AddSlideImage : AddImage {
    static constexpr auto fields = image_fields(std::tuple<>{});
};
struct AddGroupImage : AddImage {
    // The remaining variants use the ShapeTarget tables for group depths 1 to 3 or for a new
    // group. Their core_request is still AddImage.
    static constexpr auto fields = image_fields(ShapeTarget::group_depth_1_fields);
};
struct AddNestedGroupImage : AddImage {
    static constexpr auto fields = image_fields(ShapeTarget::group_depth_2_fields);
};
struct AddDeeperNestedGroupImage : AddImage {
    static constexpr auto fields = image_fields(ShapeTarget::group_depth_3_fields);
};
struct AddNestedGroupImageInNewGroup : AddImage {
    static constexpr auto fields = image_fields(ShapeTarget::new_group_fields);
};

// The image parts one relationship id points at get the bytes of a file:
// on every slide that has the id, or on the slide at `slide_index` only.
struct ReplaceImage {
    using core_request = ReplaceImage;
    Path input, output;
    // This field stays unset when no table fills it. ReplaceImageOnEverySlide lists no
    // slide_index, so it leaves the field empty. ReplaceImageAtIndex declares it through
    // required_field.
    std::optional<std::uint64_t> slide_index;
    std::string relationship_id;
    Path image_path;
};

// This table lists input and output itself rather than using slide_fields, so slide_index is never
// filled here.
struct ReplaceImageOnEverySlide : ReplaceImage {
    static constexpr auto fields =
        field_table(field("input", &ReplaceImage::input), field("output", &ReplaceImage::output),
                    field("relationship_id", &ReplaceImage::relationship_id),
                    field("image_path", &ReplaceImage::image_path));
};
struct ReplaceImageAtIndex : ReplaceImage {
    static constexpr auto fields =
        field_table(field("input", &ReplaceImage::input), field("output", &ReplaceImage::output),
                    required_field("slide_index", &ReplaceImage::slide_index),
                    field("relationship_id", &ReplaceImage::relationship_id),
                    field("image_path", &ReplaceImage::image_path));
};

// -------------------------------------------------------------------- movies

struct AddMovie {
    using core_request = AddMovie;
    Path input, output;
    std::uint64_t slide_index = 0;
    Path movie_path;
    std::optional<Path> poster_frame_path;  // none: the built-in one-pixel PNG
    Rect box;
    std::string mime_type;

    // AddMovie has no ShapeTarget member and no derived variants. Its one table is the slide
    // fields plus its own four fields, in this order.
    static constexpr auto fields = std::tuple_cat(
        slide_fields<AddMovie>(),
        field_table(field("movie_path", &AddMovie::movie_path), field("poster_frame_path", &AddMovie::poster_frame_path),
                    field("", &AddMovie::box), field("mime_type", &AddMovie::mime_type)));
};

// --------------------------------------------------------------- OLE objects

struct AddOleObject {
    using core_request = AddOleObject;
    Path input, output;
    std::uint64_t slide_index = 0;
    ShapeTarget target;
    Path object_path;
    std::string prog_id;
    Rect box;
    std::optional<Path> icon_path;  // none: the built-in one-pixel PNG
    // These two fields are set only through the icon_cx_emu and icon_cy_emu entries of the table.
    // They stay 0 when those entries are not filled.
    std::uint64_t icon_cx_emu = 0;
    std::uint64_t icon_cy_emu = 0;
};

template <class TargetTable>
constexpr auto ole_object_fields(const TargetTable& target) {
    using R = AddOleObject;
    // This follows the same pattern as image_fields: the slide fields, then the chosen target
    // fields, then the object's own fields in this order.
    return std::tuple_cat(slide_fields<R>(), target_fields<R>(target),
                          field_table(field("object_path", &R::object_path), field("prog_id", &R::prog_id),
                                      field("", &R::box), field("icon_path", &R::icon_path),
                                      field("icon_cx_emu", &R::icon_cx_emu), field("icon_cy_emu", &R::icon_cy_emu)));
}

struct AddSlideOleObject : AddOleObject {
    static constexpr auto fields = ole_object_fields(std::tuple<>{});
};
struct AddGroupOleObject : AddOleObject {
    static constexpr auto fields = ole_object_fields(ShapeTarget::group_depth_1_fields);
};
struct AddNestedGroupOleObject : AddOleObject {
    static constexpr auto fields = ole_object_fields(ShapeTarget::group_depth_2_fields);
};
struct AddDeeperNestedGroupOleObject : AddOleObject {
    static constexpr auto fields = ole_object_fields(ShapeTarget::group_depth_3_fields);
};
struct AddNestedGroupOleObjectInNewGroup : AddOleObject {
    static constexpr auto fields = ole_object_fields(ShapeTarget::new_group_fields);
};

}  // namespace zandrel
