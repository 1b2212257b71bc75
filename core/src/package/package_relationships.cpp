/*
 * Reads relationship parts into `RelationshipSummary` records, maps targets to part names and
 * back, picks the next free "rId" id, and edits relationship parts as text.
 * `collect_relationships` is the one parsing loop: each reader, sorted or not, lenient or strict,
 * runs through it, and only `sorted` reorders the results. Edits do not build a tree.
 * `add_relationship` and `append_relationship` splice an element in before the closing tag, and
 * `remove_relationships_by_id` streams every event through a writer except the dropped elements.
 */
#include "package_relationships.hpp"

#include <algorithm>
#include <limits>

#include "package_reader.hpp"
#include "part_encoding.hpp"
#include "text_xml_helpers.hpp"
#include "utf8.hpp"
#include "xml_event_writer.hpp"
#include "xml_tag_scan.hpp"

namespace zandrel {
namespace {

// `unescape_attribute_or_empty`, without its detour for the values of
// nearly every part: those without a reference are their own text.
std::string attribute_text(std::string_view raw_value) {
    // Only a value holding '&' can contain a reference. Any other value is returned as it stands
    // once it is valid UTF-8, or as "" when it is not.
    if (raw_value.find('&') != std::string_view::npos) return unescape_attribute_or_empty(raw_value);
    return is_valid_utf8(raw_value) ? std::string(raw_value) : std::string();
}

// Fields whose attribute is absent keep the value `RelationshipSummary` starts with. A repeated
// local name overwrites the earlier value, since each match assigns again.
RelationshipSummary read_relationship(const XmlEvent& event) {
    RelationshipSummary relationship;
    auto attributes = event.attribute_iterator();
    while (auto item = attributes.next()) {
        // An attribute the iterator could not read is skipped, and the rest of the element is
        // still read.
        if (!*item) continue;
        std::string_view name = xml_local_name(item->value().key);
        if (name == "Id")
            relationship.id = attribute_text(item->value().raw_value);
        else if (name == "Type")
            relationship.relationship_type = attribute_text(item->value().raw_value);
        else if (name == "Target")
            relationship.target = attribute_text(item->value().raw_value);
        else if (name == "TargetMode")
            relationship.target_mode = attribute_text(item->value().raw_value);
    }
    return relationship;
}

bool is_relationship(const XmlEvent& event) {
    return event.is_element_start() && event.local_name() == "Relationship";
}

// The relationships in document order. Leniently, a fault ends the walk and
// keeps what came before it.
Result<std::vector<RelationshipSummary>> collect_relationships(std::string_view content, PartReading reading) {
    std::vector<RelationshipSummary> relationships;
    XmlTrimmingReader reader(content);
    while (true) {
        auto event = reader.next();
        // A reader error ends the walk. Strict mode passes the error up, while lenient mode
        // returns everything gathered so far.
        if (!event) {
            if (reading == PartReading::Strict) return event.error();
            return relationships;
        }
        if (event->kind == XmlEventKind::EndOfInput) {
            // Only strict mode rejects a part that is cut off inside an open element. Lenient mode
            // keeps the relationships it reached.
            if (reading == PartReading::Strict && reader.open_depth() > 0)
                return ZandrelError::xml("relationship part ends inside an element");
            return relationships;
        }
        if (is_relationship(*event)) relationships.push_back(read_relationship(*event));
    }
}

// Orders by the bytes of the id, then by target. So "rId2" and "rId10" end up as rId10, rId2, and
// relationships with equal ids keep their target order.
std::vector<RelationshipSummary> sorted(std::vector<RelationshipSummary> relationships) {
    auto before = [](const RelationshipSummary& a, const RelationshipSummary& b) {
        if (a.id != b.id) return a.id < b.id;
        return a.target < b.target;
    };
    // parts mostly list their ids in order already; a stable sort would
    // still take a buffer for them
    if (!std::is_sorted(relationships.begin(), relationships.end(), before))
        std::stable_sort(relationships.begin(), relationships.end(), before);
    return relationships;
}

// There is always at least one piece. "" gives {""} and "a/b/" gives {"a", "b", ""}, so callers
// may take size() - 1 as the folder count.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        pieces.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return pieces;
        start = slash + 1;
    }
}

// Reverses `split_path`: pieces are joined with single slashes and get no leading or trailing
// slash.
std::string join_path(std::span<const std::string_view> pieces) {
    std::string path;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) path.push_back('/');
        path.append(pieces[i]);
    }
    return path;
}

// Values are inserted verbatim. Escaping is up to the caller, as `add_relationship` does and
// `append_relationship` does not.
std::string relationship_element(std::string_view id, std::string_view type, std::string_view target) {
    std::string element = "<Relationship Id=\"";
    element.append(id);
    element.append("\" Type=\"");
    element.append(type);
    element.append("\" Target=\"");
    element.append(target);
    element.append("\"/>");
    return element;
}

}  // namespace

std::string relationship_part_name(std::string_view source_part) {
    std::size_t slash = source_part.rfind('/');
    // Example: "ppt/slides/slide3.xml" gives "ppt/slides/_rels/slide3.xml.rels".
    if (slash == std::string_view::npos) return "_rels/" + std::string(source_part) + ".rels";
    return std::string(source_part.substr(0, slash)) + "/_rels/" + std::string(source_part.substr(slash + 1)) +
           ".rels";
}

std::vector<RelationshipSummary> parse_relationships_in_document_order(std::string_view content) {
    // Lenient collection has no path that returns an error, so `value()` always holds a list here.
    return std::move(collect_relationships(content, PartReading::Lenient)).value();
}

std::vector<RelationshipSummary> parse_relationships(std::string_view content) {
    return sorted(parse_relationships_in_document_order(content));
}

Result<std::vector<RelationshipSummary>> parse_relationships_strict(std::string_view content) {
    return collect_relationships(content, PartReading::Strict);
}

Result<std::vector<RelationshipSummary>> read_relationships_in_document_order(const ZipReader& archive,
                                                                              std::string_view source_part,
                                                                              PartReading reading) {
    // A missing relationship part is not an error in either mode; it just means no relationships.
    auto index = archive.find(relationship_part_name(source_part));
    if (!index) return std::vector<RelationshipSummary>{};
    auto opened = archive.open_entry_to_read(*index);
    if (!opened) {
        if (reading == PartReading::Strict) return opened.error();
        return std::vector<RelationshipSummary>{};
    }
    // A failure reading the entry's bytes is passed up even in lenient mode.
    ZANDREL_TRY(std::string bytes, archive.read_entry(*opened));
    // leniently, values that are not UTF-8 are read as ""
    ZANDREL_TRY(std::string content, reading == PartReading::Strict ? decode_part_text(std::move(bytes))
                                                                    : part_bytes_as_utf8(std::move(bytes)));
    return collect_relationships(content, reading);
}

Result<std::vector<RelationshipSummary>> read_relationships(const ZipReader& archive, std::string_view source_part,
                                                            PartReading reading) {
    ZANDREL_TRY(auto relationships, read_relationships_in_document_order(archive, source_part, reading));
    return sorted(std::move(relationships));
}

std::string resolve_target(std::string_view source_part, std::string_view target) {
    if (target.starts_with('/')) return std::string(target.substr(1));
    // Built in place, as packages resolve thousands of targets: the source's
    // folder, its pieces joined by "/", and how many pieces there are.
    const std::size_t last_slash = source_part.rfind('/');
    std::string path(source_part.substr(0, last_slash == std::string_view::npos ? 0 : last_slash));
    // `pieces` counts the folders now in `path`, starting at the number of slashes in the source.
    // Each ".." and each appended piece keeps that count in step.
    std::size_t pieces = static_cast<std::size_t>(std::count(source_part.begin(), source_part.end(), '/'));
    // The test `start <= size` and the clamp of npos to size make sure the piece after the last
    // slash is handled. After that piece, start becomes size + 1 and the loop ends. An empty
    // target returns the source's folder.
    for (std::size_t start = 0; start <= target.size();) {
        const std::size_t slash = std::min(target.find('/', start), target.size());
        const std::string_view piece = target.substr(start, slash - start);
        start = slash + 1;
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            // When the last folder is dropped, no slash is left to search for, so the whole path
            // is erased. A ".." with no folder left is ignored. Example: "ppt/slides/slide1.xml"
            // with "../media/a.png" gives "ppt", then "ppt/media", then "ppt/media/a.png".
            if (pieces > 0) path.erase(--pieces == 0 ? 0 : path.rfind('/'));
            continue;
        }
        // A slash goes before a piece only if a folder already precedes it, so the result never
        // starts with '/'.
        if (pieces++ > 0) path += '/';
        path += piece;
    }
    return path;
}

std::string make_relative_target(std::string_view source_part, std::string_view target_part) {
    auto source = split_path(source_part);
    auto target = split_path(target_part);
    std::size_t source_folders = source.size() - 1;
    std::size_t target_folders = target.size() - 1;
    std::size_t common = 0;
    while (common < source_folders && common < target_folders && source[common] == target[common]) ++common;
    std::vector<std::string_view> pieces(source_folders - common, "..");
    pieces.insert(pieces.end(), target.begin() + static_cast<std::ptrdiff_t>(common), target.end());
    return join_path(pieces);
}

Result<std::string> next_relationship_id(std::string_view content) {
    // The strict reader is used so that a damaged part cannot lead to a reused id.
    ZANDREL_TRY(auto relationships, parse_relationships_strict(content));
    std::optional<std::uint64_t> largest;
    for (const auto& relationship : relationships) {
        std::string_view id = relationship.id;
        // Ids that lack the prefix, or whose rest is not an unsigned decimal, do not count.
        // Example: "rId3", "rId10" and "image" give 10, so the result is "rId11".
        if (!id.starts_with("rId")) continue;
        auto number = parse_u64_decimal(id.substr(3));
        if (number && (!largest || *number > *largest)) largest = number;
    }
    if (!largest) return std::string("rId1");
    // Adding one to the maximum would wrap around to 0, so that case fails instead of producing an
    // id.
    if (*largest == std::numeric_limits<std::uint64_t>::max())
        return ZandrelError::invalid_input("no relationship id is left after rId" + std::to_string(*largest));
    return "rId" + std::to_string(*largest + 1);
}

// Every attribute is read, but only the Id is kept.
std::string relationship_id(const XmlEvent& event) { return read_relationship(event).id; }

Result<std::string> add_relationship(std::string_view text, std::string_view id, std::string_view type,
                                     std::string_view target) {
    constexpr std::string_view closing = "</Relationships>";
    // The last closing tag is used, and everything from it onward, such as a trailing newline, is
    // copied back after the new element.
    std::size_t at = text.rfind(closing);
    if (at == std::string_view::npos)
        return ZandrelError::invalid_input("relationships part is missing </Relationships>");
    std::string out(text.substr(0, at));
    // The new element is spliced in with no added whitespace or indentation.
    out.append(relationship_element(xml_attr(id), xml_attr(type), xml_attr(target)));
    out.append(text.substr(at));
    return out;
}

Result<std::string> append_relationship(std::string_view text, std::string_view id, std::string_view type,
                                        std::string_view target) {
    return insert_before(text, "</Relationships>", relationship_element(id, type, target));
}

Result<RelationshipRemoval> remove_relationships_by_id(std::string_view content, std::span<const std::string> ids) {
    // With no ids the content is returned without parsing, so malformed XML does not raise an
    // error on this path.
    if (ids.empty()) return RelationshipRemoval{std::string(content), 0};
    auto selected = [&](const XmlEvent& event) {
        if (!is_relationship(event)) return false;
        std::string id = relationship_id(event);
        // Each relationship's id is checked linearly against all of `ids`, so the cost is the
        // number of relationships times the number of ids.
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    XmlStreamReader reader(content);
    XmlEventWriter writer(content.size());
    std::size_t removed = 0;
    while (true) {
        ZANDREL_TRY(XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        if (!selected(event)) {
            writer.write_event(event);
            continue;
        }
        ++removed;
        // An empty element has no content or end tag. A start element also needs its content and
        // matching end tag consumed before the walk goes on.
        if (event.kind == XmlEventKind::EmptyElement) continue;
        // drop everything up to the matching end tag
        ZANDREL_CHECK(skip_current_element(reader, "unexpected EOF while removing relationship"));
    }
    return RelationshipRemoval{writer.take_buffer(), removed};
}

bool is_relationship_type(std::string_view type, std::string_view kind) {
    // The character just before `kind` must be '/', and `type` must be longer than `kind`. So
    // "image" matches ".../relationships/image" but not ".../relationships/subimage", and not
    // "image" on its own.
    return type.size() > kind.size() && type.ends_with(kind) && type[type.size() - kind.size() - 1] == '/';
}

bool is_relationship_type(std::string_view type, std::span<const std::string_view> kinds) {
    // An empty `kinds` matches nothing.
    return std::any_of(kinds.begin(), kinds.end(), [&](std::string_view kind) { return is_relationship_type(type, kind); });
}

std::vector<RelationshipSummary> relationships_by_type(std::span<const RelationshipSummary> relationships,
                                                       std::span<const std::string_view> kinds) {
    std::vector<RelationshipSummary> matching;
    for (const auto& relationship : relationships)
        if (is_relationship_type(relationship.relationship_type, kinds)) matching.push_back(relationship);
    return matching;
}

std::string empty_relationships_xml() {
    // The part is an XML declaration, a newline, an empty `Relationships` root in the package
    // relationships namespace, and a final newline.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"" +
           std::string(package_relationships_namespace) + "\"></Relationships>\n";
}

}  // namespace zandrel
