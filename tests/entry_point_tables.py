"""What the tables of documented entry points share: their parameter lists,
where a shape-adding entry point puts its shape, and a plain value for every
parameter of the module, so a test can call any function."""

import re


def parameters_of(signatures):
    """name -> parameter names, in the documented order, of one signature per line."""
    return {
        match.group(1): match.group(2).split(", ")
        for match in re.finditer(r"^(\w+)\((.*)\)$", signatures, re.M)
    }


def placement_of(name, params):
    """Where the new shape goes: "slide", "new group" (in a top-level group)
    or the depth of the group it goes into."""
    if "deeper_group_child_index" in params:
        return 3
    if "nested_group_child_index" in params:
        return 2
    if "group_index" in params:
        return "new group" if "in_new_group" in name else 1
    return "slide"


SLIDE1 = "ppt/slides/slide1.xml"

EDIT_BATCH = '[{"type": "set_shape_text", "slide_index": 0, "shape_index": 0, "replacement": "Bye"}]'

# A plain value for every parameter that is not a path, by name; a function
# with a parameter missing here fails the tests that call every function
# until it is added.
PLAIN_VALUES = {
    "slide_index": 0,
    "layout_index": 0,
    "shape_index": 0,
    "paragraph_index": 0,
    "run_index": 0,
    "source_slide_part": SLIDE1,
    "target_slide_part": SLIDE1,
    "target_slide_parts": [SLIDE1],
    "ordered_survivor_parts": None,
    "search": "Hello",
    "replacement": "Bye",
    "group_index": 0,
    "nested_group_child_index": 0,
    "deeper_group_child_index": 0,
    "child_indices": [0],
    "text": "Hi",
    "operations_json": '[{"type": "move_to", "x": 0, "y": 0}, {"type": "close"}]',
    "adjustment_guides_json": "[]",
    "path_w": 10,
    "path_h": 10,
    "begin_shape_id": None,
    "end_shape_id": None,
    "begin_cxn_pt_idx": 0,
    "end_cxn_pt_idx": 0,
    **{name: "rect" for name in ("preset_geometry", "begin_preset_geometry", "end_preset_geometry")},
    "connector_preset_geometry": "line",
    **{
        f"{prefix}{axis}_emu": 10
        for prefix in ("", "begin_", "end_", "connector_begin_", "connector_end_")
        for axis in ("x", "y", "cx", "cy")
    },
    "relationship_id": "rId2",
    "mime_type": "video/mp4",
    "prog_id": "Package",
    "icon_cx_emu": 10,
    "icon_cy_emu": 10,
    "table_index": 0,
    "row_index": 0,
    "col_index": 0,
    "rows": 2,
    "cols": 2,
    "cell_texts_json": '[[0, 0, "Hi"]]',
    "edits_json": EDIT_BATCH,
    "placeholder_type": "title",
    "placeholder_orient": None,
    "placeholder_size": None,
    "placeholder_idx": None,
    "placeholders_json": '[{"placeholder_type": "body", "placeholder_idx": "1"}]',
}
# The files a caller hands over to be stored in the package.
FILE_PARAMETERS = ("image_path", "movie_path", "poster_frame_path", "object_path", "icon_path")
PATH_PARAMETERS = ("path", "input", "output") + FILE_PARAMETERS
