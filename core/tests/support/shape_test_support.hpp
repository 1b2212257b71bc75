// Shape markup for the tests of adding and grouping shapes: shapes with ids
// and transforms, groups around children, and slides around them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "slide_test_deck.hpp"

namespace zandrel::testing {

inline std::string offset_extent(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy) {
    return "<a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
           std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>";
}

// A rectangle with id `id` named "S{id}" at (x, y) of size (cx, cy).
inline std::string rect_shape(int id, std::int64_t x = 0, std::int64_t y = 0, std::int64_t cx = 10,
                              std::int64_t cy = 10) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"S" + std::to_string(id) +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>" + offset_extent(x, y, cx, cy) +
           "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:sp>";
}

inline std::string picture_shape(int id) {
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"P\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill/><p:spPr/></p:pic>";
}

// A table frame, whose transform is its own `p:xfrm`.
inline std::string table_frame(int id, std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy) {
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"T\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm>" +
           offset_extent(x, y, cx, cy) +
           "</p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"
           "<a:tbl/></a:graphicData></a:graphic></p:graphicFrame>";
}

// A group with id `id` named "G{id}" holding `children` (then `after`, e.g.
// an extension list), with an all-zero transform.
inline std::string group_shape(int id, std::string_view children, std::string_view after = {}) {
    return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"G" + std::to_string(id) +
           "\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>" + offset_extent(0, 0, 0, 0) +
           "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>" + std::string(children) +
           std::string(after) + "</p:grpSp>";
}

inline const std::string extension_list =
    "<p:extLst><p:ext uri=\"{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}\"><p14:creationId "
    "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" val=\"1\"/></p:ext></p:extLst>";

}  // namespace zandrel::testing
