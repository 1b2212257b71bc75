#include "shape_deletion.hpp"

#include <algorithm>
#include <optional>

#include "animation_cleanup.hpp"
#include "shape_tree.hpp"
#include "text_xml_helpers.hpp"
#include "xml_event_writer.hpp"

namespace zandrel {
namespace {

// What one removal took out of the slide.
struct RemovedMarkup {
    std::string xml;                                // the slide without it
    std::set<std::string> relationship_ids;         // references its tags held
    std::set<std::uint64_t> shape_ids;              // every cNvPr id inside it
};

void note_removed_tag(const XmlEvent& event, RemovedMarkup& removed) {
    collect_relationship_ids(event, removed.relationship_ids);
    if (auto id = extract_shape_id_from_event(event.name, event.attribute_iterator())) removed.shape_ids.insert(*id);
}

// Reads and notes the rest of the element whose start tag was just read.
Status drop_rest_of_element(XmlStreamReader& reader, RemovedMarkup& removed) {
    std::size_t depth = 1;
    while (depth > 0) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput)
            return ZandrelError::xml_text("unexpected EOF while deleting shape");
        if (event.is_element_start()) note_removed_tag(event, removed);
        if (event.kind == XmlEventKind::StartElement) ++depth;
        if (event.kind == XmlEventKind::EndElement) --depth;
    }
    return {};
}

Result<RemovedMarkup> remove_top_level_shape(std::string_view slide, std::uint64_t shape_index) {
    XmlStreamReader reader(slide);
    XmlEventWriter writer(slide.size());
    RemovedMarkup removed;
    std::size_t tree_depth = 0;  // elements open from the shape tree on, itself included
    std::uint64_t shapes = 0;
    bool found = false;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        if (tree_depth == 1 && event.is_element_start() && is_shape_tree_shape(event.local_name()) &&
            shapes++ == shape_index) {
            found = true;
            note_removed_tag(event, removed);
            if (event.kind == XmlEventKind::StartElement) ZANDREL_CHECK(drop_rest_of_element(reader, removed));
            continue;
        }
        if (event.kind == XmlEventKind::StartElement && (tree_depth > 0 || event.local_name() == "spTree"))
            ++tree_depth;
        if (event.kind == XmlEventKind::EndElement && tree_depth > 0) --tree_depth;
        writer.write_event(event);
    }
    if (!found) return ZandrelError::invalid_input("shape index " + std::to_string(shape_index) + " was not found");
    removed.xml = writer.take_buffer();
    return removed;
}

// A child of the target group held back until its id shows whether it goes.
struct HeldChild {
    XmlEventWriter markup;
    RemovedMarkup notes;
    std::size_t depth = 0;  // elements open inside it, itself included
    bool id_read = false;
    std::optional<std::uint64_t> id;  // of its first cNvPr

    void take(const XmlEvent& event) {
        markup.write_event(event);
        if (event.is_element_start()) {
            note_removed_tag(event, notes);
            if (!id_read && event.local_name() == "cNvPr") {
                id_read = true;
                id = extract_shape_id_from_event(event.name, event.attribute_iterator());
            }
        }
        if (event.kind == XmlEventKind::StartElement) ++depth;
        if (event.kind == XmlEventKind::EndElement) --depth;
    }
};

// Follows the slide to the groups with one id: a group's id is that of the
// first cNvPr after its start tag, met before its properties or any shape.
// Groups inside the target are not looked at.
class GroupFinder {
public:
    explicit GroupFinder(std::uint64_t group_id) : group_id_(group_id) {}

    // `level`: the elements open around the event's element.
    void step(const XmlEvent& event, std::size_t level) {
        const std::string_view name = event.local_name();
        if (inside_target()) {
            if (event.kind == XmlEventKind::EndElement && level == target_level_) target_level_ = none;
            return;
        }
        if (candidate_level_ != none) {
            if (name == "cNvPr" && event.is_element_start()) {
                if (extract_shape_id_from_event(event.name, event.attribute_iterator()) == group_id_) {
                    target_level_ = candidate_level_;
                    found_ = true;
                }
                candidate_level_ = none;
            } else if ((event.is_element_start() && (name == "grpSpPr" || is_shape_element_name(name))) ||
                       (event.kind == XmlEventKind::EndElement && level == candidate_level_)) {
                candidate_level_ = none;
            }
        }
        if (!inside_target() && candidate_level_ == none && event.kind == XmlEventKind::StartElement &&
            name == "grpSp")
            candidate_level_ = level;
    }

    bool inside_target() const { return target_level_ != none; }
    // Whether the event's element, at `level`, is a direct child of the target.
    bool is_direct_child(std::size_t level) const { return inside_target() && level == target_level_ + 1; }
    bool found() const { return found_; }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    std::uint64_t group_id_;
    std::size_t candidate_level_ = none;  // a group whose id is not known yet
    std::size_t target_level_ = none;     // the group being edited
    bool found_ = false;
};

Result<RemovedMarkup> remove_group_child(std::string_view slide, std::uint64_t group_id, std::uint64_t child_id) {
    XmlStreamReader reader(slide);
    XmlEventWriter writer(slide.size());
    RemovedMarkup removed;
    GroupFinder group(group_id);
    std::optional<HeldChild> held;
    std::size_t depth = 0;  // elements open before the current event
    bool child_found = false;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) {
            if (held) return ZandrelError::xml_text("unexpected EOF while reading group child shape");
            break;
        }
        if (event.kind == XmlEventKind::EndElement) --depth;
        const std::size_t level = depth;
        if (event.kind == XmlEventKind::StartElement) ++depth;

        if (!held && event.kind == XmlEventKind::StartElement && group.is_direct_child(level) &&
            is_shape_element_name(event.local_name()))
            held.emplace();
        if (!held) {
            group.step(event, level);
            writer.write_event(event);
            continue;
        }
        held->take(event);
        if (held->depth > 0) continue;
        if (held->id == child_id) {
            child_found = true;
            removed.relationship_ids.merge(held->notes.relationship_ids);
            removed.shape_ids.merge(held->notes.shape_ids);
        } else {
            writer.write_raw(held->markup.buffer());
        }
        held.reset();
    }
    if (!group.found()) return ZandrelError::invalid_input("group shape id " + std::to_string(group_id) + " was not found");
    if (!child_found)
        return ZandrelError::invalid_input("group child shape id " + std::to_string(child_id) +
                                           " was not found in group " + std::to_string(group_id));
    removed.xml = writer.take_buffer();
    return removed;
}

// Takes the animations of the removed shapes out too, and adds to the result
// the references that nothing in the new slide uses any more.
Status record_removal(RemovedMarkup removed, SlideShapeDeletion& deletion) {
    ZANDREL_TRY(AnimationCleanup cleanup, remove_animations_of_shapes(removed.xml, removed.shape_ids));
    removed.relationship_ids.merge(cleanup.relationship_ids);
    const std::set<std::string> still_used = relationship_ids_in_xml(cleanup.xml);
    for (const std::string& id : removed.relationship_ids)
        if (!still_used.contains(id)) deletion.unreferenced_ids.insert(id);
    deletion.xml = std::move(cleanup.xml);
    ++deletion.count;
    return {};
}

}  // namespace

Result<SlideShapeDeletion> delete_shapes_in_slide(std::string_view slide, const std::vector<std::uint64_t>& shape_indices) {
    std::set<std::uint64_t> indices;
    for (std::uint64_t index : shape_indices)
        if (!indices.insert(index).second)
            return ZandrelError::invalid_input("shape index " + std::to_string(index) + " is deleted more than once");
    SlideShapeDeletion deletion{std::string(slide), 0, {}};
    // highest first, so each index still means the slide as it was
    for (auto index = indices.rbegin(); index != indices.rend(); ++index) {
        ZANDREL_TRY(RemovedMarkup removed, remove_top_level_shape(deletion.xml, *index));
        ZANDREL_CHECK(record_removal(std::move(removed), deletion));
    }
    return deletion;
}

Result<SlideShapeDeletion> delete_group_shape_children_in_slide(
    std::string_view slide, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& group_child_ids) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> pairs;
    for (const auto& [group_id, child_id] : group_child_ids)
        if (!pairs.insert({group_id, child_id}).second)
            return ZandrelError::invalid_input("group child shape id " + std::to_string(child_id) + " in group " +
                                               std::to_string(group_id) + " is deleted more than once");
    SlideShapeDeletion deletion{std::string(slide), 0, {}};
    for (const auto& [group_id, child_id] : group_child_ids) {
        ZANDREL_TRY(RemovedMarkup removed, remove_group_child(deletion.xml, group_id, child_id));
        ZANDREL_CHECK(record_removal(std::move(removed), deletion));
    }
    return deletion;
}

void collect_relationship_ids(const XmlEvent& event, std::set<std::string>& ids) {
    XmlAttributeIterator attributes = event.attribute_iterator();
    while (auto attribute = attributes.next()) {
        if (!*attribute) continue;
        const std::string_view key = (*attribute)->key;
        // namespace declarations name namespaces, not relationships
        if (key.find(':') == std::string_view::npos || key.starts_with("xmlns:")) continue;
        const std::string_view local = xml_local_name(key);
        if (local != "embed" && local != "link" && local != "id") continue;
        if (Result<std::string> value = unescape_xml((*attribute)->raw_value)) ids.insert(std::move(value).value());
    }
}

std::set<std::string> relationship_ids_in_xml(std::string_view xml) {
    std::set<std::string> ids;
    XmlStreamReader reader(xml);
    for (;;) {
        Result<XmlEvent> event = reader.next();
        if (!event || event->kind == XmlEventKind::EndOfInput) return ids;
        if (event->is_element_start()) collect_relationship_ids(*event, ids);
    }
}

}  // namespace zandrel
