#include "animation_cleanup.hpp"

#include <cstddef>
#include <utility>
#include <vector>

#include "shape_deletion.hpp"
#include "text_xml_helpers.hpp"

namespace zandrel {
namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

// One element of the timing that may have to go, with what its removal
// means for the element around it. Records are kept in one flat list in
// document order (so no recursion however deep the timing nests).
struct TimingRecord {
    std::size_t offset = 0;           // of its start tag
    std::size_t container = none;     // the record whose `live` counts it
    std::size_t live = 0;             // containers: element children not removed
    std::size_t when_empty = none;    // containers: what goes once `live` is 0
    bool removed = false;
};

// A reference to a shape and the record that goes when the shape is gone.
struct AnimatedShape {
    std::size_t record = none;
    std::uint64_t shape_id = 0;
};

// An open element of the timing and the records around it.
struct OpenElement {
    std::string_view name;        // local name
    std::size_t record = none;    // its own record, if it has one
    std::size_t node = none;      // innermost time node around (or being) it
    std::size_t effect = none;    // innermost time node whose cTn carries presetClass
    bool is_node_list = false;    // tnLst, childTnLst, subTnLst
    bool is_build_list = false;
};

bool is_build_entry(std::string_view name) {
    return name == "bldP" || name == "bldDgm" || name == "bldOleChart" || name == "bldGraphic";
}

bool has_attribute(const XmlEvent& event, std::string_view key) {
    XmlAttributeIterator attributes = event.attribute_iterator();
    while (auto attribute = attributes.next())
        if (*attribute && (*attribute)->key == key) return true;
    return false;
}

// The first pass: every record of the timing, the shape targets in it, and
// the shape ids the slide still carries.
class TimingScan {
public:
    Status run(std::string_view slide) {
        XmlStreamReader reader(slide);
        for (;;) {
            ZANDREL_TRY(const XmlEvent event, reader.next());
            if (event.kind == XmlEventKind::EndOfInput) return {};
            if (event.kind == XmlEventKind::EndElement) {
                if (!open_.empty()) open_.pop_back();
                continue;
            }
            if (!event.is_element_start()) continue;
            if (auto id = extract_shape_id_from_event(event.name, event.attribute_iterator())) shape_ids.insert(*id);
            if (open_.empty() && event.local_name() != "timing") continue;
            OpenElement element = enter(event);
            if (event.kind == XmlEventKind::StartElement) open_.push_back(element);
        }
    }

    std::vector<TimingRecord> records;
    std::vector<AnimatedShape> targets;
    std::set<std::uint64_t> shape_ids;

private:
    std::size_t add_record(const XmlEvent& event, std::size_t container) {
        records.push_back({.offset = event.offset, .container = container});
        if (container != none) ++records[container].live;
        return records.size() - 1;
    }

    void add_target(const XmlEvent& event, std::size_t record) {
        if (record == none) return;
        if (auto id = extract_u64_attr(event, "spid")) targets.push_back({record, *id});
    }

    OpenElement enter(const XmlEvent& event) {
        const std::string_view name = event.local_name();
        OpenElement element{.name = name};
        if (open_.empty()) {  // the timing itself
            element.record = add_record(event, none);
            records[element.record].when_empty = element.record;
            return element;
        }
        const OpenElement& parent = open_.back();
        element.node = parent.node;
        element.effect = parent.effect;
        if (open_.size() == 1) {  // a child of the timing
            const std::size_t timing = parent.record;
            if (name == "tnLst" || name == "bldLst") {
                element.record = add_record(event, timing);
                records[element.record].when_empty = element.record;
                element.is_node_list = name == "tnLst";
                element.is_build_list = name == "bldLst";
            } else {
                ++records[timing].live;  // an extension list keeps the timing
            }
        } else if (parent.is_node_list) {
            element.record = add_record(event, parent.record);
            element.node = element.record;
        } else if (parent.is_build_list) {
            element.record = add_record(event, parent.record);
            if (is_build_entry(name)) add_target(event, element.record);
        } else if (name == "cTn" && parent.record != none && parent.record == parent.node) {
            if (has_attribute(event, "presetClass")) element.effect = parent.node;
        } else if ((name == "childTnLst" || name == "subTnLst") && parent.name == "cTn" && parent.node != none) {
            // an emptied childTnLst takes its time node with it; an emptied
            // subTnLst goes alone and leaves the node's own behaviour
            element.record = add_record(event, none);
            records[element.record].when_empty = name == "childTnLst" ? parent.node : element.record;
            element.is_node_list = true;
        } else if (name == "spTgt" || name == "inkTgt") {
            add_target(event, element.effect != none ? element.effect : element.node);
        }
        return element;
    }

    std::vector<OpenElement> open_;
};

// Marks `first` removed and, upwards, every record that leaves empty.
void remove_record(std::vector<TimingRecord>& records, std::size_t first) {
    std::vector<std::size_t> work{first};
    while (!work.empty()) {
        const std::size_t index = work.back();
        work.pop_back();
        if (records[index].removed) continue;
        records[index].removed = true;
        const std::size_t container = records[index].container;
        if (container != none && --records[container].live == 0) work.push_back(records[container].when_empty);
    }
}

// The second pass: the slide without the elements starting at `dropped`
// (ascending offsets; ones inside an earlier dropped element are passed
// over with it).
Result<AnimationCleanup> drop_elements(std::string_view slide, const std::vector<std::size_t>& dropped) {
    XmlStreamReader reader(slide);
    XmlEventWriter writer(slide.size());
    AnimationCleanup cleanup;
    std::size_t next = 0;
    std::size_t skip_depth = 0;  // elements open inside the one being dropped
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        if (skip_depth > 0) {
            if (event.is_element_start()) collect_relationship_ids(event, cleanup.relationship_ids);
            if (event.kind == XmlEventKind::StartElement) ++skip_depth;
            if (event.kind == XmlEventKind::EndElement) --skip_depth;
            continue;
        }
        while (next < dropped.size() && dropped[next] < event.offset) ++next;
        if (event.is_element_start() && next < dropped.size() && dropped[next] == event.offset) {
            collect_relationship_ids(event, cleanup.relationship_ids);
            if (event.kind == XmlEventKind::StartElement) skip_depth = 1;
            ++cleanup.removed;
            continue;
        }
        writer.write_event(event);
    }
    cleanup.xml = writer.take_buffer();
    return cleanup;
}

}  // namespace

Result<AnimationCleanup> remove_animations_of_shapes(std::string_view slide,
                                                     const std::set<std::uint64_t>& removed_ids) {
    AnimationCleanup unchanged{std::string(slide), 0, {}};
    if (removed_ids.empty() || slide.find("timing") == std::string_view::npos) return unchanged;
    TimingScan scan;
    ZANDREL_CHECK(scan.run(slide));
    bool any = false;
    for (const AnimatedShape& target : scan.targets) {
        if (!removed_ids.contains(target.shape_id) || scan.shape_ids.contains(target.shape_id)) continue;
        remove_record(scan.records, target.record);
        any = true;
    }
    if (!any) return unchanged;
    std::vector<std::size_t> dropped;
    for (const TimingRecord& record : scan.records)
        if (record.removed) dropped.push_back(record.offset);
    return drop_elements(slide, dropped);
}

}  // namespace zandrel
