"""Reads and edits PowerPoint packages (.pptx) losslessly and fast.

Every function of the native module ``zandrel_native`` is here under the same
name, as the same object: it takes paths and plain parameters, does one
operation and returns its record as pretty-printed JSON text. Each function
that only reads has a twin named without the ``_json`` suffix that returns the
record decoded into dicts and lists.
"""

import json
from typing import Any

import zandrel_native as _native
from zandrel_native import *

# What ``import *`` and type checkers see: the decoded readers below and every
# function of the native module.
__all__ = [
    "build_info",
    "inspect_package",
    "summarize_presentation",
    "summarize_slide_at_index",
    "add_blank_slide_json",
    "add_blank_slide_with_layout_json",
    "add_slide_auto_shape_json",
    "add_slide_auto_shape_with_options_json",
    "add_slide_auto_shape_with_text_json",
    "add_slide_connected_connector_json",
    "add_slide_connected_connector_with_auto_shapes_json",
    "add_slide_connected_group_connector_json",
    "add_slide_connected_group_connector_with_auto_shapes_json",
    "add_slide_connector_json",
    "add_slide_deeper_nested_group_auto_shape_with_text_json",
    "add_slide_deeper_nested_group_connector_json",
    "add_slide_deeper_nested_group_freeform_shape_with_text_json",
    "add_slide_deeper_nested_group_image_json",
    "add_slide_deeper_nested_group_ole_object_json",
    "add_slide_deeper_nested_group_text_box_with_text_json",
    "add_slide_freeform_shape_json",
    "add_slide_freeform_shape_with_text_json",
    "add_slide_group_auto_shape_with_text_json",
    "add_slide_group_connector_json",
    "add_slide_group_freeform_shape_with_text_json",
    "add_slide_group_image_json",
    "add_slide_group_ole_object_json",
    "add_slide_group_shape_json",
    "add_slide_group_shape_to_deeper_nested_group_json",
    "add_slide_group_shape_to_nested_group_json",
    "add_slide_group_text_box_with_text_json",
    "add_slide_image_json",
    "add_slide_layout_placeholders_json",
    "add_slide_movie_json",
    "add_slide_nested_group_auto_shape_in_new_group_with_text_json",
    "add_slide_nested_group_auto_shape_with_text_json",
    "add_slide_nested_group_connector_in_new_group_json",
    "add_slide_nested_group_connector_json",
    "add_slide_nested_group_freeform_shape_in_new_group_with_text_json",
    "add_slide_nested_group_freeform_shape_with_text_json",
    "add_slide_nested_group_image_in_new_group_json",
    "add_slide_nested_group_image_json",
    "add_slide_nested_group_ole_object_in_new_group_json",
    "add_slide_nested_group_ole_object_json",
    "add_slide_nested_group_shape_json",
    "add_slide_nested_group_text_box_in_new_group_with_text_json",
    "add_slide_nested_group_text_box_with_text_json",
    "add_slide_ole_object_json",
    "add_slide_placeholder_shape_json",
    "add_slide_placeholder_shapes_json",
    "add_slide_table_json",
    "add_slide_table_with_cell_texts_json",
    "add_slide_text_box_json",
    "add_slide_text_box_with_text_json",
    "apply_edit_batch_json",
    "build_info_json",
    "delete_slide_json",
    "delete_slides_json",
    "duplicate_slide_json",
    "group_slide_existing_deeper_nested_group_children_json",
    "group_slide_existing_group_children_json",
    "group_slide_existing_nested_group_children_json",
    "inspect_package_json",
    "replace_slide_image_at_index_json",
    "replace_slide_image_json",
    "replace_slide_text_at_index_json",
    "replace_slide_text_json",
    "replace_slide_text_run_at_index_json",
    "replace_table_cell_text_json",
    "roundtrip_package_json",
    "set_slide_shape_paragraph_text_at_index_json",
    "set_slide_shape_text_at_index_json",
    "summarize_presentation_json",
    "summarize_slide_at_index_json",
]


def _decoded(record_text: str) -> dict[str, Any]:
    record: dict[str, Any] = json.loads(record_text)
    return record


def build_info() -> dict[str, Any]:
    """The package name, version and build profile of the native module."""
    return _decoded(_native.build_info_json())


def inspect_package(path: str) -> dict[str, Any]:
    """The package's parts: each with its name, kind, size and SHA-256."""
    return _decoded(_native.inspect_package_json(path))


def summarize_presentation(path: str) -> dict[str, Any]:
    """The slides in presentation order, each with its texts, shapes, tables,
    notes and relationships; the slide count; whether the package holds
    macros."""
    return _decoded(_native.summarize_presentation_json(path))


def summarize_slide_at_index(path: str, slide_index: int) -> dict[str, Any]:
    """The summary of one slide (0-based index in presentation order), as
    summarize_presentation gives it for that slide."""
    return _decoded(_native.summarize_slide_at_index_json(path, slide_index))
