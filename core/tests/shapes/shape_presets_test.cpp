/*
 * Checks the preset geometry rules for auto shapes and connectors. The accepted auto shape presets
 * must each get their display name and build, and `auto_shape_xml` re-checks the preset, whatever
 * name it is handed. Lines and connector presets are refused for auto shapes, and connectors take
 * only three presets. A schema test reads `ST_ShapeType` from the ECMA-376 DrawingML schema with
 * `XmlStreamReader` and requires the accepted list to match it, in order, once lines and
 * connectors are removed.
 */
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_builders.hpp"
#include "test_support.hpp"
#include "text_test_support.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

using testing::error_text;

// The presets with a name of their own; every other accepted one is an
// "Auto Shape".
const std::map<std::string, std::string, std::less<>> own_display_names = {
    {"triangle", "Triangle"},
    {"rtTriangle", "Right Triangle"},
    {"rect", "Rectangle"},
    {"diamond", "Diamond"},
    {"parallelogram", "Parallelogram"},
    {"trapezoid", "Trapezoid"},
    {"hexagon", "Hexagon"},
    {"octagon", "Octagon"},
    {"star5", "5-Point Star"},
    {"roundRect", "Rounded Rectangle"},
    {"plaque", "Plaque"},
    {"ellipse", "Oval"},
    {"homePlate", "Pentagon"},
    {"chevron", "Chevron"},
    {"blockArc", "Block Arc"},
    {"donut", "Donut"},
    {"noSmoking", "No Symbol"},
    {"rightArrow", "Right Arrow"},
    {"leftArrow", "Left Arrow"},
    {"upArrow", "Up Arrow"},
    {"downArrow", "Down Arrow"},
    {"cube", "Cube"},
    {"can", "Can"},
    {"heart", "Heart"},
    {"smileyFace", "Smiley Face"},
    {"arc", "Arc"},
    {"borderCallout2", "Line Callout 2"},
    {"cloud", "Cloud"},
    {"leftRightRibbon", "Left Right Ribbon"},
    {"plus", "Cross"},
    {"flowChartProcess", "Flowchart Process"},
    {"flowChartDecision", "Flowchart Decision"},
    {"flowChartInputOutput", "Flowchart Data"},
    {"flowChartDocument", "Flowchart Document"},
    {"flowChartOfflineStorage", "Flowchart Offline Storage"},
};

// The ten presets the auto shape builder refuses; removing them from the schema's 187 leaves the
// 177 accepted.
const std::vector<std::string> line_and_connector_presets = {
    "line",           "straightConnector1", "bentConnector2",   "bentConnector3",   "bentConnector4",
    "bentConnector5", "curvedConnector2",   "curvedConnector3", "curvedConnector4", "curvedConnector5"};

TEST(ShapePresets, EveryAcceptedPresetHasItsDisplayNameAndBuilds) {
    const auto presets = accepted_auto_shape_presets();
    ASSERT_EQ(presets.size(), 177u);
    // Counts presets that found a name of their own. If it equals the map size, every entry in the
    // map is an accepted preset.
    std::size_t own = 0;
    for (std::string_view preset : presets) {
        const auto found = own_display_names.find(preset);
        const std::string expected = found == own_display_names.end() ? "Auto Shape" : found->second;
        own += found != own_display_names.end();
        auto name = auto_shape_display_name(preset);
        ASSERT_TRUE(name.ok()) << preset << ": " << name.error().display();
        EXPECT_EQ(*name, expected) << preset;
        // With id 5 the shape's name attribute ends in " 4": one less than the id, after the
        // display name.
        auto xml = auto_shape_xml(5, *name, preset, Rect{}, std::nullopt, {});
        ASSERT_TRUE(xml.ok()) << preset << ": " << xml.error().display();
        EXPECT_NE(xml->find("name=\"" + expected + " 4\""), std::string::npos) << preset;
        EXPECT_NE(xml->find("<a:prstGeom prst=\"" + std::string(preset) + "\">"), std::string::npos) << preset;
    }
    EXPECT_EQ(own, own_display_names.size()) << "a preset with its own name is not accepted";
}

TEST(ShapePresets, AutoShapesRefuseConnectorsAndInexactNames) {
    std::vector<std::string> refused = line_and_connector_presets;
    // Only exact spellings pass. Case, leading or trailing whitespace, an empty string, a longer
    // word and a trailing newline are all refused.
    refused.insert(refused.end(), {"Rect", " rect", "rect ", "RECT", "", "rectangle", "rect\n"});
    for (const std::string& preset : refused) {
        const std::string expected = "invalid input: unsupported auto shape preset geometry: " + preset;
        EXPECT_EQ(error_text(auto_shape_display_name(preset)), expected);
        // the builder checks again, whatever name it is handed
        EXPECT_EQ(error_text(auto_shape_xml(2, "Rectangle", preset, Rect{}, std::nullopt, {})), expected);
    }
}

TEST(ShapePresets, ConnectorsAcceptExactlyThreePresets) {
    // Every accepted connector preset gets the display name "Connector".
    for (std::string_view preset : {"line", "bentConnector3", "curvedConnector3"}) {
        auto name = connector_preset_geometry(preset);
        ASSERT_TRUE(name.ok()) << preset;
        EXPECT_EQ(*name, "Connector");
    }
    // Close relatives of the accepted three are refused, as are an auto shape preset and case or
    // whitespace variants, by both the check and the builder.
    for (std::string_view preset : {"straightConnector1", "bentConnector2", "curvedConnector5", "rect", "Line",
                                    " line", ""}) {
        const std::string expected = "invalid input: unsupported connector preset geometry: " + std::string(preset);
        EXPECT_EQ(error_text(connector_preset_geometry(preset)), expected);
        EXPECT_EQ(error_text(connector_shape_xml(2, preset, ConnectorEnds{}, std::nullopt, std::nullopt)), expected);
    }
}

// ST_ShapeType's enumeration, read from the schema with our own tokenizer.
std::vector<std::string> schema_shape_types(const std::string& schema) {
    std::vector<std::string> values;
    XmlStreamReader reader(schema);
    bool inside = false;
    for (;;) {
        auto event = reader.next();
        EXPECT_TRUE(event.ok()) << event.error().display();
        // On a tokenizer error the failure is recorded and whatever values were gathered so far
        // are returned.
        if (!event.ok() || event->kind == XmlEventKind::EndOfInput) return values;
        // Detection is a raw substring test on the start tag's attribute text. Every later
        // `simpleType` start sets the flag again, and every `simpleType` end clears it.
        if (event->is_element_start() && event->name == "xsd:simpleType")
            inside = event->attributes.find("name=\"ST_ShapeType\"") != std::string_view::npos;
        if (inside && event->is_element_start() && event->name == "xsd:enumeration") {
            auto attributes = event->attribute_iterator();
            while (auto attribute = attributes.next())
                if (attribute->ok() && (*attribute)->key == "value") values.emplace_back((*attribute)->raw_value);
        }
        if (event->kind == XmlEventKind::EndElement && event->name == "xsd:simpleType") inside = false;
    }
}

TEST(ShapePresets, AcceptedPresetsAreTheSchemaShapeTypesWithoutLinesAndConnectors) {
    // the ECMA-376 schemas are shared beside the corpus
    const auto schema_path = testing::corpus_dir.parent_path() / "schemas" / "ecma376" / "dml-main.xsd";
    // The test is skipped rather than failed when the schema file is absent.
    if (!std::filesystem::is_regular_file(schema_path)) GTEST_SKIP() << "schema not found at " << schema_path;
    std::vector<std::string> expected = schema_shape_types(testing::read_file(schema_path.string()));
    // 187 values confirm that the enumeration was found and read in full.
    ASSERT_EQ(expected.size(), 187u) << "ST_ShapeType not read from " << schema_path;
    std::erase_if(expected, [](const std::string& value) {
        return std::find(line_and_connector_presets.begin(), line_and_connector_presets.end(), value) !=
               line_and_connector_presets.end();
    });
    const auto presets = accepted_auto_shape_presets();
    // The comparison includes order, so the accepted list must keep the schema's sequence.
    EXPECT_EQ(std::vector<std::string>(presets.begin(), presets.end()), expected);
}

}  // namespace
}  // namespace zandrel
