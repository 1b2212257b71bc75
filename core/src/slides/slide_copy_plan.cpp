#include "slide_copy_plan.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "package_content_types.hpp"
#include "package_relationships.hpp"

namespace zandrel {
namespace {

bool is_chart(std::string_view type) { return is_relationship_type(type, {"chart", "chartEx"}); }

// The word naming a missing part of the kinds a slide cannot be copied
// without; none for the kinds whose missing part is simply not followed.
std::optional<std::string_view> required_part_word(std::string_view type) {
    if (is_relationship_type(type, "chart")) return "chart";
    if (is_relationship_type(type, "notesSlide")) return "notes slide";
    if (is_relationship_type(type, {"oleObject", "package"})) return "OLE";
    if (is_relationship_type(type, {"comments", "comment"})) return "comment";
    return std::nullopt;
}

struct CopyPlanner {
    RelationshipGraph& graph;
    const EntryNames& entries;
    std::string slide;  // folded
    TextSet copied;     // folded
    std::vector<std::string> order;
    std::vector<std::string> candidates;  // folded, copied if private

    // The folded name of the entry a relationship names, if there is one.
    std::optional<std::string> existing_target(std::string_view source, const RelationshipSummary& relationship) {
        for (std::string& name : target_names(source, relationship))
            if (entries.contains(name)) return std::move(name);
        return std::nullopt;
    }

    Status take(const std::string& part, bool from_chart) {
        if (!copied.insert(part).second) return {};
        order.push_back(entries.find(part)->second);
        return visit(part, from_chart);
    }

    Status visit(const std::string& part, bool from_chart) {
        ZANDREL_TRY(const RelationshipGraph::Source* source, graph.load(part));
        if (!source) return {};
        if (source->unreadable) return *source->unreadable;
        for (const RelationshipSummary& relationship : source->relationships) {
            if (!is_internal_link(relationship)) continue;
            const std::string& type = relationship.relationship_type;
            auto target = existing_target(part, relationship);
            if (!target) {
                auto word = part == slide ? required_part_word(type) : std::nullopt;
                if (word)
                    return ZandrelError::invalid_input(std::string(*word) + " part " +
                                                       resolve_target(entries.find(slide)->second,
                                                                      relationship.target) +
                                                       " was not found");
                continue;
            }
            // the slide itself is pointed at by the copy; package bookkeeping is never copied
            if (*target == slide || target->ends_with(".rels") || *target == fold_part_name(content_types_part))
                continue;
            switch (copy_policy(type, from_chart)) {
                case CopyPolicy::Share: break;
                case CopyPolicy::Copy: ZANDREL_CHECK(take(*target, is_chart(type))); break;
                case CopyPolicy::CopyIfPrivate: candidates.push_back(std::move(*target)); break;
            }
        }
        return {};
    }

    // Copies the candidates that only the slide and the parts copied with it
    // refer to, until no more qualify: each one copied may free others.
    Status take_private_candidates() {
        if (candidates.empty()) return {};
        // who refers to a part is only known once every relationship part is read
        ZANDREL_CHECK(graph.load_all());
        const auto referrers = graph.referrers();
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                const std::string part = candidates[i];
                if (copied.contains(part)) continue;
                const TextSet& sources = referrers.at(part);
                const bool private_part = std::all_of(sources.begin(), sources.end(), [&](const std::string& source) {
                    return source == slide || copied.contains(source);
                });
                if (!private_part) continue;
                ZANDREL_CHECK(take(part, false));
                changed = true;
            }
        }
        return {};
    }
};

}  // namespace

CopyPolicy copy_policy(std::string_view type, bool from_chart) {
    if (is_relationship_type(type, {"slideLayout", "slideMaster", "notesMaster", "handoutMaster", "theme", "slide",
                             "hyperlink", "image", "hdphoto", "model3d", "audio", "video", "media"}))
        return CopyPolicy::Share;
    if (is_chart(type) ||
        is_relationship_type(type, {"notesSlide", "oleObject", "package", "comments", "comment", "diagramData",
                             "diagramLayout", "diagramQuickStyle", "diagramColors", "diagramDrawing", "tags",
                             "vmlDrawing", "ctrlProp"}))
        return CopyPolicy::Copy;
    return from_chart ? CopyPolicy::Copy : CopyPolicy::CopyIfPrivate;
}

Result<std::vector<std::string>> parts_copied_with_slide(RelationshipGraph& graph, const EntryNames& entries,
                                                         std::string_view slide) {
    CopyPlanner planner{graph, entries, fold_part_name(slide), {}, {}, {}};
    ZANDREL_CHECK(planner.visit(planner.slide, false));
    ZANDREL_CHECK(planner.take_private_candidates());
    return std::move(planner.order);
}

}  // namespace zandrel
