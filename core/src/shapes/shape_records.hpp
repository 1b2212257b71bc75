// Result records of the shape additions.
#pragma once

#include <cstdint>
#include <string>

#include "json_output.hpp"

namespace zandrel {

// Text boxes, freeform shapes and groups report this.
struct ShapeAddSummary {
    std::string path;
    std::uint64_t slide_index = 0;
    std::string slide_part;
    std::uint64_t shape_id = 0;
    std::uint64_t part_count = 0;
    bool has_vba = false;
};
using TextBoxAddSummary = ShapeAddSummary;
using FreeformShapeAddSummary = ShapeAddSummary;
using GroupShapeAddSummary = ShapeAddSummary;

// Auto shapes and connectors also repeat the preset the caller gave.
struct PresetShapeAddSummary {
    std::string path;
    std::uint64_t slide_index = 0;
    std::string slide_part;
    std::string preset_geometry;
    std::uint64_t shape_id = 0;
    std::uint64_t part_count = 0;
    bool has_vba = false;
};
using AutoShapeAddSummary = PresetShapeAddSummary;
using ConnectorAddSummary = PresetShapeAddSummary;

void to_json(Json& out, const ShapeAddSummary& summary);
void to_json(Json& out, const PresetShapeAddSummary& summary);

}  // namespace zandrel
