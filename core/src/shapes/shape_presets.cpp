/*
 * Decides which preset geometry names the shape operations accept, and the name a new auto shape
 * is shown under. Auto shape presets are matched against a fixed list of 177 names, and connector
 * presets against a separate list of three; no name appears in both. auto_shape_display_name first
 * checks membership, then looks the preset up in a table of 35 own names, falling back to "Auto
 * Shape". Every lookup is an exact, linear scan over a constant array. Every returned view points
 * into static storage or a literal, so callers may keep it. Adding a name means raising the
 * array's declared count, because excess initializers do not compile.
 */
#include <algorithm>
#include <array>
#include <string>

#include "shape_builders.hpp"

namespace zandrel {
namespace {

// ST_ShapeType in the schema's order, without "line" and the nine connector
// presets: those are drawn as connectors, not as auto shapes.
constexpr std::array<std::string_view, 177> auto_shape_presets = {
    "lineInv", "triangle", "rtTriangle", "rect", "diamond", "parallelogram", "trapezoid",
    "nonIsoscelesTrapezoid", "pentagon", "hexagon", "heptagon", "octagon", "decagon", "dodecagon", "star4",
    "star5", "star6", "star7", "star8", "star10", "star12", "star16", "star24", "star32", "roundRect",
    "round1Rect", "round2SameRect", "round2DiagRect", "snipRoundRect", "snip1Rect", "snip2SameRect",
    "snip2DiagRect", "plaque", "ellipse", "teardrop", "homePlate", "chevron", "pieWedge", "pie", "blockArc",
    "donut", "noSmoking", "rightArrow", "leftArrow", "upArrow", "downArrow", "stripedRightArrow",
    "notchedRightArrow", "bentUpArrow", "leftRightArrow", "upDownArrow", "leftUpArrow", "leftRightUpArrow",
    "quadArrow", "leftArrowCallout", "rightArrowCallout", "upArrowCallout", "downArrowCallout",
    "leftRightArrowCallout", "upDownArrowCallout", "quadArrowCallout", "bentArrow", "uturnArrow",
    "circularArrow", "leftCircularArrow", "leftRightCircularArrow", "curvedRightArrow", "curvedLeftArrow",
    "curvedUpArrow", "curvedDownArrow", "swooshArrow", "cube", "can", "lightningBolt", "heart", "sun", "moon",
    "smileyFace", "irregularSeal1", "irregularSeal2", "foldedCorner", "bevel", "frame", "halfFrame", "corner",
    "diagStripe", "chord", "arc", "leftBracket", "rightBracket", "leftBrace", "rightBrace", "bracketPair",
    "bracePair", "callout1", "callout2", "callout3", "accentCallout1", "accentCallout2", "accentCallout3",
    "borderCallout1", "borderCallout2", "borderCallout3", "accentBorderCallout1", "accentBorderCallout2",
    "accentBorderCallout3", "wedgeRectCallout", "wedgeRoundRectCallout", "wedgeEllipseCallout", "cloudCallout",
    "cloud", "ribbon", "ribbon2", "ellipseRibbon", "ellipseRibbon2", "leftRightRibbon", "verticalScroll",
    "horizontalScroll", "wave", "doubleWave", "plus", "flowChartProcess", "flowChartDecision",
    "flowChartInputOutput", "flowChartPredefinedProcess", "flowChartInternalStorage", "flowChartDocument",
    "flowChartMultidocument", "flowChartTerminator", "flowChartPreparation", "flowChartManualInput",
    "flowChartManualOperation", "flowChartConnector", "flowChartPunchedCard", "flowChartPunchedTape",
    "flowChartSummingJunction", "flowChartOr", "flowChartCollate", "flowChartSort", "flowChartExtract",
    "flowChartMerge", "flowChartOfflineStorage", "flowChartOnlineStorage", "flowChartMagneticTape",
    "flowChartMagneticDisk", "flowChartMagneticDrum", "flowChartDisplay", "flowChartDelay",
    "flowChartAlternateProcess", "flowChartOffpageConnector", "actionButtonBlank", "actionButtonHome",
    "actionButtonHelp", "actionButtonInformation", "actionButtonForwardNext", "actionButtonBackPrevious",
    "actionButtonEnd", "actionButtonBeginning", "actionButtonReturn", "actionButtonDocument",
    "actionButtonSound", "actionButtonMovie", "gear6", "gear9", "funnel", "mathPlus", "mathMinus",
    "mathMultiply", "mathDivide", "mathEqual", "mathNotEqual", "cornerTabs", "squareTabs", "plaqueTabs",
    "chartX", "chartStar", "chartPlus",
};

// Pairs a schema preset with the name a new shape of that preset is given.
struct DisplayName {
    // Spelled exactly as in auto_shape_presets, since matching compares whole strings.
    std::string_view preset;
    std::string_view name;
};

// The presets PowerPoint names after their shape; every other accepted one
// is named "Auto Shape".
constexpr std::array<DisplayName, 35> own_display_names = {{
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
}};

// These three exact spellings are the only connector presets accepted; connector_preset_geometry
// refuses anything else.
constexpr std::array<std::string_view, 3> connector_presets = {"line", "bentConnector3", "curvedConnector3"};

// Compares whole, case-sensitive strings, so "Rect" does not match "rect". An empty list matches
// nothing.
bool contains(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// A view of the static list in its declared order, valid for the life of the program.
std::span<const std::string_view> accepted_auto_shape_presets() { return auto_shape_presets; }

// For example, "rect" gives "Rectangle", "star4" is accepted but unnamed and gives "Auto Shape",
// and "line" or "Rect" fail as invalid input naming the preset.
Result<std::string_view> auto_shape_display_name(std::string_view preset) {
    if (!contains(auto_shape_presets, preset))
        return ZandrelError::invalid_input("unsupported auto shape preset geometry: " + std::string(preset));
    // The table is consulted only after the membership check, so it can return a name only for a
    // listed preset. The first match wins.
    for (const DisplayName& entry : own_display_names)
        if (entry.preset == preset) return entry.name;
    return std::string_view("Auto Shape");
}

// Gives the same label for all three accepted presets. The shape operations use this only as a
// check and discard the label.
Result<std::string_view> connector_preset_geometry(std::string_view preset) {
    if (!contains(connector_presets, preset))
        return ZandrelError::invalid_input("unsupported connector preset geometry: " + std::string(preset));
    return std::string_view("Connector");
}

}  // namespace zandrel
