#include "movie_timing.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "xml_tag_scan.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

// Time node ids are the schema's unsignedInt.
constexpr std::uint64_t max_time_node_id = 4294967295;

// The bytes [begin, end) of the slide give way to `before`, the video node
// and `after`.
struct NodeInsertion {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view before;
    std::string_view after;
};

constexpr std::string_view child_list_start = "<p:childTnLst>";
constexpr std::string_view child_list_end = "</p:childTnLst>";
constexpr std::string_view root_time_node_end = "</p:childTnLst></p:cTn>";

// What one pass over the slide finds.
struct SlideTiming {
    bool has_timing = false;               // a `p:timing` of the slide itself
    std::vector<NodeInsertion> insertions; // one per root time node, in slide order
    std::optional<std::size_t> root_extension_list;
    std::optional<std::size_t> root_end;
    std::uint64_t largest_time_node_id = 0;
};

bool is_alternate_content(std::string_view name) {
    const std::string_view local = xml_local_name(name);
    return local == "AlternateContent" || local == "Choice" || local == "Fallback";
}

// The value of the attribute named exactly `key`, raw.
std::optional<std::string_view> attribute(const XmlEvent& event, std::string_view key) {
    auto attributes = event.attribute_iterator();
    while (auto item = attributes.next())
        if (*item && item->value().key == key) return item->value().raw_value;
    return std::nullopt;
}

// Follows the root time node (`p:cTn nodeType="tmRoot"`) of a timing and
// finds where its own child list ends, or where one belongs when it has none
// (the schema puts it after the conditions and before `p:subTnLst`).
class RootTimeNode {
public:
    // The node's start tag, read with `depth` elements open before it.
    RootTimeNode(const XmlEvent& start, std::size_t depth) : content_depth_(depth + 1) {
        if (start.kind == XmlEventKind::EmptyElement) {
            // "<p:cTn .../>" becomes "<p:cTn ...><p:childTnLst>{node}</p:childTnLst></p:cTn>"
            const std::size_t end = start.offset + start.raw.size();
            insertion_ = NodeInsertion{end - 2, end, "><p:childTnLst>", root_time_node_end};
            closed_ = true;
        }
    }

    bool closed() const { return closed_; }
    std::optional<NodeInsertion> insertion() const { return insertion_; }

    // Each later event, with `depth` elements open before it.
    void step(const XmlEvent& event, std::size_t depth) {
        const bool child = depth == content_depth_;
        if (event.kind == XmlEventKind::EndElement && depth == content_depth_ + 1 && in_child_list_ &&
            event.name == "p:childTnLst") {
            insertion_ = NodeInsertion{event.offset, event.offset, {}, {}};
            in_child_list_ = false;
        } else if (event.kind == XmlEventKind::EndElement && child) {
            if (!insertion_) insertion_ = NodeInsertion{event.offset, event.offset, child_list_start, child_list_end};
            closed_ = true;
        } else if (child && event.is_element_start() && !insertion_ && !in_child_list_) {
            if (event.name == "p:childTnLst" && event.kind == XmlEventKind::StartElement) {
                in_child_list_ = true;
            } else if (event.name == "p:childTnLst") {
                insertion_ = NodeInsertion{event.offset, event.offset + event.raw.size(), child_list_start,
                                           child_list_end};
            } else if (event.name == "p:subTnLst") {
                insertion_ = NodeInsertion{event.offset, event.offset, child_list_start, child_list_end};
            }
        }
    }

private:
    std::size_t content_depth_;
    bool in_child_list_ = false;
    bool closed_ = false;
    std::optional<NodeInsertion> insertion_;
};

Result<SlideTiming> read_slide_timing(std::string_view slide) {
    SlideTiming found;
    XmlStreamReader reader(slide);
    std::vector<std::string_view> open;             // names of the open elements
    std::optional<std::size_t> timing_depth;        // content depth of the slide's timing being read
    std::optional<RootTimeNode> root_time_node;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        const std::size_t depth = open.size();
        if (root_time_node) {
            root_time_node->step(event, depth);
            if (root_time_node->closed()) {
                if (auto insertion = root_time_node->insertion()) found.insertions.push_back(*insertion);
                root_time_node.reset();
            }
        }
        if (event.kind == XmlEventKind::EndElement) {
            if (depth == 1) found.root_end = event.offset;
            if (timing_depth && depth == *timing_depth) timing_depth.reset();
            open.pop_back();
            continue;
        }
        if (!event.is_element_start()) continue;

        if (event.name == "p:cTn") {
            if (auto id = attribute(event, "id"))
                if (auto number = parse_u64_decimal(*id); number && *number > found.largest_time_node_id)
                    found.largest_time_node_id = *number;
            if (timing_depth && !root_time_node && attribute(event, "nodeType") == "tmRoot") {
                root_time_node.emplace(event, depth);
                if (root_time_node->closed()) {
                    found.insertions.push_back(*root_time_node->insertion());
                    root_time_node.reset();
                }
            }
        } else if (event.name == "p:timing" && depth >= 1 && !timing_depth &&
                   std::all_of(open.begin() + 1, open.end(), is_alternate_content)) {
            // the slide's own timing, maybe one branch of alternate content
            found.has_timing = true;
            if (event.kind == XmlEventKind::StartElement) timing_depth = depth + 1;
        } else if (event.name == "p:extLst" && depth == 1 && !found.root_extension_list) {
            found.root_extension_list = event.offset;
        }
        if (event.kind == XmlEventKind::StartElement) open.push_back(event.name);
    }
    return found;
}

std::string new_timing_xml(std::uint64_t shape_id) {
    return "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\">"
           "<p:childTnLst>" +
           video_time_node_xml(2, shape_id) + "</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
}

}  // namespace

std::string video_time_node_xml(std::uint64_t time_node_id, std::uint64_t shape_id) {
    return "<p:video><p:cMediaNode vol=\"80000\"><p:cTn id=\"" + std::to_string(time_node_id) +
           "\" fill=\"hold\" display=\"0\"><p:stCondLst><p:cond delay=\"indefinite\"/></p:stCondLst></p:cTn>"
           "<p:tgtEl><p:spTgt spid=\"" +
           std::to_string(shape_id) + "\"/></p:tgtEl></p:cMediaNode></p:video>";
}

Result<std::string> add_movie_timing(std::string_view slide, std::uint64_t shape_id) {
    ZANDREL_TRY(const SlideTiming timing, read_slide_timing(slide));
    if (!timing.root_end) return ZandrelError::invalid_input("slide XML is missing </p:sld>");
    if (!timing.has_timing) {
        const std::size_t at = timing.root_extension_list.value_or(*timing.root_end);
        std::string out(slide.substr(0, at));
        out += new_timing_xml(shape_id);
        out.append(slide.substr(at));
        return out;
    }
    if (timing.insertions.empty()) return std::string(slide);
    if (timing.largest_time_node_id >= max_time_node_id)
        return ZandrelError::invalid_input("no time node id is left after " +
                                           std::to_string(timing.largest_time_node_id));

    const std::string node = video_time_node_xml(timing.largest_time_node_id + 1, shape_id);
    std::string out;
    out.reserve(slide.size() + timing.insertions.size() * (node.size() + 64));
    std::size_t copied = 0;
    for (const NodeInsertion& insertion : timing.insertions) {
        out.append(slide.substr(copied, insertion.begin - copied));
        out.append(insertion.before);
        out += node;
        out.append(insertion.after);
        copied = insertion.end;
    }
    out.append(slide.substr(copied));
    return out;
}

}  // namespace zandrel
