// Replacing the image behind a relationship id: the media parts it points
// at get the bytes of a file, in the re-encode mode of the writer.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media_formats.hpp"
#include "media_operations.hpp"
#include "media_relationships.hpp"
#include "package_content_types.hpp"
#include "package_reader.hpp"
#include "package_relationship_graph.hpp"
#include "package_relationships.hpp"
#include "package_writer.hpp"
#include "slide_order.hpp"

namespace zandrel {
namespace {

// The image relationship `id` of one slide, and the part it points at.
struct ImageLink {
    // The slide whose relationship id matched; if this slide gets its own copy of the image, the
    // relationship part rewritten is the one named from this slide.
    std::string slide_part;
    // Resolved from the slide's location. It is kept only after it is found in the archive and
    // passes is_media_part.
    std::string image_part;
};

// Every match of the id across the target slides. Internal links carry resolved parts. External
// ones keep only their target text, which is passed back in the summary untouched.
struct FoundLinks {
    std::vector<ImageLink> internal;
    std::vector<std::string> external_targets;
};

// Only a media part may take a caller's bytes: never the content-type map,
// a relationship part or an XML part, whatever a relationship claims.
bool is_media_part(std::string_view part, std::string_view content_types) {
    // Every test below runs on the folded form that fold_part_name gives, the content-type part's
    // name included.
    const std::string folded = fold_part_name(part);
    if (folded == fold_part_name(content_types_part) || folded.ends_with(".rels") ||
        folded.find("_rels/") != std::string::npos || folded.ends_with(".xml"))
        return false;
    // Parts under ppt/media/ are accepted without the content-type map. Elsewhere the declared
    // type must start with "image/", and a part with no declared type is refused.
    if (folded.starts_with("ppt/media/")) return true;
    const std::optional<std::string> type = part_content_type(content_types, part);
    return type && type->starts_with("image/");
}

// With an index there is at most one slide, and none when slide_part_at_index finds no part there.
// Without one, every entry is_slide_part accepts, in archive order.
Result<std::vector<std::string>> target_slides(const ZipReader& archive, std::optional<std::uint64_t> slide_index) {
    std::vector<std::string> slides;
    if (slide_index) {
        ZANDREL_TRY(std::optional<std::string> part, slide_part_at_index(archive, *slide_index, PartReading::Strict));
        if (part) slides.push_back(std::move(*part));
        return slides;
    }
    for (std::size_t index = 0; index < archive.entry_count(); ++index)
        if (is_slide_part(archive.entry(index).name)) slides.push_back(archive.entry(index).name);
    return slides;
}

// A relationship matches on the exact id and an image relationship type. An internal target that
// exists but is not a media part fails the whole call, so nothing is written.
Result<FoundLinks> find_image_links(const ZipReader& archive, const std::vector<std::string>& slides,
                                    std::string_view id, std::string_view content_types) {
    FoundLinks found;
    for (const std::string& slide : slides) {
        ZANDREL_TRY(std::vector<RelationshipSummary> relationships,
                    read_relationships_in_document_order(archive, slide, PartReading::Strict));
        for (const RelationshipSummary& relationship : relationships) {
            if (relationship.id != id || !is_relationship_type(relationship.relationship_type, "image")) continue;
            if (is_external_relationship(relationship)) {
                found.external_targets.push_back(relationship.target);
                continue;
            }
            // The target text is relative to the slide, so the part name is resolved against the
            // slide's own path.
            std::string part = resolve_target(slide, relationship.target);
            // a link to a part that is not there ("NULL" in some decks) has nothing to overwrite
            if (!archive.find(part)) continue;
            if (!is_media_part(part, content_types))
                return ZandrelError::invalid_input("relationship " + std::string(id) + " of " + slide +
                                                   " does not point at an image part: " + part);
            found.internal.push_back(ImageLink{slide, std::move(part)});
        }
    }
    return found;
}

// Whether a part other than `slide` links to `part`.
bool used_outside(const std::map<std::string, TextSet, std::less<>>& referrers, std::string_view part,
                  std::string_view slide) {
    // referrers is keyed by folded names, so the part is folded before lookup. A part with no
    // entry has no users.
    const auto users = referrers.find(fold_part_name(part));
    if (users == referrers.end()) return false;
    const std::string folded_slide = fold_part_name(slide);
    // Any referrer besides the slide itself, such as a second slide, makes the part shared.
    return std::any_of(users->second.begin(), users->second.end(),
                       [&](const std::string& user) { return user != folded_slide; });
}

// The edit being planned: the writer's plan and the texts it rewrites.
struct Replacement {
    // ReEncode is set once here, and every part queued afterwards is written under that mode.
    Replacement(const ZipReader& archive, const SourceFile& image, std::optional<ImageFormat> format,
                std::string content_types)
        : archive(archive), image(image), format(format), content_types(std::move(content_types)) {
        plan.mode = WriteMode::ReEncode;
    }

    const ZipReader& archive;
    const SourceFile& image;
    std::optional<ImageFormat> format;  // what the new bytes are, when known
    std::string content_types;
    bool content_types_changed = false;
    // Each .rels part is read once, on first need, so several retargets for one slide build up in
    // the same text.
    std::map<std::string, std::string, std::less<>> relationship_parts;  // rewritten, by name
    // Parts being overwritten. It blocks queuing a part twice and later gives their order in the
    // archive.
    std::set<std::string, std::less<>> in_place;
    std::vector<std::string> new_parts;
    PackagePlan plan;

    void write_in_place(const std::string& part) {
        // A part reached by links from several slides is queued only once.
        if (!in_place.insert(part).second) return;
        // The compression method comes from the part's existing extension and the new file's size.
        plan.file_parts.push_back(FilePart{part, image, media_part_method(extension_of(part), image.size())});
    }

    static std::string extension_of(std::string_view part) {
        // Text after the last dot, folded. For example, "ppt/media/image3.PNG" gives the folded
        // "PNG", and a name with no dot gives an empty string.
        const std::size_t dot = part.rfind('.');
        return dot == std::string_view::npos ? std::string() : fold_part_name(part.substr(dot + 1));
    }

    // The part keeps its name; where the new bytes are of another format
    // than it is declared as, an Override says what they are.
    Status label_truthfully(const std::string& part) {
        // Unrecognised bytes leave the declared type as it is.
        if (!format) return {};
        const std::optional<std::string> declared = part_content_type(content_types, part);
        // The declared type already matches when folded, so no Override is written.
        if (declared && fold_part_name(*declared) == format->content_type) return {};
        ZANDREL_TRY(content_types, ensure_part_content_type(content_types, part, format->content_type));
        content_types_changed = true;
        return {};
    }

    // A new media part for one slide's link; its relationship points there.
    Status write_for_slide_only(const ImageLink& link, std::string_view id) {
        const std::string old_extension = extension_of(link.image_part);
        // The copy takes the sniffed format's extension, or keeps the old part's extension when
        // the bytes were not recognised.
        const std::string extension = format ? std::string(format->extension) : old_extension;
        ZANDREL_TRY(std::string part, next_numbered_media_part(archive, "image", extension));
        // Without a sniffed format, the old part's declared type is reused, and
        // application/octet-stream is used when it has none.
        std::string content_type = format ? std::string(format->content_type)
                                          : part_content_type(content_types, link.image_part)
                                                .value_or("application/octet-stream");
        ZANDREL_TRY(content_types, ensure_part_content_type(content_types, part, content_type,
                                                            TypeDeclaration::ExtensionDefault));
        content_types_changed = true;

        const std::string rels_part = relationship_part_name(link.slide_part);
        // The text already retargeted for this slide is reused, so earlier edits to it are kept.
        auto rewritten = relationship_parts.find(rels_part);
        if (rewritten == relationship_parts.end()) {
            ZANDREL_TRY(std::string text, read_required_text(archive, rels_part));
            rewritten = relationship_parts.emplace(rels_part, std::move(text)).first;
        }
        // Only relationship `id` in this text is pointed at the new part. The shared part stays
        // unchanged for its other users.
        ZANDREL_TRY(rewritten->second, retarget_relationship(rewritten->second, id,
                                                             make_relative_target(link.slide_part, part)));
        plan.file_parts.push_back(FilePart{part, image, media_part_method(extension, image.size())});
        new_parts.push_back(std::move(part));
        return {};
    }
};

// Parts in the order the output holds them: input entries in their order,
// then the new parts.
std::vector<std::string> written_parts(const Replacement& replacement) {
    // Only in-place parts come from the archive listing, so their order is the input's order, not
    // the order links were found.
    std::vector<std::string> parts;
    for (std::size_t index = 0; index < replacement.archive.entry_count(); ++index)
        if (replacement.in_place.contains(replacement.archive.entry(index).name))
            parts.push_back(replacement.archive.entry(index).name);
    parts.insert(parts.end(), replacement.new_parts.begin(), replacement.new_parts.end());
    return parts;
}

}  // namespace

Result<ImageReplacementSummary> replace_slide_image_inner(const ReplaceImage& request) {
    ZANDREL_TRY(SourceFile image, SourceFile::open(request.image_path));
    ZANDREL_TRY(std::string head, image.head(image_sniff_length));
    ZANDREL_TRY(ZipReader archive, open_package(request.input));
    ZANDREL_TRY(std::optional<std::string> content_types, read_archive_text(archive, content_types_part));
    if (!content_types) return ZandrelError::invalid_input("[Content_Types].xml was not found");
    ZANDREL_TRY(std::vector<std::string> slides, target_slides(archive, request.slide_index));
    ZANDREL_TRY(FoundLinks links, find_image_links(archive, slides, request.relationship_id, *content_types));

    Replacement replacement(archive, image, sniff_image_format(head), std::move(*content_types));
    // on one slide, a part other parts also use is left to them
    std::map<std::string, TextSet, std::less<>> referrers;
    // The relationship graph is read only for a single slide with matches. When all slides are
    // targeted, every shared part is overwritten in place anyway.
    if (request.slide_index && !links.internal.empty()) {
        ZANDREL_TRY(RelationshipGraph graph, read_relationship_graph(archive));
        referrers = graph.referrers();
    }
    for (const ImageLink& link : links.internal) {
        // A part shared beyond this slide gets a copy that only this slide points at. Otherwise
        // the part is overwritten once and its content type is corrected.
        if (request.slide_index && used_outside(referrers, link.image_part, link.slide_part)) {
            ZANDREL_CHECK(replacement.write_for_slide_only(link, request.relationship_id));
        } else if (!replacement.in_place.contains(link.image_part)) {
            replacement.write_in_place(link.image_part);
            ZANDREL_CHECK(replacement.label_truthfully(link.image_part));
        }
    }
    // The content-type map enters the plan only when an Override or Default was added.
    if (replacement.content_types_changed)
        replacement.plan.replaced.emplace(std::string(content_types_part), replacement.content_types);
    // The texts are moved out, since the replacement is not used for them after this point.
    for (auto& [name, text] : replacement.relationship_parts) replacement.plan.replaced.emplace(name, std::move(text));

    ZANDREL_TRY(WrittenPackage written, write_package(archive, request.output, replacement.plan));
    std::vector<std::string> replaced = written_parts(replacement);
    // This counts parts written, not links. For example, two slides sharing one image without an
    // index give 1.
    const std::uint64_t count = replaced.size();
    return commit_output(written.output,
                         ImageReplacementSummary{request.output, request.relationship_id, count, std::move(replaced),
                                                 written.facts.part_count, written.facts.has_vba,
                                                 std::move(links.external_targets)});
}

}  // namespace zandrel
