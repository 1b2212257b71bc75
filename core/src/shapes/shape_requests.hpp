// The requests of the shape operations, one struct per entry point. A base
// struct per shape kind holds every value its operation takes; the structs
// derived from it differ only in their field tables: which values callers
// pass, in which order, and which are fixed (the target of the shape, a text
// that must be given). Members a table leaves out keep their defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "request_fields.hpp"
#include "shape_arguments.hpp"
#include "shape_builders.hpp"

namespace zandrel {

// input, output, slide_index: the head of every shape request's table.
template <class Request>
constexpr auto slide_fields() {
    // Every table in this file begins with these three fields, so callers always give input,
    // output and slide_index first, in that order. AddConnectedConnectorWithAutoShapes depends on
    // there being exactly three.
    return field_table(field("input", &Request::input), field("output", &Request::output),
                       field("slide_index", &Request::slide_index));
}

// The fields of a shape target: none for the slide's tree, else the group
// address of its depth.
template <class Request, class TargetTable>
constexpr auto target_fields(const TargetTable& table) {
    // The branch is chosen at compile time because the two branches build tables of different
    // types. An empty target table leaves target at its default, the slide's tree. Otherwise the
    // whole address is read as one group field under an empty name.
    if constexpr (std::tuple_size_v<TargetTable> == 0)
        return field_table();
    else
        return field_table(group_field("", &Request::target, table));
}

// ---------------------------------------------------------------- text boxes

struct AddTextBox {
    using core_request = AddTextBox;
    // input is the package that is read and output the one written; the operations also create
    // output's folders.
    Path input, output;
    std::uint64_t slide_index = 0;
    // The base table has no target field, so the plain text box keeps its default target.
    ShapeTarget target;
    Rect box;
    std::optional<std::string> text;  // none: one empty paragraph

    // The box is named "" here, whereas other tables give boxes names such as "begin_" and "end_",
    // which the operations also use as error prefixes. text is not in this table, so it stays
    // none.
    static constexpr auto fields = std::tuple_cat(slide_fields<AddTextBox>(), field_table(field("", &AddTextBox::box)));
};

template <class TargetTable>
constexpr auto text_box_with_text_fields(const TargetTable& target) {
    // After the slide fields come the target, the box and then the text. required_field makes text
    // a value the caller must give, unlike the optional text of AddAutoShapeWithOptions.
    return std::tuple_cat(slide_fields<AddTextBox>(), target_fields<AddTextBox>(target),
                          field_table(field("", &AddTextBox::box), required_field("text", &AddTextBox::text)));
}

// With no target fields, the shape goes into the slide's tree.
struct AddTextBoxWithText : AddTextBox {
    static constexpr auto fields = text_box_with_text_fields(std::tuple<>{});
};
// This struct and the three after it differ only in which ShapeTarget table they pass: depth 1, 2,
// 3, or the new-group table.
struct AddGroupTextBoxWithText : AddTextBox {
    static constexpr auto fields = text_box_with_text_fields(ShapeTarget::group_depth_1_fields);
};
struct AddNestedGroupTextBoxWithText : AddTextBox {
    static constexpr auto fields = text_box_with_text_fields(ShapeTarget::group_depth_2_fields);
};
struct AddDeeperNestedGroupTextBoxWithText : AddTextBox {
    static constexpr auto fields = text_box_with_text_fields(ShapeTarget::group_depth_3_fields);
};
struct AddNestedGroupTextBoxInNewGroupWithText : AddTextBox {
    static constexpr auto fields = text_box_with_text_fields(ShapeTarget::new_group_fields);
};

// --------------------------------------------------------------- auto shapes

struct AddAutoShape {
    using core_request = AddAutoShape;
    Path input, output;
    std::uint64_t slide_index = 0;
    ShapeTarget target;
    std::string preset_geometry;
    Rect box;
    std::optional<std::string> text;  // none: one centred empty paragraph
    // Filled from the JSON text of adjustment_guides_json: an array of [name, value] pairs, each
    // value a signed 64-bit integer, for example [["adj", 25000]]. Tables without that field leave
    // it at its default.
    JsonValue<std::vector<AdjustmentGuide>> adjustment_guides;

    // The base table has no target, text or guides.
    static constexpr auto fields =
        std::tuple_cat(slide_fields<AddAutoShape>(),
                       field_table(field("preset_geometry", &AddAutoShape::preset_geometry), field("", &AddAutoShape::box)));
};

template <class TargetTable>
constexpr auto auto_shape_with_text_fields(const TargetTable& target) {
    return std::tuple_cat(slide_fields<AddAutoShape>(), target_fields<AddAutoShape>(target),
                          field_table(field("preset_geometry", &AddAutoShape::preset_geometry),
                                      field("", &AddAutoShape::box), required_field("text", &AddAutoShape::text)));
}

struct AddAutoShapeWithText : AddAutoShape {
    static constexpr auto fields = auto_shape_with_text_fields(std::tuple<>{});
};
// This is the only auto shape table that takes guides. Its text is optional rather than required,
// and it has no target fields.
struct AddAutoShapeWithOptions : AddAutoShape {
    static constexpr auto fields = std::tuple_cat(
        slide_fields<AddAutoShape>(),
        field_table(field("preset_geometry", &AddAutoShape::preset_geometry), field("", &AddAutoShape::box),
                    field("text", &AddAutoShape::text),
                    field("adjustment_guides_json", &AddAutoShape::adjustment_guides)));
};
// The group variants take required text and a target, but no guides.
struct AddGroupAutoShapeWithText : AddAutoShape {
    static constexpr auto fields = auto_shape_with_text_fields(ShapeTarget::group_depth_1_fields);
};
struct AddNestedGroupAutoShapeWithText : AddAutoShape {
    static constexpr auto fields = auto_shape_with_text_fields(ShapeTarget::group_depth_2_fields);
};
struct AddDeeperNestedGroupAutoShapeWithText : AddAutoShape {
    static constexpr auto fields = auto_shape_with_text_fields(ShapeTarget::group_depth_3_fields);
};
struct AddNestedGroupAutoShapeInNewGroupWithText : AddAutoShape {
    static constexpr auto fields = auto_shape_with_text_fields(ShapeTarget::new_group_fields);
};

// ---------------------------------------------------------------- connectors

struct AddConnector {
    using core_request = AddConnector;
    Path input, output;
    std::uint64_t slide_index = 0;
    ShapeTarget target;
    std::string preset_geometry;
    // Given under the empty name in connector tables. AddConnectedConnectorWithAutoShapes reads
    // its ends under "connector_" instead.
    ConnectorEnds ends;
    // Both glue members are checked only when present, so tables without glue fields pass
    // check_glue unchanged.
    Glue begin_glue;
    Glue end_glue;

    static constexpr auto fields =
        std::tuple_cat(slide_fields<AddConnector>(),
                       field_table(field("preset_geometry", &AddConnector::preset_geometry), field("", &AddConnector::ends)));
};

template <class TargetTable>
constexpr auto connector_fields(const TargetTable& target) {
    return std::tuple_cat(slide_fields<AddConnector>(), target_fields<AddConnector>(target),
                          field_table(field("preset_geometry", &AddConnector::preset_geometry),
                                      field("", &AddConnector::ends)));
}

template <class TargetTable>
constexpr auto connected_connector_fields(const TargetTable& target) {
    // Glue comes last, under the begin_ and end_ prefixes that check_glue also puts in its error
    // names, such as begin_shape_id.
    return std::tuple_cat(connector_fields(target), field_table(field("begin_", &AddConnector::begin_glue),
                                                                field("end_", &AddConnector::end_glue)));
}

// The slide's tree is the target and glue is taken.
struct AddConnectedConnector : AddConnector {
    static constexpr auto fields = connected_connector_fields(std::tuple<>{});
};
// This table and the nested ones below take a target but no glue fields, so both glues keep their
// defaults. Only the depth-1 table has a glued variant.
struct AddGroupConnector : AddConnector {
    static constexpr auto fields = connector_fields(ShapeTarget::group_depth_1_fields);
};
struct AddConnectedGroupConnector : AddConnector {
    static constexpr auto fields = connected_connector_fields(ShapeTarget::group_depth_1_fields);
};
struct AddNestedGroupConnector : AddConnector {
    static constexpr auto fields = connector_fields(ShapeTarget::group_depth_2_fields);
};
struct AddDeeperNestedGroupConnector : AddConnector {
    static constexpr auto fields = connector_fields(ShapeTarget::group_depth_3_fields);
};
struct AddNestedGroupConnectorInNewGroup : AddConnector {
    static constexpr auto fields = connector_fields(ShapeTarget::new_group_fields);
};

// Two auto shapes and a connector glued to both: the begin shape gets the
// next free id n, the end shape n + 1, the connector n + 2.
struct AddConnectedConnectorWithAutoShapes {
    using core_request = AddConnectedConnectorWithAutoShapes;
    Path input, output;
    std::uint64_t slide_index = 0;
    ShapeTarget target;
    std::string begin_preset_geometry;
    Rect begin_box;
    std::string end_preset_geometry;
    Rect end_box;
    std::string connector_preset_geometry;
    ConnectorEnds connector;
    // These are plain integers, not optional, so both ends are always glued and the operation
    // range-checks them.
    std::uint64_t begin_cxn_pt_idx = 0;
    std::uint64_t end_cxn_pt_idx = 0;

    using Self = AddConnectedConnectorWithAutoShapes;
    // Order: begin preset and box, end preset and box, connector preset and ends, then the two
    // indices. There are no target fields, so all three shapes go into the slide's tree.
    static constexpr auto fields = std::tuple_cat(
        slide_fields<Self>(),
        field_table(field("begin_preset_geometry", &Self::begin_preset_geometry), field("begin_", &Self::begin_box),
                    field("end_preset_geometry", &Self::end_preset_geometry), field("end_", &Self::end_box),
                    field("connector_preset_geometry", &Self::connector_preset_geometry),
                    field("connector_", &Self::connector), field("begin_cxn_pt_idx", &Self::begin_cxn_pt_idx),
                    field("end_cxn_pt_idx", &Self::end_cxn_pt_idx)));
};

struct AddConnectedGroupConnectorWithAutoShapes : AddConnectedConnectorWithAutoShapes {
    using Base = AddConnectedConnectorWithAutoShapes;
    // Drops the first three entries of Base::fields, the slide fields, and keeps the rest, so the
    // depth-1 target sits between the slide fields and the shape fields. If slide_fields ever
    // yields a different number of fields, the wrong entries would be dropped.
    static constexpr auto fields = std::tuple_cat(slide_fields<Base>(),
                                                  target_fields<Base>(ShapeTarget::group_depth_1_fields),
                                                  std::apply([](auto, auto, auto, auto... rest) { return field_table(rest...); },
                                                             Base::fields));
};

// ------------------------------------------------------------ freeform shapes

struct AddFreeformShape {
    using core_request = AddFreeformShape;
    Path input, output;
    std::uint64_t slide_index = 0;
    ShapeTarget target;
    // Signed coordinates, unlike the Rect of the other shapes.
    SignedRect box;
    // The operation passes these to the builder without checking them first.
    std::int64_t path_w = 0;
    std::int64_t path_h = 0;
    // Parsed from operations_json, an array of objects such as {"type": "move_to", "x": 0, "y":
    // 0}, {"type": "line_to", …} or {"type": "close"}. close needs no coordinates; x and y must
    // fit a signed 64-bit integer.
    JsonValue<std::vector<FreeformPathOperation>> operations;
    std::optional<std::string> text;  // none: one centred empty paragraph

    static constexpr auto fields =
        std::tuple_cat(slide_fields<AddFreeformShape>(),
                       field_table(field("", &AddFreeformShape::box), field("path_w", &AddFreeformShape::path_w),
                                   field("path_h", &AddFreeformShape::path_h),
                                   field("operations_json", &AddFreeformShape::operations)));
};

template <class TargetTable>
constexpr auto freeform_with_text_fields(const TargetTable& target) {
    using R = AddFreeformShape;
    // Order after the slide fields: target, box, path size, operations, then the required text.
    return std::tuple_cat(slide_fields<R>(), target_fields<R>(target),
                          field_table(field("", &R::box), field("path_w", &R::path_w), field("path_h", &R::path_h),
                                      field("operations_json", &R::operations), required_field("text", &R::text)));
}

struct AddFreeformShapeWithText : AddFreeformShape {
    static constexpr auto fields = freeform_with_text_fields(std::tuple<>{});
};
struct AddGroupFreeformShapeWithText : AddFreeformShape {
    static constexpr auto fields = freeform_with_text_fields(ShapeTarget::group_depth_1_fields);
};
struct AddNestedGroupFreeformShapeWithText : AddFreeformShape {
    static constexpr auto fields = freeform_with_text_fields(ShapeTarget::group_depth_2_fields);
};
struct AddDeeperNestedGroupFreeformShapeWithText : AddFreeformShape {
    static constexpr auto fields = freeform_with_text_fields(ShapeTarget::group_depth_3_fields);
};
struct AddNestedGroupFreeformShapeInNewGroupWithText : AddFreeformShape {
    static constexpr auto fields = freeform_with_text_fields(ShapeTarget::new_group_fields);
};

// -------------------------------------------------------------------- groups

// An empty group with an all-zero transform.
struct AddGroupShape {
    using core_request = AddGroupShape;
    Path input, output;
    std::uint64_t slide_index = 0;
    ShapeTarget target;

    // Takes only the slide fields, so the group goes into the slide's tree.
    static constexpr auto fields = slide_fields<AddGroupShape>();
};
// The three nested variants pass the depth 1, 2 and 3 tables; there is no new-group variant for
// groups.
struct AddNestedGroupShape : AddGroupShape {
    static constexpr auto fields =
        std::tuple_cat(slide_fields<AddGroupShape>(), target_fields<AddGroupShape>(ShapeTarget::group_depth_1_fields));
};
struct AddGroupShapeToNestedGroup : AddGroupShape {
    static constexpr auto fields =
        std::tuple_cat(slide_fields<AddGroupShape>(), target_fields<AddGroupShape>(ShapeTarget::group_depth_2_fields));
};
struct AddGroupShapeToDeeperNestedGroup : AddGroupShape {
    static constexpr auto fields =
        std::tuple_cat(slide_fields<AddGroupShape>(), target_fields<AddGroupShape>(ShapeTarget::group_depth_3_fields));
};

// Moves children of the group at `group` into a new group, last among its
// children, whose box encloses them.
struct GroupExistingChildren {
    using core_request = GroupExistingChildren;
    Path input, output;
    std::uint64_t slide_index = 0;
    // A GroupAddress rather than a ShapeTarget, so the tables only offer depth tables and a group
    // must always be named.
    GroupAddress group;
    // Checked by check_child_indices before the package is opened.
    std::vector<std::uint64_t> child_indices;
};

template <class AddressTable>
constexpr auto group_children_fields(const AddressTable& address) {
    using R = GroupExistingChildren;
    // The group address comes before the indices. The base struct has no table of its own; only
    // the three depth variants below define one.
    return std::tuple_cat(slide_fields<R>(), field_table(group_field("", &R::group, address),
                                                         field("child_indices", &R::child_indices)));
}

struct GroupExistingGroupChildren : GroupExistingChildren {
    static constexpr auto fields = group_children_fields(GroupAddress::depth_1_fields);
};
struct GroupExistingNestedGroupChildren : GroupExistingChildren {
    static constexpr auto fields = group_children_fields(GroupAddress::depth_2_fields);
};
struct GroupExistingDeeperNestedGroupChildren : GroupExistingChildren {
    static constexpr auto fields = group_children_fields(GroupAddress::depth_3_fields);
};

}  // namespace zandrel
