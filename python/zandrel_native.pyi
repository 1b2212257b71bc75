"""Types of the native module's functions.

Every function takes paths and plain parameters, does one operation and
returns its record as pretty-printed JSON text; a failure raises
RuntimeError (TypeError, ValueError or OverflowError for an argument the
binding refuses). Paths are str only: the binding refuses bytes and
os.PathLike objects. A list parameter takes any sequence other than a str;
it is typed as a list so that a checker refuses a lone str. Integers are
indices and EMU (914,400 to the inch); the binding refuses negative ones
where the operation takes unsigned values. A parameter named *_json takes
JSON text.
"""

# Build information, inspection and summaries; slide lifecycle, text and tables;
# edit batches.

def build_info_json() -> str: ...
def inspect_package_json(path: str) -> str: ...
def summarize_presentation_json(path: str) -> str: ...
def summarize_slide_at_index_json(path: str, slide_index: int) -> str: ...
def roundtrip_package_json(input: str, output: str) -> str: ...
def add_blank_slide_json(input: str, output: str) -> str: ...
def add_blank_slide_with_layout_json(input: str, output: str, layout_index: int) -> str: ...
def duplicate_slide_json(input: str, output: str, source_slide_part: str) -> str: ...
def delete_slide_json(input: str, output: str, target_slide_part: str) -> str: ...
def delete_slides_json(
    input: str, output: str, target_slide_parts: list[str], ordered_survivor_parts: list[str] | None = None
) -> str: ...
def replace_slide_text_json(input: str, output: str, search: str, replacement: str) -> str: ...
def replace_slide_text_at_index_json(
    input: str, output: str, slide_index: int, search: str, replacement: str
) -> str: ...
def replace_slide_text_run_at_index_json(
    input: str, output: str, slide_index: int, run_index: int, replacement: str
) -> str: ...
def set_slide_shape_text_at_index_json(
    input: str, output: str, slide_index: int, shape_index: int, replacement: str
) -> str: ...
def set_slide_shape_paragraph_text_at_index_json(
    input: str, output: str, slide_index: int, shape_index: int, paragraph_index: int, replacement: str
) -> str: ...
def replace_table_cell_text_json(
    input: str, output: str, slide_index: int, table_index: int, row_index: int, col_index: int,
    replacement: str
) -> str: ...
def add_slide_table_json(
    input: str, output: str, slide_index: int, rows: int, cols: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int
) -> str: ...
def add_slide_table_with_cell_texts_json(
    input: str, output: str, slide_index: int, rows: int, cols: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, cell_texts_json: str
) -> str: ...
def apply_edit_batch_json(input: str, output: str, edits_json: str) -> str: ...

# Pictures, movies and OLE objects.

def replace_slide_image_json(input: str, output: str, relationship_id: str, image_path: str) -> str: ...
def replace_slide_image_at_index_json(
    input: str, output: str, slide_index: int, relationship_id: str, image_path: str
) -> str: ...
def add_slide_image_json(
    input: str, output: str, slide_index: int, image_path: str, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int
) -> str: ...
def add_slide_group_image_json(
    input: str, output: str, slide_index: int, group_index: int, image_path: str, x_emu: int, y_emu: int,
    cx_emu: int, cy_emu: int
) -> str: ...
def add_slide_nested_group_image_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    image_path: str, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int
) -> str: ...
def add_slide_deeper_nested_group_image_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, image_path: str, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int
) -> str: ...
def add_slide_nested_group_image_in_new_group_json(
    input: str, output: str, slide_index: int, group_index: int, image_path: str, x_emu: int, y_emu: int,
    cx_emu: int, cy_emu: int
) -> str: ...
def add_slide_movie_json(
    input: str, output: str, slide_index: int, movie_path: str, poster_frame_path: str | None, x_emu: int,
    y_emu: int, cx_emu: int, cy_emu: int, mime_type: str
) -> str: ...
def add_slide_ole_object_json(
    input: str, output: str, slide_index: int, object_path: str, prog_id: str, x_emu: int, y_emu: int,
    cx_emu: int, cy_emu: int, icon_path: str | None, icon_cx_emu: int, icon_cy_emu: int
) -> str: ...
def add_slide_group_ole_object_json(
    input: str, output: str, slide_index: int, group_index: int, object_path: str, prog_id: str, x_emu: int,
    y_emu: int, cx_emu: int, cy_emu: int, icon_path: str | None, icon_cx_emu: int, icon_cy_emu: int
) -> str: ...
def add_slide_nested_group_ole_object_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    object_path: str, prog_id: str, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, icon_path: str | None,
    icon_cx_emu: int, icon_cy_emu: int
) -> str: ...
def add_slide_deeper_nested_group_ole_object_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, object_path: str, prog_id: str, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, icon_path: str | None, icon_cx_emu: int, icon_cy_emu: int
) -> str: ...
def add_slide_nested_group_ole_object_in_new_group_json(
    input: str, output: str, slide_index: int, group_index: int, object_path: str, prog_id: str, x_emu: int,
    y_emu: int, cx_emu: int, cy_emu: int, icon_path: str | None, icon_cx_emu: int, icon_cy_emu: int
) -> str: ...

# Placeholders, auto shapes and connectors on a slide.

def add_slide_placeholder_shape_json(
    input: str, output: str, slide_index: int, placeholder_type: str | None, placeholder_orient: str | None,
    placeholder_size: str | None, placeholder_idx: str | None
) -> str: ...
def add_slide_placeholder_shapes_json(
    input: str, output: str, slide_index: int, placeholders_json: str
) -> str: ...
def add_slide_layout_placeholders_json(
    input: str, output: str, slide_index: int, layout_index: int
) -> str: ...
def add_slide_auto_shape_json(
    input: str, output: str, slide_index: int, preset_geometry: str, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int
) -> str: ...
def add_slide_auto_shape_with_text_json(
    input: str, output: str, slide_index: int, preset_geometry: str, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, text: str
) -> str: ...
def add_slide_auto_shape_with_options_json(
    input: str, output: str, slide_index: int, preset_geometry: str, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, text: str | None, adjustment_guides_json: str
) -> str: ...
def add_slide_connector_json(
    input: str, output: str, slide_index: int, preset_geometry: str, begin_x_emu: int, begin_y_emu: int,
    end_x_emu: int, end_y_emu: int
) -> str: ...
def add_slide_connected_connector_json(
    input: str, output: str, slide_index: int, preset_geometry: str, begin_x_emu: int, begin_y_emu: int,
    end_x_emu: int, end_y_emu: int, begin_shape_id: int | None, begin_cxn_pt_idx: int | None,
    end_shape_id: int | None, end_cxn_pt_idx: int | None
) -> str: ...
def add_slide_connected_connector_with_auto_shapes_json(
    input: str, output: str, slide_index: int, begin_preset_geometry: str, begin_x_emu: int, begin_y_emu: int,
    begin_cx_emu: int, begin_cy_emu: int, end_preset_geometry: str, end_x_emu: int, end_y_emu: int,
    end_cx_emu: int, end_cy_emu: int, connector_preset_geometry: str, connector_begin_x_emu: int,
    connector_begin_y_emu: int, connector_end_x_emu: int, connector_end_y_emu: int, begin_cxn_pt_idx: int,
    end_cxn_pt_idx: int
) -> str: ...

# Text boxes on a slide and in its groups.

def add_slide_text_box_json(
    input: str, output: str, slide_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int
) -> str: ...
def add_slide_text_box_with_text_json(
    input: str, output: str, slide_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, text: str
) -> str: ...
def add_slide_group_text_box_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, text: str
) -> str: ...
def add_slide_nested_group_text_box_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int, x_emu: int,
    y_emu: int, cx_emu: int, cy_emu: int, text: str
) -> str: ...
def add_slide_deeper_nested_group_text_box_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, text: str
) -> str: ...
def add_slide_nested_group_text_box_in_new_group_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, text: str
) -> str: ...

# Shapes in groups, empty groups, grouping existing shapes, freeform shapes.

def add_slide_group_auto_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, preset_geometry: str, x_emu: int, y_emu: int,
    cx_emu: int, cy_emu: int, text: str
) -> str: ...
def add_slide_nested_group_auto_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    preset_geometry: str, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, text: str
) -> str: ...
def add_slide_deeper_nested_group_auto_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, preset_geometry: str, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int,
    text: str
) -> str: ...
def add_slide_nested_group_auto_shape_in_new_group_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, preset_geometry: str, x_emu: int, y_emu: int,
    cx_emu: int, cy_emu: int, text: str
) -> str: ...
def add_slide_group_connector_json(
    input: str, output: str, slide_index: int, group_index: int, preset_geometry: str, begin_x_emu: int,
    begin_y_emu: int, end_x_emu: int, end_y_emu: int
) -> str: ...
def add_slide_connected_group_connector_json(
    input: str, output: str, slide_index: int, group_index: int, preset_geometry: str, begin_x_emu: int,
    begin_y_emu: int, end_x_emu: int, end_y_emu: int, begin_shape_id: int | None,
    begin_cxn_pt_idx: int | None, end_shape_id: int | None, end_cxn_pt_idx: int | None
) -> str: ...
def add_slide_connected_group_connector_with_auto_shapes_json(
    input: str, output: str, slide_index: int, group_index: int, begin_preset_geometry: str, begin_x_emu: int,
    begin_y_emu: int, begin_cx_emu: int, begin_cy_emu: int, end_preset_geometry: str, end_x_emu: int,
    end_y_emu: int, end_cx_emu: int, end_cy_emu: int, connector_preset_geometry: str,
    connector_begin_x_emu: int, connector_begin_y_emu: int, connector_end_x_emu: int,
    connector_end_y_emu: int, begin_cxn_pt_idx: int, end_cxn_pt_idx: int
) -> str: ...
def add_slide_nested_group_connector_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    preset_geometry: str, begin_x_emu: int, begin_y_emu: int, end_x_emu: int, end_y_emu: int
) -> str: ...
def add_slide_deeper_nested_group_connector_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, preset_geometry: str, begin_x_emu: int, begin_y_emu: int, end_x_emu: int,
    end_y_emu: int
) -> str: ...
def add_slide_nested_group_connector_in_new_group_json(
    input: str, output: str, slide_index: int, group_index: int, preset_geometry: str, begin_x_emu: int,
    begin_y_emu: int, end_x_emu: int, end_y_emu: int
) -> str: ...
def add_slide_group_shape_json(input: str, output: str, slide_index: int) -> str: ...
def add_slide_nested_group_shape_json(input: str, output: str, slide_index: int, group_index: int) -> str: ...
def add_slide_group_shape_to_nested_group_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int
) -> str: ...
def add_slide_group_shape_to_deeper_nested_group_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int
) -> str: ...
def group_slide_existing_group_children_json(
    input: str, output: str, slide_index: int, group_index: int, child_indices: list[int]
) -> str: ...
def group_slide_existing_nested_group_children_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    child_indices: list[int]
) -> str: ...
def group_slide_existing_deeper_nested_group_children_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, child_indices: list[int]
) -> str: ...
def add_slide_freeform_shape_json(
    input: str, output: str, slide_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, path_w: int,
    path_h: int, operations_json: str
) -> str: ...
def add_slide_freeform_shape_with_text_json(
    input: str, output: str, slide_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, path_w: int,
    path_h: int, operations_json: str, text: str
) -> str: ...
def add_slide_group_freeform_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, path_w: int, path_h: int, operations_json: str, text: str
) -> str: ...
def add_slide_nested_group_freeform_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int, x_emu: int,
    y_emu: int, cx_emu: int, cy_emu: int, path_w: int, path_h: int, operations_json: str, text: str
) -> str: ...
def add_slide_deeper_nested_group_freeform_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, path_w: int, path_h: int,
    operations_json: str, text: str
) -> str: ...
def add_slide_nested_group_freeform_shape_in_new_group_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, path_w: int, path_h: int, operations_json: str, text: str
) -> str: ...
