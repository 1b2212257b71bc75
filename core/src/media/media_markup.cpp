/*
 * Builds the slide markup of pictures, movie pictures and OLE object frames by joining fixed tags
 * with values escaped through `xml_attr`; `blip_fill_xml` and `rectangle_properties_xml` give
 * every kind its stretched image and its rectangle geometry. `relationships_prefix_declaration`
 * reads only the slide's root start tag to decide whether inserted markup must bind `r` itself.
 * `with_declaration_on_root` then puts that result into the first start tag of each generated
 * string. The declaration is worked out from the slide once, before any markup is spliced in.
 */
#include "media_markup.hpp"

#include <algorithm>
#include <array>

#include "shape_builders.hpp"
#include "xml_tag_scan.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

// Put on the movie's click hyperlink, whose `r:id` stays empty, so the click is defined by this
// action alone.
constexpr std::string_view media_play_action = "ppaction://media";
constexpr std::string_view powerpoint_2010_namespace = "http://schemas.microsoft.com/office/powerpoint/2010/main";
constexpr std::string_view ole_graphic_data_uri = "http://schemas.openxmlformats.org/presentationml/2006/ole";
// the extension PowerPoint 2010 reads the embedded media reference from
constexpr std::string_view media_extension_uri = "{DAA4B4D4-6D71-4841-9C94-3DE7FCFB9230}";
// Either URI counts as binding `r`. A root that binds `r` to any other URI still gets the
// declaration, which rebinds `r` on the inserted element.
constexpr std::array<std::string_view, 2> relationships_namespaces = {
    office_relationships_namespace, "http://purl.oclc.org/ooxml/officeDocument/relationships"};

// Built once, on first call, into a function-local static. The returned view therefore stays valid
// after the call, which `media_shape` relies on when its callback captures it.
std::string_view relationships_declaration() {
    static const std::string declaration = " xmlns:r=\"" + std::string(office_relationships_namespace) + "\"";
    return declaration;
}

// The image stretched over the shape, and the shape's box as a rectangle.
std::string blip_fill_xml(std::string_view relationship_id) {
    // `stretch` with an empty `fillRect` scales the image to the whole shape box, whatever the
    // image's own proportions.
    return "<p:blipFill><a:blip r:embed=\"" + xml_attr(relationship_id) +
           "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>";
}

std::string rectangle_properties_xml(const Rect& box) {
    return "<p:spPr><a:xfrm>" + offset_and_extent_xml(box) +
           "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>";
}

}  // namespace

std::string picture_xml(std::uint64_t id, std::string_view relationship_id, const Rect& box) {
    return "<p:pic><p:nvPicPr>" + shape_properties_xml(id, "Picture") +
           "<p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>" +
           blip_fill_xml(relationship_id) + rectangle_properties_xml(box) + "</p:pic>";
}

// Writes its own `cNvPr` instead of `shape_properties_xml` because the click hyperlink must sit
// inside it and the name comes from the caller. The video is referenced with `r:link` and the
// media with `r:embed`.
std::string movie_picture_xml(const MovieMarkup& movie) {
    std::string xml = "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(movie.shape_id) + "\" name=\"" +
                      xml_attr(movie.shape_name) + "\"><a:hlinkClick r:id=\"\" action=\"";
    xml += media_play_action;
    xml += "\"/></p:cNvPr><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr><a:videoFile r:link=\"" +
           xml_attr(movie.video_relationship_id) + "\"/><p:extLst><p:ext uri=\"";
    xml += media_extension_uri;
    // `p14` is declared on the element itself, so the markup does not depend on the slide binding
    // that prefix.
    xml += "\"><p14:media xmlns:p14=\"";
    xml += powerpoint_2010_namespace;
    xml += "\" r:embed=\"" + xml_attr(movie.media_relationship_id) + "\"/></p:ext></p:extLst></p:nvPr></p:nvPicPr>";
    return xml + blip_fill_xml(movie.poster_relationship_id) + rectangle_properties_xml(movie.box) + "</p:pic>";
}

std::string ole_object_shape_xml(const OleObjectMarkup& object) {
    std::string xml = "<p:graphicFrame><p:nvGraphicFramePr>" + shape_properties_xml(object.shape_id, "Object") +
                      "<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
                      "</p:nvGraphicFramePr><p:xfrm>" +
                      offset_and_extent_xml(object.box) + "</p:xfrm><a:graphic><a:graphicData uri=\"";
    xml += ole_graphic_data_uri;
    // `imgW`/`imgH` are the icon extents; the inner picture has id 0 and an empty name, and its
    // `spPr` repeats the frame's box.
    xml += "\"><p:oleObj showAsIcon=\"1\" r:id=\"" + xml_attr(object.ole_relationship_id) + "\" imgW=\"" +
           std::to_string(object.icon_cx_emu) + "\" imgH=\"" + std::to_string(object.icon_cy_emu) + "\" progId=\"" +
           xml_attr(object.prog_id) +
           "\"><p:embed/><p:pic><p:nvPicPr><p:cNvPr id=\"0\" name=\"\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>";
    return xml + blip_fill_xml(object.icon_relationship_id) + rectangle_properties_xml(object.box) +
           "</p:pic></p:oleObj></a:graphicData></a:graphic></p:graphicFrame>";
}

// Only the first element start, the root, is examined. Reading errors and input with no element
// both give the declaration.
std::string_view relationships_prefix_declaration(std::string_view slide) {
    XmlStreamReader reader(slide);
    for (;;) {
        auto event = reader.next();
        // an unreadable root is refused by the splice; the declaration is harmless
        if (!event || event->kind == XmlEventKind::EndOfInput) return relationships_declaration();
        if (!event->is_element_start()) continue;
        auto attributes = event->attribute_iterator();
        while (auto item = attributes.next()) {
            // Unreadable attribute items are skipped rather than failing.
            if (!*item || item->value().key != "xmlns:r") continue;
            // Unescaped before comparing, so a URI written with entity references still matches.
            const std::string uri = unescape_attribute_or_empty(item->value().raw_value);
            const bool binds_relationships =
                std::find(relationships_namespaces.begin(), relationships_namespaces.end(), uri) !=
                relationships_namespaces.end();
            return binds_relationships ? std::string_view() : relationships_declaration();
        }
        // A root without any `xmlns:r` attribute.
        return relationships_declaration();
    }
}

std::string with_declaration_on_root(std::string markup, std::string_view declaration) {
    if (declaration.empty()) return markup;
    const std::size_t start = markup.find('<');
    if (start == std::string::npos) return markup;
    auto end = find_start_tag_end(markup, start);
    if (!end) return markup;
    std::size_t at = *end;
    // Steps back over '/' so the text lands before "/>". For "<p:pic/>", the end is the '>' at
    // index 7 and index 6 holds '/', so the declaration is inserted at 6.
    if (at > start && markup[at - 1] == '/') --at;
    markup.insert(at, declaration);
    return markup;
}

}  // namespace zandrel
