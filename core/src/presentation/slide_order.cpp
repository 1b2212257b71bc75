/*
 * Finds a package's slide parts, puts them in order and reads a slide by its position. Slide parts
 * are archive entries named ppt/slides/slide followed by digits and .xml, sorted so that numbers
 * compare by value. slide_parts prefers the order in which the presentation part lists slides,
 * resolved from sldId relationship ids through the presentation's relationships, but only when
 * that order names exactly the slides found. slide_part_at_index and read_slide_at_index index
 * into that list, so each lookup reads the archive listing and the presentation again.
 */
#include "slide_order.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "package_reader.hpp"
#include "package_relationships.hpp"
#include "xml_tag_scan.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

constexpr std::string_view presentation_part = "ppt/presentation.xml";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text between `prefix` and `suffix` when the name is exactly that.
std::optional<std::string_view> numbered_middle(std::string_view name, std::string_view prefix,
                                                std::string_view suffix) {
    // The size check keeps prefix and suffix from overlapping, so the middle length cannot
    // underflow; the middle may still be empty.
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    return name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
}

bool is_numbered_part(std::string_view name, std::string_view prefix) {
    auto middle = numbered_middle(name, prefix, ".xml");
    // The middle must be one or more ASCII digits. "ppt/slides/slide12.xml" qualifies;
    // "ppt/slides/slide.xml" and "ppt/slides/slideA.xml" do not.
    return middle && !middle->empty() && std::all_of(middle->begin(), middle->end(), is_digit);
}

// The presentation's order when it is a permutation of the slide parts found.
bool is_consistent_order(const std::vector<std::string>& ordered, const std::vector<std::string>& found) {
    // Equal size, no duplicates and every name present make ordered a permutation of found. A
    // listed slide missing from the archive, or an archive slide left unlisted, fails it.
    if (ordered.size() != found.size()) return false;
    std::set<std::string_view> seen;
    std::set<std::string_view> existing(found.begin(), found.end());
    for (const auto& name : ordered)
        if (!seen.insert(name).second || !existing.contains(name)) return false;
    return true;
}

}  // namespace

bool is_slide_part(std::string_view name) { return is_numbered_part(name, "ppt/slides/slide"); }

bool is_slide_layout_part(std::string_view name) { return is_numbered_part(name, "ppt/slideLayouts/slideLayout"); }

std::optional<std::uint64_t> slide_number(std::string_view name) {
    // Unlike is_slide_part, this leaves the digit check to parse_u64_decimal.
    auto middle = numbered_middle(name, "ppt/slides/slide", ".xml");
    if (!middle) return std::nullopt;
    return parse_u64_decimal(*middle);
}

// Splits the name into alternating runs of digits and non-digits, keeping digit runs as numbers so
// "slide2" sorts before "slide10". A digit run that does not parse becomes 0.
// "ppt/slides/slide10.xml" gives "ppt/slides/slide", 10, ".xml".
NaturalKey natural_key(std::string_view name) {
    NaturalKey key;
    std::size_t start = 0;
    while (start < name.size()) {
        bool digits = is_digit(name[start]);
        std::size_t end = start;
        while (end < name.size() && is_digit(name[end]) == digits) ++end;
        std::string_view run = name.substr(start, end - start);
        if (digits)
            key.emplace_back(parse_u64_decimal(run).value_or(0));
        else
            key.emplace_back(std::string(run));
        start = end;
    }
    return key;
}

std::vector<std::string> in_natural_order(std::vector<std::string> names) {
    std::vector<std::pair<NaturalKey, std::string>> keyed;
    keyed.reserve(names.size());
    for (auto& name : names) keyed.emplace_back(natural_key(name), std::move(name));
    // The stable sort keeps input order for equal keys, such as "slide1" and "slide01", whose
    // numbers are equal.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, name] : keyed) sorted.push_back(std::move(name));
    return sorted;
}

// Scans every element with the given local name, at any depth. Each attribute whose key is a
// prefixed id, such as r:id (but not a bare id or ":id"), adds its value through
// unescape_attribute_or_empty, so one element can add more than one id.
Result<std::vector<std::string>> listed_relationship_ids(std::string_view xml, std::string_view element) {
    std::vector<std::string> ids;
    XmlStreamReader reader(xml);
    while (true) {
        ZANDREL_TRY(XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) return ids;
        if (!event.is_element_start() || event.local_name() != element) continue;
        auto attributes = event.attribute_iterator();
        while (auto item = attributes.next()) {
            if (!*item) continue;
            std::string_view key = item->value().key;
            if (key.size() > 2 && key.ends_with(":id"))
                ids.push_back(unescape_attribute_or_empty(item->value().raw_value));
        }
    }
}

Result<std::vector<std::string>> slide_relationship_ids_in_presentation(std::string_view presentation_xml) {
    return listed_relationship_ids(presentation_xml, "sldId");
}

Result<std::vector<std::string>> slide_parts(const ZipReader& archive, PartReading reading) {
    // an entry that cannot be opened fails the listing; only slide names are copied
    ZANDREL_CHECK(archive.open_every_entry());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < archive.entry_count(); ++i)
        if (is_slide_part(archive.entry(i).name)) names.push_back(archive.entry(i).name);
    // The archive's slide parts in natural order are the fallback whenever the presentation's
    // order cannot be used.
    std::vector<std::string> found = in_natural_order(std::move(names));

    ZANDREL_TRY(auto bytes, read_archive_bytes(archive, presentation_part));
    // Without a presentation part, there is no listed order to prefer.
    if (!bytes) return found;
    ZANDREL_TRY(std::string presentation, decode_part_text(std::move(*bytes)));
    ZANDREL_TRY(auto listed_ids, slide_relationship_ids_in_presentation(presentation));
    ZANDREL_TRY(auto relationships, read_relationships(archive, presentation_part, reading));

    // Maps each slide relationship id to its resolved part name. A repeated id keeps its last
    // target.
    std::map<std::string, std::string, std::less<>> slide_by_id;
    for (const auto& relationship : relationships)
        if (is_relationship_type(relationship.relationship_type, "slide"))
            slide_by_id.insert_or_assign(relationship.id, resolve_target(presentation_part, relationship.target));
    std::vector<std::string> ordered;
    // Listed ids without a slide relationship are dropped. The check below then decides whether
    // what remains matches the parts found.
    for (const auto& id : listed_ids)
        if (auto slide = slide_by_id.find(id); slide != slide_by_id.end()) ordered.push_back(slide->second);

    if (is_consistent_order(ordered, found)) return ordered;
    return found;
}

Result<std::optional<std::string>> slide_part_at_index(const ZipReader& archive, std::uint64_t index,
                                                       PartReading reading) {
    ZANDREL_TRY(auto slides, slide_parts(archive, reading));
    // An index past the end is not an error here: it returns none and leaves the message to
    // callers.
    if (index >= slides.size()) return std::optional<std::string>{};
    return std::optional<std::string>{std::move(slides[index])};
}

Result<SlideText> read_slide_at_index(const ZipReader& archive, std::uint64_t index) {
    // Relationships are read strictly here. A missing slide index, or a listed part absent from
    // the archive, becomes InvalidInput.
    ZANDREL_TRY(std::optional<std::string> part, slide_part_at_index(archive, index, PartReading::Strict));
    if (!part) return ZandrelError::invalid_input("slide index " + std::to_string(index) + " was not found");
    ZANDREL_TRY(std::optional<std::string> text, read_archive_text(archive, *part));
    if (!text) return ZandrelError::invalid_input("slide part " + *part + " was not found");
    return SlideText{std::move(*part), std::move(*text)};
}

}  // namespace zandrel
