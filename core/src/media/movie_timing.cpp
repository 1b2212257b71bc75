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

// How the video node goes in at one place of the slide.
enum class Splice {
    AppendToList,     // at the end of the root time node's child list
    NewChildList,     // in a child list of its own, where the root node has none
    ExpandRootNode,   // the "/>" of an empty root node gives way to a child list and an end tag
    NewTimeNodeList,  // in a new time node list, first in a timing that has none
    ExpandTiming,     // the "/>" of an empty timing gives way to a time node list and an end tag
};

// The bytes [begin, end) of the slide give way to the markup of `splice`.
struct NodeInsertion {
    std::size_t begin = 0;
    std::size_t end = 0;
    Splice splice = Splice::AppendToList;
};

// The range of the "/>" that ends an empty element.
NodeInsertion expanding(const XmlEvent& empty_element, Splice splice) {
    const std::size_t end = empty_element.offset + empty_element.raw.size();
    return {end - 2, end, splice};
}

// What one pass over the slide finds.
struct SlideTiming {
    bool has_timing = false;               // a `p:timing` of the slide itself
    std::vector<NodeInsertion> insertions; // one per timing, in slide order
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
            insertion_ = expanding(start, Splice::ExpandRootNode);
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
            insertion_ = NodeInsertion{event.offset, event.offset, Splice::AppendToList};
            in_child_list_ = false;
        } else if (event.kind == XmlEventKind::EndElement && child) {
            if (!insertion_) insertion_ = NodeInsertion{event.offset, event.offset, Splice::NewChildList};
            closed_ = true;
        } else if (child && event.is_element_start() && !insertion_ && !in_child_list_) {
            if (event.name == "p:childTnLst" && event.kind == XmlEventKind::StartElement) {
                in_child_list_ = true;
            } else if (event.name == "p:childTnLst") {
                insertion_ = NodeInsertion{event.offset, event.offset + event.raw.size(), Splice::NewChildList};
            } else if (event.name == "p:subTnLst") {
                insertion_ = NodeInsertion{event.offset, event.offset, Splice::NewChildList};
            }
        }
    }

private:
    std::size_t content_depth_;
    bool in_child_list_ = false;
    bool closed_ = false;
    std::optional<NodeInsertion> insertion_;
};

// The slide's own timing while it is read. A time node list belongs first
// in it.
struct OpenTiming {
    std::size_t content_depth = 0;  // 0 while none is open
    std::size_t first_child = std::string_view::npos;
    bool has_time_node_list = false;

    bool is_open() const { return content_depth != 0; }
};

Result<SlideTiming> read_slide_timing(std::string_view slide) {
    SlideTiming found;
    XmlStreamReader reader(slide);
    std::vector<std::string_view> open;  // names of the open elements
    OpenTiming timing;
    std::optional<RootTimeNode> root_time_node;
    const auto take_root_time_node = [&] {
        if (!root_time_node->closed()) return;
        if (auto insertion = root_time_node->insertion()) found.insertions.push_back(*insertion);
        root_time_node.reset();
    };
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        const std::size_t depth = open.size();
        if (root_time_node) {
            root_time_node->step(event, depth);
            take_root_time_node();
        }
        if (event.kind == XmlEventKind::EndElement) {
            if (depth == 1) found.root_end = event.offset;
            if (timing.is_open() && depth == timing.content_depth) {
                if (!timing.has_time_node_list) {
                    const std::size_t at = std::min(timing.first_child, event.offset);
                    found.insertions.push_back({at, at, Splice::NewTimeNodeList});
                }
                timing = OpenTiming();
            }
            open.pop_back();
            continue;
        }
        if (!event.is_element_start()) continue;

        if (timing.is_open() && depth == timing.content_depth) {
            timing.first_child = std::min(timing.first_child, event.offset);
            if (event.name == "p:tnLst") timing.has_time_node_list = true;
        }
        const bool in_time_node_list =
            timing.is_open() && depth > timing.content_depth && open[timing.content_depth] == "p:tnLst";
        if (event.name == "p:cTn") {
            if (auto id = attribute(event, "id"))
                if (auto number = parse_u64_decimal(*id); number && *number > found.largest_time_node_id)
                    found.largest_time_node_id = *number;
            if (in_time_node_list && !root_time_node && attribute(event, "nodeType") == "tmRoot") {
                root_time_node.emplace(event, depth);
                take_root_time_node();
            }
        } else if (event.name == "p:timing" && depth >= 1 && !timing.is_open() &&
                   std::all_of(open.begin() + 1, open.end(), is_alternate_content)) {
            // the slide's own timing, maybe one branch of alternate content
            found.has_timing = true;
            if (event.kind == XmlEventKind::EmptyElement)
                found.insertions.push_back(expanding(event, Splice::ExpandTiming));
            else
                timing.content_depth = depth + 1;
        } else if (event.name == "p:extLst" && depth == 1 && !found.root_extension_list) {
            found.root_extension_list = event.offset;
        }
        if (event.kind == XmlEventKind::StartElement) open.push_back(event.name);
    }
    return found;
}

std::string child_list_xml(std::string_view node) {
    std::string xml = "<p:childTnLst>";
    xml += node;
    xml += "</p:childTnLst>";
    return xml;
}

// A time node list whose root node holds the video node.
std::string time_node_list_xml(std::uint64_t root_id, std::uint64_t video_id, std::uint64_t shape_id) {
    return "<p:tnLst><p:par><p:cTn id=\"" + std::to_string(root_id) +
           "\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\">" +
           child_list_xml(video_time_node_xml(video_id, shape_id)) + "</p:cTn></p:par></p:tnLst>";
}

bool creates_root_node(Splice splice) { return splice == Splice::NewTimeNodeList || splice == Splice::ExpandTiming; }

// The markup of one splice; new ids follow the slide's largest one, a new
// root node's first.
std::string splice_xml(Splice splice, std::uint64_t largest_id, std::uint64_t shape_id) {
    const std::uint64_t next_id = largest_id + 1;
    std::string xml;
    switch (splice) {
        case Splice::AppendToList:
            return video_time_node_xml(next_id, shape_id);
        case Splice::NewChildList:
            return child_list_xml(video_time_node_xml(next_id, shape_id));
        case Splice::ExpandRootNode:
            xml = ">";
            xml += child_list_xml(video_time_node_xml(next_id, shape_id));
            xml += "</p:cTn>";
            return xml;
        case Splice::NewTimeNodeList:
            return time_node_list_xml(next_id, next_id + 1, shape_id);
        case Splice::ExpandTiming:
            break;
    }
    xml = ">";
    xml += time_node_list_xml(next_id, next_id + 1, shape_id);
    xml += "</p:timing>";
    return xml;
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
        out += "<p:timing>" + time_node_list_xml(1, 2, shape_id) + "</p:timing>";
        out.append(slide.substr(at));
        return out;
    }
    if (timing.insertions.empty()) return std::string(slide);
    const std::uint64_t largest = timing.largest_time_node_id;
    const bool two_ids = std::any_of(timing.insertions.begin(), timing.insertions.end(),
                                     [](const NodeInsertion& insertion) { return creates_root_node(insertion.splice); });
    if (largest > max_time_node_id - (two_ids ? 2 : 1))
        return ZandrelError::invalid_input("no time node id is left after " + std::to_string(largest));

    std::string out;
    std::size_t copied = 0;
    for (const NodeInsertion& insertion : timing.insertions) {
        out.append(slide.substr(copied, insertion.begin - copied));
        out += splice_xml(insertion.splice, largest, shape_id);
        copied = insertion.end;
    }
    out.append(slide.substr(copied));
    return out;
}

}  // namespace zandrel
