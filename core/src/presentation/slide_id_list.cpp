/*
 * Reads and edits the presentation part's slide list by streaming XML events and splicing byte
 * ranges, without rebuilding the document. find_slide_id_list records the list and each sldId
 * entry as byte offsets. reorder_slide_ids turns those offsets into one TextEdit that
 * apply_text_edits splices in, and append_slide_id does the same with offsets from
 * walk_root_children. Every edit copies the untouched bytes verbatim, so whitespace, comments and
 * unrelated elements keep their text. Offsets must come from the same text that is later edited.
 * next_slide_id scans on its own and stops quietly at malformed input.
 */
#include "slide_id_list.hpp"

#include <algorithm>
#include <set>

#include "package_reader.hpp"
#include "text_xml_helpers.hpp"
#include "xml_tag_scan.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

// Shared by both places that can run out of input inside the list: the inner scan of a sldId
// element, and the check after the main loop.
const ZandrelError eof_in_slide_list = ZandrelError::xml_text("unexpected EOF while reading slide id");

// The root element and its direct children, as byte ranges.
struct RootChild {
    XmlEvent start_tag;  // its start or empty element event
    std::size_t end = 0;  // one past the element
    // For an empty element, end and content_end both stay just past its tag, so [content_end, end)
    // is empty.
    std::size_t content_end = 0;  // "<" of its end tag
};

struct RootLayout {
    std::optional<XmlEvent> root;    // its start (or empty) element event
    std::size_t content_start = 0;   // one past the root's start tag
    std::vector<RootChild> children;
};

// Streams the whole text once. depth counts open start elements, so depth 0 is where the root
// appears and depth 1 holds its direct children.
Result<RootLayout> walk_root_children(std::string_view xml) {
    RootLayout layout;
    XmlStreamReader reader(xml);
    std::size_t depth = 0;
    std::optional<RootChild> open_child;
    for (;;) {
        ZANDREL_TRY(XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        const bool start = event.kind == XmlEventKind::StartElement;
        const bool empty = event.kind == XmlEventKind::EmptyElement;
        // The root is the first element seen at depth 0. content_start is where a new first child
        // of the root would be inserted.
        if ((start || empty) && depth == 0 && !layout.root) {
            layout.root = event;
            layout.content_start = event.offset + event.raw.size();
        } else if ((start || empty) && depth == 1) {
            // A child starts with both ends just past its start tag, which is final for an empty
            // element. A start element is held in open_child until its end tag arrives.
            RootChild child{event, event.offset + event.raw.size(), event.offset + event.raw.size()};
            if (empty)
                layout.children.push_back(child);
            else
                open_child = child;
        }
        if (start) ++depth;
        // Only the end tag that brings depth back to 1 closes a direct child of the root. A
        // grandchild's end tag takes depth from 3 to 2 and leaves open_child alone.
        if (event.kind == XmlEventKind::EndElement) {
            --depth;
            if (depth == 1 && open_child) {
                open_child->content_end = event.offset;
                open_child->end = event.offset + event.raw.size();
                layout.children.push_back(*open_child);
                open_child.reset();
            }
        }
    }
    return layout;
}

// Keeps the colon, so "p:presentation" gives "p:". An unprefixed name gives "", and new elements
// are then written unprefixed too.
std::string_view prefix_of(std::string_view qualified_name) {
    const std::size_t colon = qualified_name.rfind(':');
    return colon == std::string_view::npos ? std::string_view{} : qualified_name.substr(0, colon + 1);
}

// "r:" or whichever prefix the root binds to the officeDocument relationships
// namespace (Transitional or Strict).
std::string relationship_prefix(const XmlEvent& root) {
    // Only the root's own namespace declarations are consulted. The URI is compared in its raw,
    // unescaped form, and the first matching declaration wins.
    XmlAttributeIterator attributes = root.attribute_iterator();
    while (auto item = attributes.next()) {
        if (!*item || !(*item)->key.starts_with("xmlns:")) continue;
        const std::string_view uri = (*item)->raw_value;
        if (uri.ends_with("/officeDocument/2006/relationships") ||
            uri.ends_with("/officeDocument/relationships"))
            return std::string((*item)->key.substr(6)) + ":";
    }
    // Falls back to "r:" when the root declares no such namespace; no declaration is added.
    return "r:";
}

}  // namespace

// Only an unprefixed id counts, so r:id is never read here. The first such attribute decides: if
// it fails to unescape, the result is none, and later attributes are not tried.
std::optional<std::uint64_t> slide_id_attribute(const XmlEvent& event) {
    XmlAttributeIterator attributes = event.attribute_iterator();
    while (auto item = attributes.next()) {
        if (!*item || (*item)->key != "id") continue;
        auto value = unescape_xml((*item)->raw_value);
        if (!value) return std::nullopt;
        return parse_u64_decimal(*value);
    }
    return std::nullopt;
}

// depth counts open elements outside the list, and the root's start tag makes it 1. The depth-1
// test therefore matches only direct children of the root, while section lists inside extLst sit
// deeper. Once a list is found, !found keeps any later sldIdLst from replacing it.
Result<std::optional<SlideIdList>> find_slide_id_list(std::string_view xml) {
    XmlStreamReader reader(xml);
    std::optional<SlideIdList> found;
    std::size_t depth = 0;       // open elements outside the list
    std::size_t list_depth = 0;  // open elements inside the list, the list included
    for (;;) {
        ZANDREL_TRY(XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        const std::size_t event_end = event.offset + event.raw.size();
        // Inside the list, list_depth 1 means a direct child of the list. sldId elements nested in
        // other children are not entries.
        if (list_depth > 0) {
            if (list_depth == 1 && event.is_element_start() && event.local_name() == "sldId") {
                SlideIdEntry entry{event.offset, event_end, extract_rel_id_from_attributes(event),
                                   slide_id_attribute(event)};
                // A sldId written with content is consumed here up to its matching end tag, so
                // entry.end covers its whole text. inner counts nested start and end tags; empty
                // elements don't change it.
                if (event.kind == XmlEventKind::StartElement) {
                    for (std::size_t inner = 1; inner > 0;) {
                        ZANDREL_TRY(XmlEvent child, reader.next());
                        if (child.kind == XmlEventKind::EndOfInput) return eof_in_slide_list;
                        if (child.kind == XmlEventKind::StartElement) ++inner;
                        if (child.kind == XmlEventKind::EndElement) --inner;
                        entry.end = child.offset + child.raw.size();
                    }
                }
                found->entries.push_back(std::move(entry));
            } else if (event.kind == XmlEventKind::StartElement) {
                ++list_depth;
            } else if (event.kind == XmlEventKind::EndElement && --list_depth == 0) {
                found->content_end = event.offset;
                found->end = event_end;
            }
            continue;
        }
        const bool slide_list = depth == 1 && !found && event.local_name() == "sldIdLst";
        // The list's own tag skips the depth bookkeeping below. Its end tag is handled in the list
        // branch, so depth stays balanced for the rest of the scan.
        if (slide_list && event.is_element_start()) {
            found = SlideIdList{};
            found->qualified_name = std::string(event.name);
            found->start = event.offset;
            found->content_start = event_end;
            found->content_end = event_end;
            found->end = event_end;
            found->empty_element = event.kind == XmlEventKind::EmptyElement;
            // An empty-element list keeps list_depth 0, and its content range stays collapsed to
            // the point just past the tag.
            if (!found->empty_element) list_depth = 1;
            continue;
        }
        if (event.kind == XmlEventKind::StartElement) ++depth;
        if (event.kind == XmlEventKind::EndElement) --depth;
    }
    // Input that ends while the list is still open is reported here even when the reader itself
    // returned no error.
    if (list_depth > 0) return eof_in_slide_list;
    return found;
}

// Edits are sorted by start, and the bytes between them are copied unchanged; an insertion has
// start equal to end. The vector is taken by value, so sorting leaves the caller's vector
// untouched. Example: "abcdef" with {4,4,"Y"} and {1,3,"X"} sorts X first and gives "aXdYef".
std::string apply_text_edits(std::string_view text, std::vector<TextEdit> edits) {
    std::sort(edits.begin(), edits.end(),
              [](const TextEdit& a, const TextEdit& b) { return a.start < b.start; });
    std::string out;
    out.reserve(text.size());
    std::size_t position = 0;
    for (const TextEdit& edit : edits) {
        out.append(text.substr(position, edit.start - position));
        out.append(edit.replacement);
        position = edit.end;
    }
    out.append(text.substr(position));
    return out;
}

// Builds the replacement in two passes: first the content with every entry cut out, so the gaps
// keep their order, then the entries named by order, appended just before the end tag. Example:
// content "\n <A/>\n <B/>\n" with order {1,0} becomes "\n \n \n<B/><A/>". order must hold valid
// indices; reorder_slide_ids checks them first.
TextEdit reorder_slide_id_entries(std::string_view xml, const SlideIdList& list,
                                  std::span<const std::size_t> order) {
    TextEdit edit{list.content_start, list.content_end, {}};
    std::size_t position = list.content_start;
    for (const SlideIdEntry& entry : list.entries) {
        edit.replacement.append(xml.substr(position, entry.start - position));
        position = entry.end;
    }
    edit.replacement.append(xml.substr(position, list.content_end - position));
    for (std::size_t index : order) {
        const SlideIdEntry& entry = list.entries[index];
        edit.replacement.append(xml.substr(entry.start, entry.end - entry.start));
    }
    return edit;
}

// Scans every sldId element, section lists included. An id attribute counts whether it is
// unprefixed or under any prefix. Values that fail to unescape or parse, such as "rId2" of r:id,
// are skipped. A reader error ends the scan with the ids gathered so far.
Result<std::uint64_t> next_slide_id(std::string_view xml) {
    std::set<std::uint64_t> used;
    XmlTrimmingReader reader(xml);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == XmlEventKind::EndOfInput) break;
        if (!event->is_element_start() || event->local_name() != "sldId") continue;
        XmlAttributeIterator attributes = event->attribute_iterator();
        while (auto item = attributes.next()) {
            if (!*item) continue;
            const std::string_view key = (*item)->key;
            if (key != "id" && !key.ends_with(":id")) continue;
            auto value = unescape_xml((*item)->raw_value);
            if (!value) continue;
            if (auto id = parse_u64_decimal(*value)) used.insert(*id);
        }
    }
    // With no ids, largest is 255 and the result is 256. The max lifts ids below the range to 256:
    // {5} gives 256, while {256, 300} gives 301.
    const std::uint64_t largest = used.empty() ? min_slide_id - 1 : *used.rbegin();
    if (largest < max_slide_id) return std::max(largest + 1, min_slide_id);
    // ids past the schema's range: take the first gap from the bottom
    std::uint64_t candidate = min_slide_id;
    for (auto it = used.lower_bound(min_slide_id); it != used.end() && *it == candidate; ++it)
        ++candidate;
    if (candidate > max_slide_id)
        return ZandrelError::invalid_input("no slide id is left in 256..2147483647");
    return candidate;
}

Result<std::string> append_slide_id(std::string_view xml, std::uint64_t slide_id,
                                    std::string_view relationship_id) {
    // The root's children are needed to find an existing list, or the master lists that a new list
    // must follow.
    ZANDREL_TRY(RootLayout layout, walk_root_children(xml));
    // An empty root element has no content to insert into, so it fails like a missing root.
    if (!layout.root || layout.root->kind == XmlEventKind::EmptyElement) {
        const std::string root_name = layout.root ? std::string(layout.root->name) : "p:presentation";
        return ZandrelError::xml_text("expected closing marker </" + root_name + ">");
    }
    // The entry and any new list take the root's element prefix, while the relationship attribute
    // uses the prefix bound to the relationships namespace. With root p:presentation and slide id
    // 256, this writes <p:sldId id="256" r:id="..."/>.
    const std::string_view element_prefix = prefix_of(layout.root->name);
    const std::string entry = std::string("<").append(element_prefix) + "sldId id=\"" +
                              std::to_string(slide_id) + "\" " + relationship_prefix(*layout.root) +
                              "id=\"" + xml_attr(relationship_id) + "\"/>";

    std::size_t new_list_position = layout.content_start;
    for (const RootChild& child : layout.children) {
        const XmlEvent& tag = child.start_tag;
        const std::string_view local_name = tag.local_name();
        // The first sldIdLst among the root's children decides. If it has content, the entry goes
        // just before its end tag, after the existing entries.
        if (local_name == "sldIdLst") {
            if (tag.kind == XmlEventKind::StartElement)
                return apply_text_edits(xml, {{child.content_end, child.content_end, entry}});
            // <p:sldIdLst/> opened up into a start tag, the entry and an end tag
            const std::string name(tag.name);
            return apply_text_edits(
                xml, {{tag.offset, child.end, "<" + name + std::string(tag.attributes) + ">" + entry + "</" + name + ">"}});
        }
        // Master lists matter only before a list is found. The last one seen sets the insertion
        // point. With none, the new list goes right after the root's start tag.
        if (local_name == "sldMasterIdLst" || local_name == "notesMasterIdLst" || local_name == "handoutMasterIdLst")
            new_list_position = child.end;
    }
    const std::string list_name = std::string(element_prefix) + "sldIdLst";
    return apply_text_edits(
        xml, {{new_list_position, new_list_position,
               "<" + list_name + ">" + entry + "</" + list_name + ">"}});
}

Result<SlideOrderRewrite> reorder_slide_ids(std::string_view xml,
                                            std::span<const std::uint64_t> order) {
    ZANDREL_TRY(std::optional<SlideIdList> list, find_slide_id_list(xml));
    // An empty-element list has no content range for reorder_slide_id_entries to rewrite, so it
    // counts as missing.
    if (!list || list->empty_element)
        return ZandrelError::xml_text("presentation has no slide id list");
    const std::size_t count = list->entries.size();
    if (order.size() != count)
        return ZandrelError::invalid_input("slide order has " + std::to_string(order.size()) +
                                           " entries for " + std::to_string(count) + " slides");
    std::vector<bool> seen(count, false);
    std::vector<std::size_t> positions;
    bool identity = true;
    // Each value is range-checked before the duplicate check, so the first bad value in order
    // decides which error is returned.
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::uint64_t position = order[k];
        if (position >= count)
            return ZandrelError::invalid_input("slide order index " + std::to_string(position) +
                                               " was not found");
        if (seen[position])
            return ZandrelError::invalid_input("slide order index " + std::to_string(position) +
                                               " is duplicated");
        seen[position] = true;
        // identity stays true only if every order[k] equals k. In that case the input is returned
        // as is, with changed false and no splicing.
        identity = identity && position == k;
        positions.push_back(static_cast<std::size_t>(position));
    }
    if (identity) return SlideOrderRewrite{std::string(xml), false};
    // Example: with three slides, order {2,0,1} puts the old third entry first, then the first,
    // then the second.
    return SlideOrderRewrite{apply_text_edits(xml, {reorder_slide_id_entries(xml, *list, positions)}),
                             true};
}

}  // namespace zandrel
