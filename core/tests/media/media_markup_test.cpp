/*
 * Tests the markup builders for slide shapes. picture_xml, movie_picture_xml and
 * ole_object_shape_xml are compared byte for byte with expected markup. Each is then given names
 * and relationship ids containing &, quotes, < and > to check that attribute values are escaped.
 * Every fragment is wrapped so its p, a and r prefixes are bound before expect_well_formed parses
 * it. The last two tests cover relationships_prefix_declaration and with_declaration_on_root. The
 * first returns the r namespace declaration only when a slide's root doesn't already bind it. The
 * second inserts such a declaration into a fragment's first start tag.
 */
#include <string>

#include <gtest/gtest.h>

#include "media_markup.hpp"
#include "xml_test_support.hpp"

namespace zandrel {
namespace {

using testing::expect_well_formed;

// The exact text relationships_prefix_declaration returns when a declaration is needed. Its
// leading space lets it be appended directly after a tag name or attribute.
const std::string r_declaration =
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
// The namespaces the fragments use, bound on a wrapper so they read alone.
std::string wrapped(const std::string& fragment) {
    return "<w xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"" +
           r_declaration + ">" + fragment + "</w>";
}

TEST(MediaMarkup, Picture) {
    // The name is "Picture " followed by the id minus one, so id 7 becomes Picture 6. The Rect
    // fields fill off x and y and ext cx and cy, in that order.
    const std::string xml = picture_xml(7, "rId3", Rect{1, 2, 3, 4});
    EXPECT_EQ(xml,
              "<p:pic><p:nvPicPr><p:cNvPr id=\"7\" name=\"Picture 6\"/><p:cNvPicPr><a:picLocks "
              "noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>"
              "<p:blipFill><a:blip r:embed=\"rId3\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
              "<p:spPr><a:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/></a:xfrm><a:prstGeom "
              "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>");
    expect_well_formed(wrapped(xml));
    // id 0 is numbered 0; an id read back from a part may need escaping
    const std::string odd = picture_xml(0, "r\"&<1>", Rect{});
    // With id 0 the number in the name stays 0 rather than being the id minus one.
    EXPECT_NE(odd.find("name=\"Picture 0\""), std::string::npos) << odd;
    EXPECT_NE(odd.find("r:embed=\"r&quot;&amp;&lt;1&gt;\""), std::string::npos) << odd;
    expect_well_formed(wrapped(odd));
}

TEST(MediaMarkup, MoviePicture) {
    // The three relationship ids go to three places: video_relationship_id to the videoFile
    // r:link, media_relationship_id to the p14:media r:embed, and poster_relationship_id to the
    // blip. shape_name is used verbatim as the name.
    MovieMarkup movie;
    movie.shape_id = 5;
    movie.shape_name = "intro clip.mp4";
    movie.video_relationship_id = "rId3";
    movie.media_relationship_id = "rId2";
    movie.poster_relationship_id = "rId4";
    movie.box = Rect{10, 20, 30, 40};
    const std::string xml = movie_picture_xml(movie);
    // p14 is declared on its own element, so the wrapper does not need to bind it.
    EXPECT_EQ(xml,
              "<p:pic><p:nvPicPr><p:cNvPr id=\"5\" name=\"intro clip.mp4\"><a:hlinkClick r:id=\"\" "
              "action=\"ppaction://media\"/></p:cNvPr>"
              "<p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr>"
              "<p:nvPr><a:videoFile r:link=\"rId3\"/><p:extLst><p:ext "
              "uri=\"{DAA4B4D4-6D71-4841-9C94-3DE7FCFB9230}\"><p14:media "
              "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" r:embed=\"rId2\"/></p:ext>"
              "</p:extLst></p:nvPr></p:nvPicPr>"
              "<p:blipFill><a:blip r:embed=\"rId4\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
              "<p:spPr><a:xfrm><a:off x=\"10\" y=\"20\"/><a:ext cx=\"30\" cy=\"40\"/></a:xfrm><a:prstGeom "
              "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>");
    expect_well_formed(wrapped(xml));

    // Each field is escaped on its own. The shape name carries all four special characters.
    movie.shape_name = "Tom & \"Jerry\" <1>.mp4";
    movie.video_relationship_id = "v&";
    movie.media_relationship_id = "m\"";
    movie.poster_relationship_id = "p<";
    const std::string escaped = movie_picture_xml(movie);
    for (const std::string written : {"name=\"Tom &amp; &quot;Jerry&quot; &lt;1&gt;.mp4\"", "r:link=\"v&amp;\"",
                                      "r:embed=\"m&quot;\"", "r:embed=\"p&lt;\""})
        EXPECT_NE(escaped.find(written), std::string::npos) << written;
    expect_well_formed(wrapped(escaped));
}

TEST(MediaMarkup, OleObjectFrame) {
    // The name is "Object " followed by the id minus one. The box is written both on the frame and
    // on the inner picture, and the icon size becomes imgW and imgH. The inner picture always gets
    // id 0 and an empty name.
    OleObjectMarkup object;
    object.shape_id = 4;
    object.ole_relationship_id = "rId2";
    object.icon_relationship_id = "rId3";
    object.prog_id = "Package";
    object.box = Rect{1, 2, 3, 4};
    object.icon_cx_emu = 914400;
    object.icon_cy_emu = 457200;
    const std::string xml = ole_object_shape_xml(object);
    EXPECT_EQ(xml,
              "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Object 3\"/><p:cNvGraphicFramePr>"
              "<a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>"
              "<p:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/></p:xfrm>"
              "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
              "<p:oleObj showAsIcon=\"1\" r:id=\"rId2\" imgW=\"914400\" imgH=\"457200\" progId=\"Package\"><p:embed/>"
              "<p:pic><p:nvPicPr><p:cNvPr id=\"0\" name=\"\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
              "<p:blipFill><a:blip r:embed=\"rId3\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
              "<p:spPr><a:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/></a:xfrm><a:prstGeom "
              "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic></p:oleObj></a:graphicData></a:graphic>"
              "</p:graphicFrame>");
    expect_well_formed(wrapped(xml));

    // As with pictures, id 0 gives "Object 0".
    object.shape_id = 0;
    object.prog_id = "Excel.Sheet.12 & \"x\" <y>";
    object.ole_relationship_id = "o&";
    const std::string escaped = ole_object_shape_xml(object);
    for (const std::string written :
         {"name=\"Object 0\"", "progId=\"Excel.Sheet.12 &amp; &quot;x&quot; &lt;y&gt;\"", "r:id=\"o&amp;\""})
        EXPECT_NE(escaped.find(written), std::string::npos) << written;
    expect_well_formed(wrapped(escaped));
}

TEST(MediaMarkup, RelationshipsPrefixDeclarationFollowsTheRoot) {
    const std::string p_namespace = " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
    // No declaration is needed when the root already binds r to the transitional or the Strict
    // relationships namespace. This holds after a byte order mark, an XML declaration and a
    // comment, and with the attributes in either order. A binding only on a child element, a
    // binding to another URI, a different prefix, or a root that can't be read all yield
    // r_declaration.
    const std::pair<std::string, std::string> cases[] = {
        {"<p:sld" + p_namespace + r_declaration + "><p:cSld/></p:sld>", ""},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- c --><p:sld" + r_declaration + p_namespace + "/>", ""},
        {"<p:sld xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\"/>", ""},
        // not at the root, bound elsewhere, or not readable: the markup declares it
        {"<p:sld" + p_namespace + "><p:cSld" + r_declaration + "/></p:sld>", r_declaration},
        {"<p:sld xmlns:r=\"urn:other\"/>", r_declaration},
        {"<p:sld xmlns:rr=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>", r_declaration},
        {"<p:sld", r_declaration},
        {"", r_declaration},
    };
    for (const auto& [slide, declaration] : cases)
        EXPECT_EQ(relationships_prefix_declaration(slide), declaration) << slide;
}

TEST(MediaMarkup, DeclarationGoesIntoTheFirstStartTag) {
    // The declaration goes just before the > or /> that closes the first start tag. A > inside a
    // quoted attribute value does not count as that close. Whitespace already before the close is
    // kept, which is why the third case has two spaces. An empty declaration leaves the markup
    // unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"<p:pic><p:x/></p:pic>", "<p:pic xmlns:r=\"u\"><p:x/></p:pic>"},
        {"<p:pic a=\"/>\"/>", "<p:pic a=\"/>\" xmlns:r=\"u\"/>"},
        {"<p:pic a=\"1\" ><p:x/></p:pic>", "<p:pic a=\"1\"  xmlns:r=\"u\"><p:x/></p:pic>"},
    };
    for (const auto& [markup, expected] : cases) {
        EXPECT_EQ(with_declaration_on_root(markup, " xmlns:r=\"u\""), expected) << markup;
        EXPECT_EQ(with_declaration_on_root(markup, ""), markup);
    }
    // the usual use: a slide without `r` at its root gets markup that binds it
    const std::string slide = "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>";
    const std::string picture =
        with_declaration_on_root(picture_xml(2, "rId1", Rect{}), relationships_prefix_declaration(slide));
    EXPECT_TRUE(picture.starts_with("<p:pic" + r_declaration + ">")) << picture;
}

}  // namespace
}  // namespace zandrel
