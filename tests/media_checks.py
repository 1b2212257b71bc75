"""Independent checks of a package written by a picture, movie or OLE object
entry point: the input entries keep their order and, except the slide, its
relationship part and the content types, their raw bytes; the new parts
follow them; and python-pptx finds the new shape where it was asked for,
showing the caller's files."""

import json
import pathlib
import struct
import zipfile

import pptx
from lxml import etree
from pptx.enum.shapes import MSO_SHAPE_TYPE

import zandrel_native as zn
from conftest import raw_entry
from fixtures import NS_A, NS_P, NS_PKG_RELS
from media_entry_points import KEYS, arguments, kind, placement
from shape_checks import assert_last_before_extension_list, box, inserted_text, max_shape_id, target_shapes

NS = {"a": NS_A, "p": NS_P, "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
      "p14": "http://schemas.microsoft.com/office/powerpoint/2010/main"}
NS_TYPES = "http://schemas.openxmlformats.org/package/2006/content-types"
MEDIA_RELATIONSHIP = "http://schemas.microsoft.com/office/2007/relationships/media"
OLE_CONTENT_TYPE = "application/vnd.openxmlformats-officedocument.oleObject"
CONTENT_TYPES = "[Content_Types].xml"


def find(element, path):
    return etree.XPath(path, namespaces=NS)(element)


def relationships_part(slide_part):
    folder, _, file_name = slide_part.rpartition("/")
    return f"{folder}/_rels/{file_name}.rels"


def content_types(archive):
    """(Default extension -> type, Override part name -> type) of a package."""
    root = etree.fromstring(archive.read(CONTENT_TYPES))
    defaults = {e.get("Extension"): e.get("ContentType") for e in root.iter(f"{{{NS_TYPES}}}Default")}
    overrides = {e.get("PartName"): e.get("ContentType") for e in root.iter(f"{{{NS_TYPES}}}Override")}
    return defaults, overrides


def relationships(archive, part):
    """Id -> (type, target, target mode) of a relationship part."""
    root = etree.fromstring(archive.read(part))
    return {r.get("Id"): (r.get("Type"), r.get("Target"), r.get("TargetMode"))
            for r in root.iter(f"{{{NS_PKG_RELS}}}Relationship")}


def png_header(data):
    """(width, height, bit depth, colour type) of a PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
    return struct.unpack(">IIBB", data[16:26])


def assert_builtin_png(data):
    assert png_header(data) == (1, 1, 8, 6)


def assert_entries_kept(deck, output, rewritten, appended, raw=True):
    """The output holds the input's entries in their order, then `appended`.
    Every input entry but those in `rewritten` is copied raw, or with
    `raw=False` (a replacement re-encodes) holds the same content with the
    same method, dated 1980-01-01."""
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(output) as after:
        assert after.testzip() is None
        assert after.namelist() == before.namelist() + appended
        old = {info.filename: info for info in before.infolist()}
        for info in after.infolist()[:len(old)]:
            if info.filename in rewritten or info.is_dir():
                continue
            if raw:
                assert raw_entry(output, info) == raw_entry(deck, old[info.filename]), info.filename
            else:
                assert after.read(info) == before.read(info.filename), info.filename
                assert info.compress_type == old[info.filename].compress_type, info.filename
                assert info.date_time == (1980, 1, 1, 0, 0, 0), info.filename


def assert_entries_added(old, new):
    """The entries of relationship or content-type markup `old` are, in
    their order and with their attributes, among those of `new`."""
    def entries(xml):
        return [(element.tag, sorted(element.attrib.items())) for element in etree.fromstring(xml)]
    remaining = iter(entries(new))
    assert all(entry in remaining for entry in entries(old))


def canonical(element):
    return etree.tostring(element, method="c14n")


def assert_only_movie_added(old, new, shape_id):
    """The slide `new` is `old` with the movie picture `shape_id` and its
    video time node added: the old timing keeps every element, and its
    time node list (where it had one) differs only by the video node."""
    old_root, new_root = etree.fromstring(old), etree.fromstring(new)
    for pic in find(new_root, f"//p:pic[p:nvPicPr/p:cNvPr/@id='{shape_id}']"):
        pic.getparent().remove(pic)
    for video in find(new_root, f"//p:video[.//p:spTgt/@spid='{shape_id}']"):
        time_nodes = video.getparent()
        time_nodes.remove(video)
        if len(time_nodes) == 0:  # a list made for the video (the schema allows no empty one)
            time_nodes.getparent().remove(time_nodes)
    old_timing, new_timing = find(old_root, "p:timing"), find(new_root, "p:timing")
    assert len(new_timing) == 1
    new_parts_of_timing = {etree.QName(child).localname: canonical(child) for child in new_timing[0]}
    for child in (old_timing[0] if old_timing else []):
        assert canonical(child) == new_parts_of_timing[etree.QName(child).localname]
    for root in (old_root, new_root):
        for timing in find(root, "p:timing"):
            root.remove(timing)
    assert canonical(new_root) == canonical(old_root)


def new_parts(name, result, deck):
    """The parts the entry point appends, in order: the slide's relationship
    part when the input had none, then the media parts it did not reuse."""
    with zipfile.ZipFile(deck) as archive:
        names = set(archive.namelist())
    media = {"image": ["image_part"], "movie": ["media_part", "poster_part"], "ole": ["ole_part", "icon_part"]}
    parts = [relationships_part(result["slide_part"])] + [result[key] for key in media[kind(name)]]
    return [part for part in parts if part not in names]


def check_package(name, deck, output, values, result):
    """Record keys and package facts; entries kept; the relationships and
    content types only added to; the slide changed by one insertion (a
    movie's slide by its picture and its time node or timing)."""
    assert list(result) == KEYS[kind(name)]
    assert (result["path"], result["slide_index"]) == (str(output), values["slide_index"])
    with zipfile.ZipFile(output) as archive:
        assert result["part_count"] == len(archive.infolist())
        assert result["has_vba"] is any(n.endswith("vbaProject.bin") for n in archive.namelist())
    slide, rels = result["slide_part"], relationships_part(result["slide_part"])
    assert_entries_kept(deck, output, {slide, rels, CONTENT_TYPES}, new_parts(name, result, deck))
    with zipfile.ZipFile(deck) as before, zipfile.ZipFile(output) as after:
        assert_entries_added(before.read(CONTENT_TYPES), after.read(CONTENT_TYPES))
        if rels in before.namelist():
            assert_entries_added(before.read(rels), after.read(rels))
        old, new = before.read(slide), after.read(slide)
    first_id = max_shape_id(old) + 1
    if kind(name) == "movie":
        assert_only_movie_added(old, new, result["shape_id"])
    else:
        inserted_text(old, new)
    return first_id


def related(slide, relationship_id):
    relationship = slide.part.rels[relationship_id]
    assert not relationship.is_external
    return relationship


def check_picture(slide, shape, values, result):
    assert shape.shape_type == MSO_SHAPE_TYPE.PICTURE
    assert shape.name == f"Picture {shape.shape_id - 1}"
    assert find(shape._element, "p:blipFill/a:blip/@r:embed") == [result["relationship_id"]]
    relationship = related(slide, result["relationship_id"])
    assert relationship.reltype.endswith("/image")
    assert str(relationship.target_part.partname) == "/" + result["image_part"]
    assert shape.image.blob == pathlib.Path(values["image_path"]).read_bytes()


def check_movie(slide, shape, values, result):
    assert shape.shape_type == MSO_SHAPE_TYPE.MEDIA
    file_name = pathlib.Path(values["movie_path"]).name
    named_by_file = file_name.encode("utf-8", "surrogatepass").decode("utf-8", "replace") == file_name
    assert shape.name == (file_name if named_by_file else f"Movie {shape.shape_id}")
    assert find(shape._element, "p:nvPicPr/p:nvPr/a:videoFile/@r:link") == [result["video_relationship_id"]]
    assert find(shape._element, "p:nvPicPr/p:nvPr/p:extLst/p:ext/p14:media/@r:embed") == [
        result["media_relationship_id"]]
    assert find(shape._element, "p:blipFill/a:blip/@r:embed") == [result["poster_relationship_id"]]
    assert find(shape._element, "p:nvPicPr/p:cNvPr/a:hlinkClick/@action") == ["ppaction://media"]
    video = related(slide, result["video_relationship_id"])
    media = related(slide, result["media_relationship_id"])
    assert video.reltype.endswith("/video") and media.reltype == MEDIA_RELATIONSHIP
    assert video.target_part is media.target_part
    assert str(video.target_part.partname) == "/" + result["media_part"]
    assert video.target_part.blob == pathlib.Path(values["movie_path"]).read_bytes()
    assert video.target_part.content_type == values["mime_type"]
    poster = related(slide, result["poster_relationship_id"])
    assert poster.reltype.endswith("/image")
    assert str(poster.target_part.partname) == "/" + result["poster_part"]
    if values["poster_frame_path"] is None:
        assert_builtin_png(shape.poster_frame.blob)
        assert poster.target_part.content_type == "image/png"
    else:
        assert shape.poster_frame.blob == pathlib.Path(values["poster_frame_path"]).read_bytes()
    # a video node for the picture in the root time node's own list
    nodes = find(slide._element, f"p:timing//p:video[p:cMediaNode/p:tgtEl/p:spTgt/@spid='{shape.shape_id}']")
    assert len(nodes) == 1
    assert find(nodes[0], "../../@nodeType") == ["tmRoot"]


def check_ole_object(slide, shape, values, result):
    assert shape.shape_type == MSO_SHAPE_TYPE.EMBEDDED_OLE_OBJECT
    assert shape.name == f"Object {shape.shape_id - 1}"
    assert shape.ole_format.prog_id == values["prog_id"]
    assert shape.ole_format.show_as_icon is True
    assert shape.ole_format.blob == pathlib.Path(values["object_path"]).read_bytes()
    ole_object = find(shape._element, "a:graphic/a:graphicData/p:oleObj")[0]
    assert ole_object.get(f"{{{NS['r']}}}id") == result["ole_relationship_id"]
    assert (ole_object.get("imgW"), ole_object.get("imgH")) == (str(values["icon_cx_emu"]), str(values["icon_cy_emu"]))
    ole = related(slide, result["ole_relationship_id"])
    assert ole.reltype.endswith("/oleObject")
    assert str(ole.target_part.partname) == "/" + result["ole_part"]
    assert ole.target_part.content_type == OLE_CONTENT_TYPE
    assert find(ole_object, "p:pic/p:blipFill/a:blip/@r:embed") == [result["icon_relationship_id"]]
    icon = related(slide, result["icon_relationship_id"])
    assert icon.reltype.endswith("/image")
    assert str(icon.target_part.partname) == "/" + result["icon_part"]
    if values["icon_path"] is None:
        assert_builtin_png(icon.target_part.blob)
    else:
        assert icon.target_part.blob == pathlib.Path(values["icon_path"]).read_bytes()
    # the icon picture repeats the frame's box
    xfrm = find(ole_object, "p:pic/p:spPr/a:xfrm")[0]
    assert [int(v) for v in find(xfrm, "a:off/@x|a:off/@y|a:ext/@cx|a:ext/@cy")] == list(box(shape))


CHECKS = {"image": check_picture, "movie": check_movie, "ole": check_ole_object}


def check_added(name, output, values, result, first_id):
    """python-pptx reads the shape entry point `name` added with `values`,
    whose first new id is `first_id`; returns it."""
    slide = pptx.Presentation(str(output)).slides[values["slide_index"]]
    assert result["slide_part"] == str(slide.part.partname).lstrip("/")
    where = placement(name)
    new = list(target_shapes(slide, 1 if where == "new group" else where, values))[-1]
    assert_last_before_extension_list(new)
    if where == "new group":
        assert new.shape_type == MSO_SHAPE_TYPE.GROUP
        assert (new.shape_id, new.name, box(new)) == (first_id, f"Group {first_id - 1}", (0, 0, 0, 0))
        assert len(new.shapes) == 1
        new, first_id = new.shapes[0], first_id + 1
    assert result["shape_id"] == new.shape_id == first_id
    assert box(new) == tuple(values[key] for key in ("x_emu", "y_emu", "cx_emu", "cy_emu"))
    CHECKS[kind(name)](slide, new, values, result)
    return new


def add_and_check(name, deck, out, files, *, python_pptx=True, **overrides):
    """Calls the entry point (positionally) and runs every check on its
    output; returns the record and the new shape as python-pptx reads it
    (None without python-pptx, which refuses some packages)."""
    values = arguments(name, deck, out, files, **overrides)
    result = json.loads(getattr(zn, name)(*values.values()))
    first_id = check_package(name, deck, out, values, result)
    if not python_pptx:
        return result, None
    return result, check_added(name, out, values, result, first_id)
