#include "default_layout.hpp"

#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "package_reader.hpp"
#include "package_relationships.hpp"
#include "slide_id_list.hpp"
#include "slide_order.hpp"

namespace zandrel {
namespace {

// Only its folder matters: every new slide lives in ppt/slides/.
constexpr std::string_view new_slide_part = "ppt/slides/slide1.xml";

// The Target of the first slideLayout relationship of the first slide whose
// layout exists; a dangling link would give the new slide a dangling link.
Result<std::optional<std::string>> layout_of_first_slide(const ZipReader& archive,
                                                         std::span<const std::string> slides) {
    for (const std::string& slide : slides) {
        ZANDREL_TRY(auto relationships, read_relationships_in_document_order(archive, slide, PartReading::Strict));
        for (const RelationshipSummary& relationship : relationships)
            if (is_relationship_type(relationship.relationship_type, "slideLayout") &&
                archive.find(resolve_target(slide, relationship.target)))
                return std::optional<std::string>(relationship.target);
    }
    return std::optional<std::string>{};
}

// The existing parts that `source_part` lists with its `element` entries (by
// relationship id, in list order), then those that its other relationships of
// the type name, in relationship order; so a missing or broken list still
// yields the parts. Empty when the source part is absent.
Result<std::vector<std::string>> listed_parts(const ZipReader& archive, std::string_view source_part,
                                              std::string_view element, std::string_view kind) {
    ZANDREL_TRY(std::optional<std::string> xml, read_archive_text(archive, source_part));
    if (!xml) return std::vector<std::string>{};
    ZANDREL_TRY(std::vector<std::string> listed_ids, listed_relationship_ids(*xml, element));
    ZANDREL_TRY(auto relationships, read_relationships_in_document_order(archive, source_part, PartReading::Strict));

    std::map<std::string_view, std::string> part_by_id;
    std::vector<std::string> candidates;
    for (const RelationshipSummary& relationship : relationships) {
        if (!is_relationship_type(relationship.relationship_type, kind)) continue;
        std::string part = resolve_target(source_part, relationship.target);
        part_by_id.emplace(relationship.id, part);
        candidates.push_back(std::move(part));
    }
    std::vector<std::string> ordered;
    for (const std::string& id : listed_ids)
        if (auto found = part_by_id.find(id); found != part_by_id.end()) ordered.push_back(found->second);
    ordered.insert(ordered.end(), candidates.begin(), candidates.end());

    std::set<std::string_view> seen;
    std::vector<std::string> parts;
    for (const std::string& part : ordered)
        if (archive.find(part) && seen.insert(part).second) parts.push_back(part);
    return parts;
}

Result<std::optional<std::string>> first_layout_of_first_master(const ZipReader& archive) {
    ZANDREL_TRY(auto masters, listed_parts(archive, presentation_part_name, "sldMasterId", "slideMaster"));
    for (const std::string& master : masters) {
        ZANDREL_TRY(auto layouts, listed_parts(archive, master, "sldLayoutId", "slideLayout"));
        if (!layouts.empty()) return std::optional<std::string>(std::move(layouts.front()));
    }
    return std::optional<std::string>{};
}

}  // namespace

Result<std::string> default_layout_target(const ZipReader& archive, std::span<const std::string> slides) {
    ZANDREL_TRY(auto from_slide, layout_of_first_slide(archive, slides));
    if (from_slide) return std::move(*from_slide);
    ZANDREL_TRY(auto from_master, first_layout_of_first_master(archive));
    if (from_master) return make_relative_target(new_slide_part, *from_master);
    return ZandrelError::xml_text("no slide layout relationship found");
}

}  // namespace zandrel
