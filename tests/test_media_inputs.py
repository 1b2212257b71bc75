"""What the media entry points refuse, with the library's words, before an
output appears: caller files that are not regular files or are missing,
image and movie paths without an extension (object files need none),
unsupported image extensions, and packages whose parts they decide from are
missing or damaged."""

import json
import os
import subprocess
import sys
import zipfile

import pytest

from entry_point_tables import FILE_PARAMETERS
from fixtures import (NS_PKG_RELS, break_local_header, cut_short, deck_parts, group_tree_slide, prefix_as, slide_xml,
                      text_box, write_deck, write_package)
from media_entry_points import ADDS, NAMES, PARAMETERS, arguments, call, media_files, placement

SLIDE1_RELS = "ppt/slides/_rels/slide1.xml.rels"
# the entry points that add to the slide itself, and both replacements
ON_THE_SLIDE = [name for name in NAMES if placement(name) == "slide"]


@pytest.fixture
def files(tmp_path):
    return media_files(tmp_path / "files")


def file_cases(names):
    return [pytest.param(name, parameter, id=f"{name}-{parameter}")
            for name in names for parameter in PARAMETERS[name] if parameter in FILE_PARAMETERS]


def refusal(name, values):
    with pytest.raises(RuntimeError) as raised:
        call(name, values)
    assert not os.path.exists(values["output"])
    return str(raised.value)


def refusal_in_child(name, values):
    """The refusal, from a fresh interpreter that is killed if the call
    blocks (reading a FIFO that nobody writes waits forever)."""
    script = ("import json, sys, zandrel_native as zn\n"
              "try:\n    getattr(zn, sys.argv[1])(**json.loads(sys.argv[2]))\n"
              "except RuntimeError as error:\n    print(error, end='')\n")
    run = subprocess.run([sys.executable, "-c", script, name, json.dumps(values)], capture_output=True, text=True,
                         timeout=30)
    assert run.returncode == 0, run.stderr
    assert not os.path.exists(values["output"])
    return run.stdout


@pytest.mark.parametrize("name, parameter", file_cases(NAMES))
@pytest.mark.parametrize("special", ["directory", "/dev/null", "fifo"])
def test_a_file_that_is_not_a_regular_file_is_refused(tmp_path, files, name, parameter, special):
    deck = write_deck(tmp_path / "deck.pptx", [slide_xml(text_box(2, "T", "Hello"))])
    # named with an extension, so that only what the file is can be wrong
    path = str(tmp_path / "special.png")
    if special == "directory":
        os.mkdir(path)
    elif special == "fifo":
        os.mkfifo(path)
    else:
        os.symlink("/dev/null", path)
    values = arguments(name, deck, tmp_path / "out.pptx", files, **{parameter: path})
    message = (refusal_in_child if special == "fifo" else refusal)(name, values)
    assert message == f"io error: not a regular file: {path}"


@pytest.mark.parametrize("name, parameter", file_cases(NAMES))
def test_a_missing_file_is_refused(tmp_path, files, name, parameter):
    deck = write_deck(tmp_path / "deck.pptx", [slide_xml(text_box(2, "T", "Hello"))])
    missing = str(tmp_path / "missing.png")
    message = refusal(name, arguments(name, deck, tmp_path / "out.pptx", files, **{parameter: missing}))
    assert message.startswith("io error: ") and "No such file or directory" in message


def extension_cases():
    kinds = {"image_path": "image", "poster_frame_path": "image", "icon_path": "image", "movie_path": "movie"}
    return [pytest.param(name, parameter, kinds[parameter], id=f"{name}-{parameter}")
            for name in ADDS for parameter in PARAMETERS[name] if parameter in kinds]


@pytest.mark.parametrize("name, parameter, kind", extension_cases())
@pytest.mark.parametrize("file_name", ["picture", "picture.", "folder.d/picture"])
def test_a_path_without_an_extension_is_refused(tmp_path, files, name, parameter, kind, file_name):
    deck = write_deck(tmp_path / "deck.pptx", [slide_xml(text_box(2, "T", "Hello"))])
    path = tmp_path / file_name
    path.parent.mkdir(exist_ok=True)
    path.write_bytes(open(files["image_path"], "rb").read())
    message = refusal(name, arguments(name, deck, tmp_path / "out.pptx", files, **{parameter: str(path)}))
    assert message == f"invalid input: {kind} path has no extension: {path}"


@pytest.mark.parametrize("name, parameter, kind", [c for c in extension_cases() if c.values[2] == "image"])
@pytest.mark.parametrize("file_name, extension", [("notes.txt", "txt"), ("notes.TXT", "txt")])
def test_an_image_extension_without_a_content_type_is_refused(tmp_path, files, name, parameter, kind, file_name,
                                                              extension):
    deck = write_deck(tmp_path / "deck.pptx", [slide_xml(text_box(2, "T", "Hello"))])
    (tmp_path / file_name).write_bytes(b"text")
    message = refusal(name, arguments(name, deck, tmp_path / "out.pptx", files,
                                      **{parameter: str(tmp_path / file_name)}))
    assert message == f"invalid input: unsupported image extension: {extension}"


def damaged_relationships(tmp_path, damage):
    parts = deck_parts([slide_xml(text_box(2, "T", "Hello"))])
    deck = tmp_path / "deck.pptx"
    if damage == "unsupported method":
        write_package(deck, parts, methods={SLIDE1_RELS: zipfile.ZIP_BZIP2})
        return deck, "zip error: unsupported compression method 12"
    if damage == "broken local header":
        write_package(deck, parts)
        break_local_header(deck, SLIDE1_RELS)
        return deck, f"zip error: invalid local header of entry {SLIDE1_RELS}"
    parts[SLIDE1_RELS] = cut_short(parts[SLIDE1_RELS])
    write_package(deck, parts)
    return deck, "xml error: "


@pytest.mark.parametrize("name", ON_THE_SLIDE)
@pytest.mark.parametrize("damage", ["unsupported method", "broken local header", "malformed XML"])
def test_a_damaged_slide_relationship_part_is_not_taken_for_a_missing_one(tmp_path, files, name, damage):
    deck, message = damaged_relationships(tmp_path, damage)
    refused = refusal(name, arguments(name, deck, tmp_path / "out.pptx", files))
    assert refused.startswith(message) if damage == "malformed XML" else refused == message


@pytest.mark.parametrize("name", [name for name in ON_THE_SLIDE if name in ADDS])
def test_a_package_without_content_types_is_refused(tmp_path, files, name):
    parts = deck_parts([slide_xml(text_box(2, "T", "Hello"))])
    del parts["[Content_Types].xml"]
    deck = write_package(tmp_path / "deck.pptx", parts)
    message = refusal(name, arguments(name, deck, tmp_path / "out.pptx", files))
    assert message == "invalid input: [Content_Types].xml was not found"


@pytest.mark.parametrize("name", [name for name in ON_THE_SLIDE if name in ADDS])
def test_a_relationship_part_without_an_end_tag_is_refused(tmp_path, files, name):
    parts = deck_parts([slide_xml(text_box(2, "T", "Hello"))])
    parts[SLIDE1_RELS] = f'<Relationships xmlns="{NS_PKG_RELS}"/>'
    deck = write_package(tmp_path / "deck.pptx", parts)
    message = refusal(name, arguments(name, deck, tmp_path / "out.pptx", files))
    assert message == "invalid input: relationships part is missing </Relationships>"


@pytest.mark.parametrize("name", [name for name in ON_THE_SLIDE if name in ADDS])
def test_a_slide_without_a_shape_tree_end_is_refused(tmp_path, files, name):
    slide = slide_xml().split("<p:spTree>")[0] + "<p:spTree/></p:cSld></p:sld>"
    deck = write_deck(tmp_path / "deck.pptx", [slide])
    message = refusal(name, arguments(name, deck, tmp_path / "out.pptx", files))
    assert message == "invalid input: slide XML is missing </p:spTree>"


@pytest.mark.parametrize("name", ADDS)
def test_a_slide_naming_presentationml_otherwise_is_refused(tmp_path, files, name):
    deck = write_deck(tmp_path / "deck.pptx", [prefix_as("p", "pml")(group_tree_slide())])
    message = refusal(name, arguments(name, deck, tmp_path / "out.pptx", files))
    assert message == "invalid input: shapes can only be added where the slide names PresentationML with the prefix p"


@pytest.mark.parametrize("mime_type", ["", "mp4", "/mp4", "video/", "video mp4/x", "video/\x01"])
def test_a_mime_type_that_is_not_a_media_type_is_refused(tmp_path, files, mime_type):
    deck = write_deck(tmp_path / "deck.pptx")
    message = refusal("add_slide_movie_json", arguments("add_slide_movie_json", deck, tmp_path / "out.pptx", files,
                                                        mime_type=mime_type))
    assert message == f"invalid input: mime_type is not a media type: {mime_type}"


@pytest.mark.parametrize("parameter", ["icon_cx_emu", "icon_cy_emu"])
def test_an_icon_size_past_the_schemas_range_is_refused(tmp_path, files, parameter):
    """The icon size is written to 32-bit attributes."""
    deck = write_deck(tmp_path / "deck.pptx")
    name = "add_slide_ole_object_json"
    message = refusal(name, arguments(name, deck, tmp_path / "out.pptx", files, **{parameter: 2**31}))
    assert message == f"invalid input: {parameter} 2147483648 is outside the range 0 to 2147483647"
