/*
 * Splices new shape markup into slide text and returns the new text with the id the operation
 * reports. Adding shapes finds the insertion offset, takes a run of free ids, builds and names the
 * markup and inserts it. Grouping existing children builds an empty named group, fills it with the
 * children's markup, then rebuilds the slide by skipping the moved ranges and inserting the group
 * at the planned offset.
 */
#include "shape_splice.hpp"

#include "markup_naming.hpp"
#include "shape_builders.hpp"
#include "shape_grouping.hpp"
#include "shape_ids.hpp"
#include "shape_insertion.hpp"

namespace zandrel {
namespace {

// Copies the slide up to `offset`, then the markup, then the rest; reserving the final size lets
// the three appends fit one allocation.
std::string inserted(std::string_view slide, std::size_t offset, std::string_view markup) {
    std::string spliced;
    spliced.reserve(slide.size() + markup.size());
    spliced.append(slide.substr(0, offset)).append(markup).append(slide.substr(offset));
    return spliced;
}

}  // namespace

Result<SplicedSlide> add_shapes_to_slide_xml(std::string_view slide, const ShapeTarget& target,
                                             const NewShapes& shapes) {
    ZANDREL_CHECK(check_presentationml_prefix(slide));
    ZANDREL_TRY(std::size_t offset, shape_insertion_offset(slide, target));
    // A new group in a group takes one extra id ahead of the shapes. Example: id_count 2 and a
    // first free id of 10 give the group 10 and the builder 11 and 12.
    const std::uint64_t wrappers = target.kind == ShapeTarget::Kind::NewGroupInGroup ? 1 : 0;
    ZANDREL_TRY(std::uint64_t first_id, first_new_shape_id(slide, wrappers + shapes.id_count));
    ZANDREL_TRY(std::string markup, shapes.markup(first_id + wrappers));
    if (wrappers > 0) markup = group_shape_with_child_xml(first_id, markup);
    ZANDREL_TRY(MarkupNaming naming, MarkupNaming::at(slide, offset));
    ZANDREL_TRY(std::string named, naming.apply(markup));
    // The reported id skips the wrapper: with the numbers above and `reported` 0 it is 10 + 1 + 0
    // = 11, the first shape rather than the group.
    return SplicedSlide{inserted(slide, offset, named), first_id + wrappers + shapes.reported};
}

Result<SplicedSlide> group_existing_children_in_slide_xml(std::string_view slide, const GroupAddress& group,
                                                          std::span<const std::uint64_t> child_indices) {
    ZANDREL_CHECK(check_presentationml_prefix(slide));
    ZANDREL_TRY(ChildGrouping grouping, plan_child_grouping(slide, group, child_indices));
    ZANDREL_TRY(std::uint64_t id, first_new_shape_id(slide, 1));
    ZANDREL_TRY(MarkupNaming naming, MarkupNaming::at(slide, grouping.insertion));
    // only the group's own markup is named anew; the children are the
    // slide's and stay as they are
    ZANDREL_TRY(std::string new_group, naming.apply(group_shape_xml(id, grouping.box, {})));
    // The children are put just before the group's closing tag after naming, so naming sees only
    // the empty group and the slide's own markup is left as it is.
    new_group.insert(new_group.size() - group_closing_tag.size(), grouping.children_xml);

    std::string spliced;
    spliced.reserve(slide.size() + new_group.size());
    std::size_t copied = 0;
    // The moved ranges are copied around in order, so they must be ascending, non-overlapping and
    // end before `grouping.insertion`, which the final copy starts from.
    for (const ByteRange& moved : grouping.moved) {
        spliced.append(slide.substr(copied, moved.start - copied));
        copied = moved.end;
    }
    spliced.append(slide.substr(copied, grouping.insertion - copied)).append(new_group);
    spliced.append(slide.substr(grouping.insertion));
    return SplicedSlide{std::move(spliced), id};
}

}  // namespace zandrel
