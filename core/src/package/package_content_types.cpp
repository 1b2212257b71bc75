/*
 * Reads and edits the text of [Content_Types].xml by splicing bytes. It looks up a part's Override
 * or its extension's Default, and adds or replaces declarations just before the last </Types>. It
 * also derives media extensions, image content types and free numbered part names. declaration_of
 * parses with an XML reader and compares names ignoring ASCII case. find_content_type_override
 * compares exactly. The ensure_default and ensure_override helpers only search the raw text. Free
 * names are found by trying numbers from 1 upward against the names already taken.
 */
#include "package_content_types.hpp"

#include <array>
#include <utility>

#include "package_reader.hpp"
#include "utf8.hpp"
#include "xml_tag_scan.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

constexpr std::string_view types_closing = "</Types>";

// Matches only the exact text attribute="value", first as given and then in xml_attr-escaped form.
// Single quotes or spaces around '=' are not matched. The match is case-sensitive.
bool declares(std::string_view content_types, std::string_view attribute, std::string_view value) {
    auto probe = [&](std::string_view written) {
        std::string pattern(attribute);
        pattern.append("=\"");
        pattern.append(written);
        pattern.push_back('"');
        return content_types.find(pattern) != std::string_view::npos;
    };
    if (probe(value)) return true;
    std::string escaped = xml_attr(value);
    return escaped != value && probe(escaped);
}

// The key and content type are copied verbatim, so callers escape them. Example: ("Default",
// "Extension", "png", "image/png") gives <Default Extension="png" ContentType="image/png"/>.
std::string content_type_element(std::string_view element, std::string_view key_attribute,
                                 std::string_view key, std::string_view content_type) {
    std::string out = "<";
    out.append(element);
    out.push_back(' ');
    out.append(key_attribute);
    out.append("=\"");
    out.append(key);
    out.append("\" ContentType=\"");
    out.append(content_type);
    out.append("\"/>");
    return out;
}

Result<std::string> insert_before_types_end(std::string_view content_types, std::string_view element) {
    // rfind takes the last occurrence, so the new element follows every existing declaration.
    std::size_t at = content_types.rfind(types_closing);
    if (at == std::string_view::npos)
        return ZandrelError::invalid_input("[Content_Types].xml is missing </Types>");
    std::string out(content_types.substr(0, at));
    out.append(element);
    out.append(content_types.substr(at));
    return out;
}

// The last named component of a path: empty and "." components are
// skipped; none when the path has no such component or ends in "..".
std::optional<std::string_view> file_name(std::string_view path) {
    std::optional<std::string_view> last;
    std::size_t start = 0;
    // Example: "a/b/./" splits into "a", "b", "." and "", so the result is "b". "x/.." gives none,
    // and so does "".
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        std::string_view piece = path.substr(start, end - start);
        if (!piece.empty() && piece != ".") last = piece;
        start = end + 1;
    }
    if (last == "..") return std::nullopt;
    return last;
}

// What the map declares for one part: its Override (with the element's byte
// range) and the Default for its extension, each the first one found.
struct PartDeclaration {
    std::optional<std::string> override_type;
    std::size_t override_begin = 0;
    std::size_t override_end = 0;
    std::optional<std::string> default_type;
    std::optional<std::string> extension;  // lower-cased; none when the name has no "."
};

// The key is lower-cased and always starts with '/'. The extension is the text after the last '.'
// only when that dot follows the last '/'. So "/ppt/a.b/c" has no extension, while "/ppt/x." has
// an empty one. A reader error ends the scan with whatever was found so far.
PartDeclaration declaration_of(std::string_view content_types, std::string_view part_name) {
    std::string key = part_name.starts_with('/') ? std::string() : std::string("/");
    key.append(ascii_lower(part_name));
    const std::size_t slash = key.rfind('/');
    const std::size_t dot = key.rfind('.');
    PartDeclaration found;
    if (dot != std::string::npos && dot > slash) found.extension = key.substr(dot + 1);
    const std::optional<std::string>& extension = found.extension;
    XmlTrimmingReader reader(content_types);
    while (!found.override_type) {
        auto event = reader.next();
        if (!event || event->kind == XmlEventKind::EndOfInput) break;
        if (!event->is_element_start()) continue;
        const std::string_view element = event->local_name();
        const bool is_override = element == "Override";
        // A Default is examined only while no Default has been found and the part has an
        // extension. The loop stops at the first matching Override.
        if (!is_override && (element != "Default" || found.default_type || !extension)) continue;
        std::string name;
        std::string type;
        auto attributes = event->attribute_iterator();
        while (auto item = attributes.next()) {
            if (!*item) continue;
            // Attributes are matched by local name, so prefixed forms count too.
            std::string_view attribute = xml_local_name(item->value().key);
            if (attribute == (is_override ? "PartName" : "Extension"))
                name = ascii_lower(unescape_attribute_or_empty(item->value().raw_value));
            else if (attribute == "ContentType")
                type = unescape_attribute_or_empty(item->value().raw_value);
        }
        if (is_override && name == key) {
            found.override_type = std::move(type);
            found.override_begin = event->offset;
            found.override_end = event->offset + event->raw.size();
        } else if (!is_override && name == *extension) {
            found.default_type = std::move(type);
        }
    }
    return found;
}

Result<std::string> first_free_name(const ZipReader& archive, std::string_view prefix, std::string_view suffix) {
    ZANDREL_TRY(auto names, list_part_names(archive));
    // part names are equal ignoring ASCII case: "image6.png" is taken by "image6.PNG"
    PartNameSet used;
    // Example: with "ppt/media/image1.png" and "ppt/media/IMAGE2.PNG" present, prefix
    // "ppt/media/image" and suffix ".png" give "ppt/media/image3.png".
    for (const std::string& name : names) used.insert(ascii_lower(name));
    // one of the first names.size() + 1 numbers is always free
    for (std::uint64_t n = 1;; ++n) {
        std::string name = std::string(prefix) + std::to_string(n) + std::string(suffix);
        if (!used.contains(ascii_lower(name))) return name;
    }
}

}  // namespace

// Unlike part_content_type, the PartName must match case for case. Defaults are ignored, and a
// reader error returns none.
std::optional<std::string> find_content_type_override(std::string_view content_types, std::string_view part_name) {
    std::string key = part_name.starts_with('/') ? std::string() : std::string("/");
    key.append(part_name);
    XmlTrimmingReader reader(content_types);
    while (true) {
        auto event = reader.next();
        if (!event || event->kind == XmlEventKind::EndOfInput) return std::nullopt;
        if (!event->is_element_start() || event->local_name() != "Override") continue;
        std::string name;
        std::string type;
        auto attributes = event->attribute_iterator();
        while (auto item = attributes.next()) {
            if (!*item) continue;
            std::string_view attribute = xml_local_name(item->value().key);
            if (attribute == "PartName")
                name = unescape_attribute_or_empty(item->value().raw_value);
            else if (attribute == "ContentType")
                type = unescape_attribute_or_empty(item->value().raw_value);
        }
        if (name == key) return type;
    }
}

std::optional<std::string> part_content_type(std::string_view content_types, std::string_view part_name) {
    PartDeclaration declared = declaration_of(content_types, part_name);
    // An Override takes precedence over the Default for the part's extension.
    return declared.override_type ? declared.override_type : declared.default_type;
}

Result<std::string> ensure_part_content_type(std::string_view content_types, std::string_view part_name,
                                             std::string_view content_type, TypeDeclaration declaration) {
    const PartDeclaration declared = declaration_of(content_types, part_name);
    const std::string element = content_type_element("Override", "PartName", xml_attr("/" + std::string(part_name)),
                                                     xml_attr(content_type));
    // An Override of the same type leaves the text unchanged. One of another type is replaced in
    // place over its recorded byte range.
    if (declared.override_type) {
        if (*declared.override_type == content_type) return std::string(content_types);
        std::string out(content_types.substr(0, declared.override_begin));
        out.append(element);
        out.append(content_types.substr(declared.override_end));
        return out;
    }
    if (declared.default_type == content_type) return std::string(content_types);
    // a Default of another type keeps typing the parts it types now, and
    // OPC allows no empty extension
    const bool by_extension = declaration == TypeDeclaration::ExtensionDefault && !declared.default_type &&
                              declared.extension && !declared.extension->empty();
    if (!by_extension) return insert_before_types_end(content_types, element);
    return insert_before_types_end(content_types, content_type_element("Default", "Extension",
                                                                       xml_attr(*declared.extension),
                                                                       xml_attr(content_type)));
}

Result<std::string> ensure_default_content_type(std::string_view content_types, std::string_view extension,
                                                std::string_view content_type) {
    // Only the presence of the extension is checked. An existing Default with a different content
    // type leaves the text unchanged.
    if (declares(content_types, "Extension", extension)) return std::string(content_types);
    return insert_before_types_end(
        content_types, content_type_element("Default", "Extension", xml_attr(extension), xml_attr(content_type)));
}

Result<std::string> ensure_content_type_override(std::string_view content_types, std::string_view part_name,
                                                 std::string_view content_type) {
    // The part name is searched for and written exactly as given, with no '/' added.
    if (declares(content_types, "PartName", part_name)) return std::string(content_types);
    return insert_before_types_end(
        content_types, content_type_element("Override", "PartName", xml_attr(part_name), xml_attr(content_type)));
}

Result<std::string> append_content_type_override(std::string_view content_types, std::string_view part_name,
                                                 std::string_view content_type) {
    // Unlike the helpers above, this one neither escapes its arguments nor looks for an existing
    // declaration.
    return insert_before(content_types, types_closing,
                         content_type_element("Override", "PartName", part_name, content_type));
}

Result<std::string> media_extension(std::string_view path, std::string_view kind) {
    auto name = file_name(path);
    std::size_t dot = name ? name->rfind('.') : std::string_view::npos;
    // The extension is rejected when there is no named last component, no dot, a leading dot, a
    // trailing dot, or an extension that is not valid UTF-8. Example: "photos/Cat.JPEG" gives
    // "jpeg", while ".bashrc" and "a." are rejected.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name->size() || !is_valid_utf8(name->substr(dot + 1)))
        return ZandrelError::invalid_input(std::string(kind) + " path has no extension: " + std::string(path));
    return ascii_lower(name->substr(dot + 1));
}

Result<std::string> image_extension(std::string_view path) {
    ZANDREL_TRY(std::string extension, media_extension(path, "image"));
    // Aliases are normalised: "jpeg", "jfif" and "jpe" become "jpg", and "tif" becomes "tiff". Any
    // other extension is returned unvalidated.
    if (extension == "jpeg" || extension == "jfif" || extension == "jpe") return std::string("jpg");
    if (extension == "tif") return std::string("tiff");
    return extension;
}

Result<std::string> image_content_type(std::string_view extension) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> types = {{
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
    }};
    // The comparison is exact, so an extension that is not lower-cased, such as "PNG", is reported
    // as unsupported.
    for (const auto& [known, type] : types)
        if (extension == known) return std::string(type);
    return ZandrelError::invalid_input("unsupported image extension: " + std::string(extension));
}

Result<std::vector<std::string>> list_part_names(const ZipReader& archive) {
    // Any failure from open_every_entry is returned before any name is listed.
    ZANDREL_CHECK(archive.open_every_entry());
    std::vector<std::string> names;
    names.reserve(archive.entry_count());
    for (std::size_t i = 0; i < archive.entry_count(); ++i) names.push_back(archive.entry(i).name);
    return names;
}

Result<std::string> next_numbered_media_part(const ZipReader& archive, std::string_view prefix,
                                             std::string_view extension) {
    // Example: prefix "media" and extension "mp4" try "ppt/media/media1.mp4", then "media2.mp4",
    // and so on.
    return first_free_name(archive, std::string("ppt/media/").append(prefix), std::string(".").append(extension));
}

Result<std::string> next_embedding_part(const ZipReader& archive) {
    return first_free_name(archive, "ppt/embeddings/oleObject", ".bin");
}

std::string next_free_numbered_part(PartNameSet& used_names, std::string_view model) {
    std::size_t slash = model.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : model.substr(0, slash + 1);
    std::string_view file = slash == std::string_view::npos ? model : model.substr(slash + 1);
    std::size_t dot = file.rfind('.');
    std::string_view stem = dot == std::string_view::npos ? file : file.substr(0, dot);
    // Trailing digits are stripped from the stem, so "ppt/slides/slide12.xml" gives the candidates
    // "ppt/slides/slide1.xml", "slide2.xml", and so on.
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.remove_suffix(1);
    // one of the first used_names.size() + 1 numbers is always free
    for (std::uint64_t n = 1;; ++n) {
        std::string name = std::string(folder) + std::string(stem) + std::to_string(n) + std::string(extension);
        // The chosen name is inserted into used_names, so a later call skips it. Unlike
        // first_free_name, the comparison here is exact and not case-folded.
        if (used_names.insert(name).second) return name;
    }
}

}  // namespace zandrel
