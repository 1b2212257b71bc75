"""The 13 picture, movie and OLE object entry points as the module documents
them: each one's parameter list, what it does and where, the files it takes
and valid sample values by parameter name, so a test calls any of them the
same way and knows what to look for."""

import json
import os
import re

import zandrel_native as zn

from entry_point_tables import parameters_of, placement_of
from fixtures import GROUP_ADDRESS, image_bytes

SIGNATURES = """
replace_slide_image_json(input, output, relationship_id, image_path)
replace_slide_image_at_index_json(input, output, slide_index, relationship_id, image_path)
add_slide_image_json(input, output, slide_index, image_path, x_emu, y_emu, cx_emu, cy_emu)
add_slide_group_image_json(input, output, slide_index, group_index, image_path, x_emu, y_emu, cx_emu, cy_emu)
add_slide_nested_group_image_json(input, output, slide_index, group_index, nested_group_child_index, image_path, x_emu, y_emu, cx_emu, cy_emu)
add_slide_deeper_nested_group_image_json(input, output, slide_index, group_index, nested_group_child_index, deeper_group_child_index, image_path, x_emu, y_emu, cx_emu, cy_emu)
add_slide_nested_group_image_in_new_group_json(input, output, slide_index, group_index, image_path, x_emu, y_emu, cx_emu, cy_emu)
add_slide_movie_json(input, output, slide_index, movie_path, poster_frame_path, x_emu, y_emu, cx_emu, cy_emu, mime_type)
add_slide_ole_object_json(input, output, slide_index, object_path, prog_id, x_emu, y_emu, cx_emu, cy_emu, icon_path, icon_cx_emu, icon_cy_emu)
add_slide_group_ole_object_json(input, output, slide_index, group_index, object_path, prog_id, x_emu, y_emu, cx_emu, cy_emu, icon_path, icon_cx_emu, icon_cy_emu)
add_slide_nested_group_ole_object_json(input, output, slide_index, group_index, nested_group_child_index, object_path, prog_id, x_emu, y_emu, cx_emu, cy_emu, icon_path, icon_cx_emu, icon_cy_emu)
add_slide_deeper_nested_group_ole_object_json(input, output, slide_index, group_index, nested_group_child_index, deeper_group_child_index, object_path, prog_id, x_emu, y_emu, cx_emu, cy_emu, icon_path, icon_cx_emu, icon_cy_emu)
add_slide_nested_group_ole_object_in_new_group_json(input, output, slide_index, group_index, object_path, prog_id, x_emu, y_emu, cx_emu, cy_emu, icon_path, icon_cx_emu, icon_cy_emu)
"""

# name -> parameter names, in the documented order
PARAMETERS = parameters_of(SIGNATURES)
NAMES = list(PARAMETERS)
ADDS = [name for name in NAMES if name.startswith("add_")]

SAMPLE = {
    "slide_index": 0,
    **GROUP_ADDRESS,
    "x_emu": 914400, "y_emu": 457200, "cx_emu": 1828800, "cy_emu": 1371600,
    "relationship_id": "rId2",
    "mime_type": "video/mp4",
    "prog_id": "Excel.Sheet.12",
    "icon_cx_emu": 609600, "icon_cy_emu": 457200,
}

# the kind of record each entry point returns, by its keys in order
KEYS = {
    "replace": ["path", "relationship_id", "replacements", "replaced_parts", "part_count", "has_vba",
                "external_targets"],
    "image": ["path", "slide_index", "slide_part", "relationship_id", "image_part", "shape_id", "part_count",
              "has_vba"],
    "movie": ["path", "slide_index", "slide_part", "media_relationship_id", "video_relationship_id",
              "poster_relationship_id", "media_part", "poster_part", "shape_id", "part_count", "has_vba"],
    "ole": ["path", "slide_index", "slide_part", "ole_relationship_id", "icon_relationship_id", "ole_part",
            "icon_part", "shape_id", "part_count", "has_vba"],
}


def kind(name):
    for marker, media_kind in [("replace", "replace"), ("movie", "movie"), ("ole_object", "ole")]:
        if marker in name:
            return media_kind
    return "image"


def placement(name):
    return placement_of(name, PARAMETERS[name])


def media_files(folder):
    """A file for each file parameter, in `folder`: a picture, a movie of
    random bytes with its poster, and an embedded workbook with its icon."""
    folder.mkdir(parents=True, exist_ok=True)
    contents = {
        "image_path": ("picture.png", image_bytes("png", (10, 200, 30))),
        "movie_path": ("intro clip.mp4", os.urandom(30000)),
        "poster_frame_path": ("poster.jpg", image_bytes("jpeg", (0, 0, 255))),
        "object_path": ("report.xlsx", b"PK\x03\x04" + os.urandom(5000)),
        "icon_path": ("icon.gif", image_bytes("gif", (255, 255, 0))),
    }
    files = {}
    for parameter, (file_name, data) in contents.items():
        (folder / file_name).write_bytes(data)
        files[parameter] = str(folder / file_name)
    return files


def arguments(name, deck, output, files, **overrides):
    """Sample keyword arguments for the entry point."""
    values = {**SAMPLE, **files, "input": str(deck), "output": str(output), **overrides}
    return {param: values[param] for param in PARAMETERS[name]}


def call(name, values):
    return json.loads(getattr(zn, name)(**values))
