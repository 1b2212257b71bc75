"""The 35 shape entry points as the module documents them: each one's
parameter list, what it adds and where, and valid sample values by parameter
name, so a test calls any of them the same way and knows what to look for."""

import json

import zandrel_native as zn

from entry_point_tables import parameters_of, placement_of
from fixtures import GROUP_ADDRESS

SIGNATURES = """
add_slide_auto_shape_json(input, output, slide_index, preset_geometry, x_emu, y_emu, cx_emu, cy_emu)
add_slide_auto_shape_with_text_json(input, output, slide_index, preset_geometry, x_emu, y_emu, cx_emu, cy_emu, text)
add_slide_auto_shape_with_options_json(input, output, slide_index, preset_geometry, x_emu, y_emu, cx_emu, cy_emu, text, adjustment_guides_json)
add_slide_connector_json(input, output, slide_index, preset_geometry, begin_x_emu, begin_y_emu, end_x_emu, end_y_emu)
add_slide_connected_connector_json(input, output, slide_index, preset_geometry, begin_x_emu, begin_y_emu, end_x_emu, end_y_emu, begin_shape_id, begin_cxn_pt_idx, end_shape_id, end_cxn_pt_idx)
add_slide_connected_connector_with_auto_shapes_json(input, output, slide_index, begin_preset_geometry, begin_x_emu, begin_y_emu, begin_cx_emu, begin_cy_emu, end_preset_geometry, end_x_emu, end_y_emu, end_cx_emu, end_cy_emu, connector_preset_geometry, connector_begin_x_emu, connector_begin_y_emu, connector_end_x_emu, connector_end_y_emu, begin_cxn_pt_idx, end_cxn_pt_idx)
add_slide_text_box_json(input, output, slide_index, x_emu, y_emu, cx_emu, cy_emu)
add_slide_text_box_with_text_json(input, output, slide_index, x_emu, y_emu, cx_emu, cy_emu, text)
add_slide_group_text_box_with_text_json(input, output, slide_index, group_index, x_emu, y_emu, cx_emu, cy_emu, text)
add_slide_nested_group_text_box_with_text_json(input, output, slide_index, group_index, nested_group_child_index, x_emu, y_emu, cx_emu, cy_emu, text)
add_slide_deeper_nested_group_text_box_with_text_json(input, output, slide_index, group_index, nested_group_child_index, deeper_group_child_index, x_emu, y_emu, cx_emu, cy_emu, text)
add_slide_nested_group_text_box_in_new_group_with_text_json(input, output, slide_index, group_index, x_emu, y_emu, cx_emu, cy_emu, text)
add_slide_group_auto_shape_with_text_json(input, output, slide_index, group_index, preset_geometry, x_emu, y_emu, cx_emu, cy_emu, text)
add_slide_nested_group_auto_shape_with_text_json(input, output, slide_index, group_index, nested_group_child_index, preset_geometry, x_emu, y_emu, cx_emu, cy_emu, text)
add_slide_deeper_nested_group_auto_shape_with_text_json(input, output, slide_index, group_index, nested_group_child_index, deeper_group_child_index, preset_geometry, x_emu, y_emu, cx_emu, cy_emu, text)
add_slide_nested_group_auto_shape_in_new_group_with_text_json(input, output, slide_index, group_index, preset_geometry, x_emu, y_emu, cx_emu, cy_emu, text)
add_slide_group_connector_json(input, output, slide_index, group_index, preset_geometry, begin_x_emu, begin_y_emu, end_x_emu, end_y_emu)
add_slide_connected_group_connector_json(input, output, slide_index, group_index, preset_geometry, begin_x_emu, begin_y_emu, end_x_emu, end_y_emu, begin_shape_id, begin_cxn_pt_idx, end_shape_id, end_cxn_pt_idx)
add_slide_connected_group_connector_with_auto_shapes_json(input, output, slide_index, group_index, begin_preset_geometry, begin_x_emu, begin_y_emu, begin_cx_emu, begin_cy_emu, end_preset_geometry, end_x_emu, end_y_emu, end_cx_emu, end_cy_emu, connector_preset_geometry, connector_begin_x_emu, connector_begin_y_emu, connector_end_x_emu, connector_end_y_emu, begin_cxn_pt_idx, end_cxn_pt_idx)
add_slide_nested_group_connector_json(input, output, slide_index, group_index, nested_group_child_index, preset_geometry, begin_x_emu, begin_y_emu, end_x_emu, end_y_emu)
add_slide_deeper_nested_group_connector_json(input, output, slide_index, group_index, nested_group_child_index, deeper_group_child_index, preset_geometry, begin_x_emu, begin_y_emu, end_x_emu, end_y_emu)
add_slide_nested_group_connector_in_new_group_json(input, output, slide_index, group_index, preset_geometry, begin_x_emu, begin_y_emu, end_x_emu, end_y_emu)
add_slide_group_shape_json(input, output, slide_index)
add_slide_nested_group_shape_json(input, output, slide_index, group_index)
add_slide_group_shape_to_nested_group_json(input, output, slide_index, group_index, nested_group_child_index)
add_slide_group_shape_to_deeper_nested_group_json(input, output, slide_index, group_index, nested_group_child_index, deeper_group_child_index)
group_slide_existing_group_children_json(input, output, slide_index, group_index, child_indices)
group_slide_existing_nested_group_children_json(input, output, slide_index, group_index, nested_group_child_index, child_indices)
group_slide_existing_deeper_nested_group_children_json(input, output, slide_index, group_index, nested_group_child_index, deeper_group_child_index, child_indices)
add_slide_freeform_shape_json(input, output, slide_index, x_emu, y_emu, cx_emu, cy_emu, path_w, path_h, operations_json)
add_slide_freeform_shape_with_text_json(input, output, slide_index, x_emu, y_emu, cx_emu, cy_emu, path_w, path_h, operations_json, text)
add_slide_group_freeform_shape_with_text_json(input, output, slide_index, group_index, x_emu, y_emu, cx_emu, cy_emu, path_w, path_h, operations_json, text)
add_slide_nested_group_freeform_shape_with_text_json(input, output, slide_index, group_index, nested_group_child_index, x_emu, y_emu, cx_emu, cy_emu, path_w, path_h, operations_json, text)
add_slide_deeper_nested_group_freeform_shape_with_text_json(input, output, slide_index, group_index, nested_group_child_index, deeper_group_child_index, x_emu, y_emu, cx_emu, cy_emu, path_w, path_h, operations_json, text)
add_slide_nested_group_freeform_shape_in_new_group_with_text_json(input, output, slide_index, group_index, x_emu, y_emu, cx_emu, cy_emu, path_w, path_h, operations_json, text)
"""

# name -> parameter names, in the documented order
PARAMETERS = parameters_of(SIGNATURES)
NAMES = list(PARAMETERS)

PATH = [
    {"type": "move_to", "x": 0, "y": 0},
    {"type": "line_to", "x": 100, "y": 0},
    {"type": "line_to", "x": 50, "y": 80},
    {"type": "close"},
]

# valid values by parameter name; connector ends drawn from lower right to
# upper left, so both flips are set
SAMPLE = {
    "slide_index": 0,
    **GROUP_ADDRESS,
    "x_emu": 914400, "y_emu": 457200, "cx_emu": 1828800, "cy_emu": 914400,
    "begin_x_emu": 3000000, "begin_y_emu": 2000000, "end_x_emu": 1000000, "end_y_emu": 500000,
    "begin_preset_geometry": "ellipse",
    "begin_cx_emu": 400000, "begin_cy_emu": 300000, "end_cx_emu": 500000, "end_cy_emu": 600000,
    "end_preset_geometry": "diamond",
    "connector_preset_geometry": "curvedConnector3",
    "connector_begin_x_emu": 400000, "connector_begin_y_emu": 450000,
    "connector_end_x_emu": 1000000, "connector_end_y_emu": 2500000,
    "begin_shape_id": 2, "begin_cxn_pt_idx": 3, "end_shape_id": None, "end_cxn_pt_idx": 2,
    "text": "Zandrel first\nsecond line",
    "adjustment_guides_json": '[["adj", 25000]]',
    "path_w": 100, "path_h": 80,
    "operations_json": json.dumps(PATH),
    "child_indices": [1, 0],
}


def kind(name):
    for marker, shape_kind in [("group_slide_existing", "grouping"), ("with_auto_shapes", "connected_shapes"),
                               ("text_box", "text_box"), ("auto_shape", "auto_shape"), ("connector", "connector"),
                               ("freeform", "freeform")]:
        if marker in name:
            return shape_kind
    return "group"


def placement(name):
    return placement_of(name, PARAMETERS[name])


def arguments(name, deck, output, **overrides):
    """Sample keyword arguments for the entry point; the preset is one of the
    entry point's kind."""
    values = {**SAMPLE, "preset_geometry": "bentConnector3" if kind(name) == "connector" else "roundRect"}
    values.update(input=str(deck), output=str(output), **overrides)
    return {param: values[param] for param in PARAMETERS[name]}


def call(name, values):
    return json.loads(getattr(zn, name)(**values))


def keys(name):
    """The record's keys, in order."""
    if kind(name) in ("auto_shape", "connector", "connected_shapes"):
        return ["path", "slide_index", "slide_part", "preset_geometry", "shape_id", "part_count", "has_vba"]
    return ["path", "slide_index", "slide_part", "shape_id", "part_count", "has_vba"]
