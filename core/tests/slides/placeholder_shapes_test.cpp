/*
 * Tests the placeholder helpers: choosing which layout shapes become placeholder specs, collecting
 * the shape names already on a slide, and building placeholder shape XML whose name avoids those.
 * The name set is passed to the builder and grows with each name it hands out, so a second call
 * with the same set gets the next free name.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "placeholder_shapes.hpp"

namespace zandrel {
namespace {

// Every shape built here has id 2 and name x; only the opening tag and the nvPr content vary
// between shapes.
std::string layout_shape(std::string_view open_tag, std::string_view ph) {
    return std::string(open_tag) + "<p:nvSpPr><p:cNvPr id=\"2\" name=\"x\"/><p:cNvSpPr/><p:nvPr>" + std::string(ph) +
           "</p:nvPr></p:nvSpPr><p:spPr/></p:sp>";
}

// Dates, footers, slide numbers, the useBgFill shape and the shape without p:ph are skipped,
// leaving title, body and idx 3; that last p:ph is left unclosed yet is still read.
TEST(PlaceholderSpecs, LayoutWalkSkipsDatesFootersNumbersAndOtherShapes) {
    const std::string layout = layout_shape("<p:sp>", "<p:ph type=\"title\"/>") +
                               layout_shape("<p:sp>", "<p:ph type=\"body\" orient=\"vert\" sz=\"half\" idx=\"1\"/>") +
                               layout_shape("<p:sp>", "<p:ph type=\"dt\" idx=\"10\"/>") +
                               layout_shape("<p:sp>", "<p:ph type=\"ftr\"/>") +
                               layout_shape("<p:sp>", "<p:ph type=\"sldNum\"/>") +
                               layout_shape("<p:sp useBgFill=\"1\">", "<p:ph idx=\"2\"/>") +
                               layout_shape("<p:sp>", "") +  // no placeholder
                               layout_shape("<p:sp>", "<p:ph idx=\"3\">");
    const std::vector<PlaceholderShapeSpec> descriptions = placeholder_specs_from_layout_xml(layout);
    ASSERT_EQ(descriptions.size(), 3u);
    EXPECT_EQ(descriptions[0].placeholder_type, "title");
    // Absent attributes come back as nullopt, not as empty strings.
    EXPECT_EQ(descriptions[0].placeholder_idx, std::nullopt);
    EXPECT_EQ(descriptions[1].placeholder_type, "body");
    EXPECT_EQ(descriptions[1].placeholder_orient, "vert");
    EXPECT_EQ(descriptions[1].placeholder_size, "half");
    EXPECT_EQ(descriptions[1].placeholder_idx, "1");
    // No default type is filled in when the type attribute is missing.
    EXPECT_EQ(descriptions[2].placeholder_type, std::nullopt);
    EXPECT_EQ(descriptions[2].placeholder_idx, "3");
}

TEST(PlaceholderSpecs, NamesSkipThoseTakenAndAreTakenInTurn) {
    std::set<std::string, std::less<>> names =
        shape_names_in_slide("<p:cNvPr id=\"2\" name=\"Title 1\"/><p:cNvPr id=\"3\" descr=\"d\" name=\"Title 2\">");
    EXPECT_EQ(names, (std::set<std::string, std::less<>>{"Title 1", "Title 2"}));
    const PlaceholderShapeSpec title{"title", std::nullopt, std::nullopt, std::nullopt};
    // Title 1 and Title 2 are taken, so the first call yields Title 3 and adds it to the set; the
    // next call then skips it and yields Title 4.
    EXPECT_NE(placeholder_shape_xml(2, title, names).find("name=\"Title 3\""), std::string::npos);
    EXPECT_NE(placeholder_shape_xml(2, title, names).find("name=\"Title 4\""), std::string::npos);
    // Id 0 is written as given, and Title 0 is not in the set, so that name is used.
    EXPECT_NE(placeholder_shape_xml(0, title, names).find("id=\"0\" name=\"Title 0\""), std::string::npos);
}

}  // namespace
}  // namespace zandrel
