// A shape's own transform reads the same whatever prefix the slide gives
// DrawingML.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_transform.hpp"

namespace zandrel {
namespace {

// Builds an xfrm with offset (1,-2), extent (3,4) and child offset (5,6), every DrawingML element
// carrying the given prefix; an empty prefix yields bare names such as <xfrm>.
std::string transform_with(std::string_view prefix) {
    const std::string p = prefix.empty() ? "" : std::string(prefix) + ":";
    return "<" + p + "xfrm><" + p + "off x=\"1\" y=\"-2\"/><" + p + "ext cx=\"3\" cy=\"4\"/><" + p +
           "chOff x=\"5\" y=\"6\"/></" + p + "xfrm>";
}

TEST(ShapeTransform, DrawingMlElementsAnswerToAnyPrefix) {
    // A usual prefix, an arbitrary one and none all must give the same result, so DrawingML
    // elements are matched without regard to their prefix.
    for (std::string_view prefix : {"a", "d", ""}) {
        SCOPED_TRACE(std::string(prefix));
        const std::string shape = "<p:sp><p:nvSpPr/><p:spPr>" + transform_with(prefix) + "</p:spPr></p:sp>";
        EXPECT_EQ(extract_transform(shape), (TransformSummary{1, -2, 3, 4}));

        const std::string group = "<p:grpSp><p:nvGrpSpPr/><p:grpSpPr>" + transform_with(prefix) + "</p:grpSpPr>" +
                                  shape + "</p:grpSp>";
        // The group's own xfrm comes before the nested shape's; events are pushed into the finder
        // until the reader reports EndOfInput or returns an empty result.
        OwnTransformFinder own(group);
        XmlStreamReader reader(group);
        for (auto event = reader.next(); event && event->kind != XmlEventKind::EndOfInput; event = reader.next())
            own.on_event(*event);
        EXPECT_EQ(own.result().transform, (TransformSummary{1, -2, 3, 4}));
        ASSERT_TRUE(own.result().child_offset_tag);
        EXPECT_TRUE(own.result().child_offset_tag->find("x=\"5\"") != std::string_view::npos);
    }
    // the properties element itself is PresentationML's, found by its p: name
    EXPECT_EQ(extract_transform("<p:sp><p:nvSpPr/><q:spPr>" + transform_with("a") + "</q:spPr></p:sp>"), std::nullopt);
}

}  // namespace
}  // namespace zandrel
