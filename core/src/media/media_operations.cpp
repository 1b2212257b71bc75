#include "media_operations.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media_formats.hpp"
#include "media_markup.hpp"
#include "media_relationships.hpp"
#include "media_store.hpp"
#include "movie_timing.hpp"
#include "package_content_types.hpp"
#include "package_reader.hpp"
#include "package_relationships.hpp"
#include "package_writer.hpp"
#include "shape_ids.hpp"
#include "shape_splice.hpp"
#include "slide_order.hpp"
#include "utf8.hpp"
#include "xml_chars.hpp"

namespace zandrel {
namespace {

inline constexpr std::string_view ole_object_content_type = "application/vnd.openxmlformats-officedocument.oleObject";

// A caller's picture: its file, normalised extension and media type. The
// built-in PNG stands in where the caller may give none.
struct ImageFile {
    SourceFile file;
    std::string extension;
    std::string content_type;
};

ImageFile builtin_image() {
    return ImageFile{SourceFile::from_static_bytes(builtin_poster_png()), "png", "image/png"};
}

// The extension and its media type are checked before the file is opened.
Result<ImageFile> open_image_file(const std::string& path) {
    ZANDREL_TRY(std::string extension, image_extension(path));
    ZANDREL_TRY(std::string content_type, image_content_type(extension));
    ZANDREL_TRY(SourceFile file, SourceFile::open(path));
    return ImageFile{std::move(file), std::move(extension), std::move(content_type)};
}

// One slide of an open package with the texts a media operation rewrites:
// the slide, its relationship part and the content-type map.
struct SlideEdit {
    ZipReader archive;
    std::string slide_part;
    std::string slide;
    std::string relationships_part;
    bool had_relationships = false;
    std::string relationships;
    std::string content_types;
    std::vector<FilePart> new_parts;

    // The next free relationship id, then the relationship added.
    Result<std::string> add_relationship_of(std::string_view type, std::string_view target_part) {
        ZANDREL_TRY(std::string id, next_relationship_id(relationships));
        ZANDREL_TRY(relationships,
                    add_relationship(relationships, id, type, make_relative_target(slide_part, target_part)));
        return id;
    }

    // A new part from a file, declared by its extension's Default where the
    // package has none for it.
    Status add_media_part(const std::string& name, const SourceFile& file, std::string_view content_type,
                          std::string_view extension) {
        ZANDREL_TRY(content_types,
                    ensure_part_content_type(content_types, name, content_type, TypeDeclaration::ExtensionDefault));
        new_parts.push_back(FilePart{name, file, media_part_method(extension, file.size())});
        return {};
    }
};

// Opens the package and reads what the edit of the slide at `slide_index`
// needs, strictly: a relationship part that exists but cannot be read fails
// the call rather than passing for an absent one (its links would be lost,
// or a second entry of its name written).
Result<SlideEdit> open_slide_edit(const std::string& input, std::uint64_t slide_index) {
    ZANDREL_TRY(ZipReader archive, open_package(input));
    ZANDREL_TRY(SlideText slide, read_slide_at_index(archive, slide_index));
    std::string relationships_part = relationship_part_name(slide.part);
    ZANDREL_TRY(std::optional<std::string> relationships, read_archive_text(archive, relationships_part));
    if (relationships) ZANDREL_CHECK(parse_relationships_strict(*relationships));
    ZANDREL_TRY(std::optional<std::string> content_types, read_archive_text(archive, content_types_part));
    if (!content_types) return ZandrelError::invalid_input("[Content_Types].xml was not found");
    const bool had_relationships = relationships.has_value();
    return SlideEdit{std::move(archive),
                     std::move(slide.part),
                     std::move(slide.text),
                     std::move(relationships_part),
                     had_relationships,
                     had_relationships ? std::move(*relationships) : empty_relationships_xml(),
                     std::move(*content_types),
                     {}};
}

// The slide, its relationship part and the content-type map rewritten in
// place; a new relationship part, then the new media parts, after the input
// entries; everything else copied raw.
Result<WrittenPackage> write_slide_edit(const std::string& output, SlideEdit& edit) {
    PackagePlan plan;
    plan.mode = WriteMode::PatchAndAppend;
    plan.replaced.emplace(edit.slide_part, std::move(edit.slide));
    plan.replaced.emplace(std::string(content_types_part), std::move(edit.content_types));
    if (edit.had_relationships)
        plan.replaced.emplace(edit.relationships_part, std::move(edit.relationships));
    else
        plan.appended.emplace_back(edit.relationships_part, std::move(edit.relationships));
    plan.file_parts = std::move(edit.new_parts);
    return write_package(edit.archive, output, plan);
}

// The markup a media shape goes in with, `r` declared on it when the slide
// does not declare it at its root.
NewShapes media_shape(std::string_view slide, std::function<std::string(std::uint64_t id)> markup) {
    const std::string_view declaration = relationships_prefix_declaration(slide);
    return NewShapes{1, 0, [markup = std::move(markup), declaration](std::uint64_t id) -> Result<std::string> {
                         return with_declaration_on_root(markup(id), declaration);
                     }};
}

// A movie's shape name: the file name of its path when that can be one.
std::string movie_shape_name(std::string_view movie_path, std::uint64_t shape_id) {
    const std::size_t slash = movie_path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? movie_path : movie_path.substr(slash + 1);
    if (name.empty() || !is_valid_utf8(name) || !check_xml_text(name)) return "Movie " + std::to_string(shape_id);
    return std::string(name);
}

// A MIME type as a Default or Override can carry it: "type/subtype", with
// parameters if any, in characters XML allows.
Status check_mime_type(std::string_view mime_type) {
    const std::size_t slash = mime_type.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == mime_type.size() ||
        mime_type.find_first_of(" \t\r\n") < slash || !check_xml_text(mime_type))
        return ZandrelError::invalid_input("mime_type is not a media type: " + std::string(mime_type));
    return {};
}

}  // namespace

Result<ImageAddSummary> add_slide_image(const AddImage& request) {
    ZANDREL_CHECK(check_rect(request.box));
    ZANDREL_TRY(SlideEdit edit, open_slide_edit(request.input, request.slide_index));
    ZANDREL_TRY(ImageFile image, open_image_file(request.image_path));
    ZANDREL_TRY(std::optional<std::string> identical, find_identical_image(edit.archive, image.file, image.extension));

    std::string image_part;
    std::optional<std::string> relationship_id;
    if (identical) {
        image_part = std::move(*identical);
        ZANDREL_TRY(relationship_id, existing_image_relationship_id(
                                         edit.relationships, make_relative_target(edit.slide_part, image_part)));
        ZANDREL_TRY(edit.content_types, ensure_part_content_type(edit.content_types, image_part, image.content_type,
                                                                 TypeDeclaration::ExtensionDefault));
    } else {
        ZANDREL_TRY(image_part, next_numbered_media_part(edit.archive, "image", image.extension));
        ZANDREL_CHECK(edit.add_media_part(image_part, image.file, image.content_type, image.extension));
    }
    if (!relationship_id) {
        ZANDREL_TRY(relationship_id, edit.add_relationship_of(image_relationship_type, image_part));
    }

    const NewShapes picture = media_shape(
        edit.slide, [&](std::uint64_t id) { return picture_xml(id, *relationship_id, request.box); });
    ZANDREL_TRY(SplicedSlide spliced, add_shapes_to_slide_xml(edit.slide, request.target, picture));
    edit.slide = std::move(spliced.xml);
    ZANDREL_TRY(WrittenPackage written, write_slide_edit(request.output, edit));
    return commit_output(written.output,
                         ImageAddSummary{request.output, request.slide_index, edit.slide_part, *relationship_id,
                                         image_part, spliced.shape_id, written.facts.part_count,
                                         written.facts.has_vba});
}

Result<MovieAddSummary> add_slide_movie(const AddMovie& request) {
    ZANDREL_CHECK(check_rect(request.box));
    ZANDREL_CHECK(check_mime_type(request.mime_type));
    ZANDREL_TRY(std::string movie_extension, media_extension(request.movie_path.value, "movie"));
    ZANDREL_TRY(SourceFile movie, SourceFile::open(request.movie_path));
    ImageFile poster = builtin_image();
    if (request.poster_frame_path) {
        ZANDREL_TRY(poster, open_image_file(*request.poster_frame_path));
    }
    ZANDREL_TRY(SlideEdit edit, open_slide_edit(request.input, request.slide_index));

    ZANDREL_TRY(std::string media_part, next_numbered_media_part(edit.archive, "media", movie_extension));
    ZANDREL_TRY(std::string poster_part, next_numbered_media_part(edit.archive, "image", poster.extension));
    ZANDREL_TRY(std::string media_id, edit.add_relationship_of(media_relationship_type, media_part));
    ZANDREL_TRY(std::string video_id, edit.add_relationship_of(video_relationship_type, media_part));
    ZANDREL_TRY(std::string poster_id, edit.add_relationship_of(image_relationship_type, poster_part));
    ZANDREL_CHECK(edit.add_media_part(media_part, movie, request.mime_type, movie_extension));
    ZANDREL_CHECK(edit.add_media_part(poster_part, poster.file, poster.content_type, poster.extension));

    const NewShapes picture = media_shape(edit.slide, [&](std::uint64_t id) {
        const std::string name = movie_shape_name(request.movie_path.value, id);
        return movie_picture_xml(MovieMarkup{id, name, video_id, media_id, poster_id, request.box});
    });
    ZANDREL_TRY(SplicedSlide spliced, add_shapes_to_slide_xml(edit.slide, ShapeTarget{}, picture));
    ZANDREL_TRY(edit.slide, add_movie_timing(spliced.xml, spliced.shape_id));
    ZANDREL_TRY(WrittenPackage written, write_slide_edit(request.output, edit));
    return commit_output(written.output,
                         MovieAddSummary{request.output, request.slide_index, edit.slide_part, media_id, video_id,
                                         poster_id, media_part, poster_part, spliced.shape_id,
                                         written.facts.part_count, written.facts.has_vba});
}

Result<OleObjectAddSummary> add_slide_ole_object_with_target(const AddOleObject& request) {
    ZANDREL_CHECK(check_rect(request.box));
    ZANDREL_CHECK(check_extent32("icon_cx_emu", request.icon_cx_emu));
    ZANDREL_CHECK(check_extent32("icon_cy_emu", request.icon_cy_emu));
    ZANDREL_CHECK(check_xml_text(request.prog_id));
    // the object is stored as oleObjectN.bin whatever its own name: its
    // extension plays no role
    ZANDREL_TRY(SourceFile object, SourceFile::open(request.object_path));
    ImageFile icon = builtin_image();
    if (request.icon_path) {
        ZANDREL_TRY(icon, open_image_file(*request.icon_path));
    }
    ZANDREL_TRY(SlideEdit edit, open_slide_edit(request.input, request.slide_index));

    ZANDREL_TRY(std::string ole_part, next_embedding_part(edit.archive));
    ZANDREL_TRY(std::string icon_part, next_numbered_media_part(edit.archive, "image", icon.extension));
    ZANDREL_TRY(std::string ole_id, edit.add_relationship_of(ole_object_relationship_type, ole_part));
    ZANDREL_TRY(std::string icon_id, edit.add_relationship_of(image_relationship_type, icon_part));
    ZANDREL_TRY(edit.content_types, ensure_part_content_type(edit.content_types, ole_part, ole_object_content_type));
    edit.new_parts.push_back(FilePart{ole_part, object, media_part_method("bin", object.size())});
    ZANDREL_CHECK(edit.add_media_part(icon_part, icon.file, icon.content_type, icon.extension));

    const NewShapes frame = media_shape(edit.slide, [&](std::uint64_t id) {
        return ole_object_shape_xml(OleObjectMarkup{id, ole_id, icon_id, request.prog_id, request.box,
                                                    request.icon_cx_emu, request.icon_cy_emu});
    });
    ZANDREL_TRY(SplicedSlide spliced, add_shapes_to_slide_xml(edit.slide, request.target, frame));
    edit.slide = std::move(spliced.xml);
    ZANDREL_TRY(WrittenPackage written, write_slide_edit(request.output, edit));
    return commit_output(written.output,
                         OleObjectAddSummary{request.output, request.slide_index, edit.slide_part, ole_id, icon_id,
                                             ole_part, icon_part, spliced.shape_id, written.facts.part_count,
                                             written.facts.has_vba});
}

}  // namespace zandrel
