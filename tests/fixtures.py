"""Builds small .pptx packages from XML strings for the tests.

`deck_parts()` gives the parts of a minimal valid deck (one master, one
layout, a theme and the requested slides); `write_package()` zips any part
mapping, so a test can start from the deck and change or drop single parts.
The byte-level helpers at the end change a written archive where zipfile
cannot: stored names, central records, end records.
"""

import io
import re
import struct
import zipfile
import zlib

NS_P = "http://schemas.openxmlformats.org/presentationml/2006/main"
NS_A = "http://schemas.openxmlformats.org/drawingml/2006/main"
NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_PKG_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
ROOT_NS = f'xmlns:a="{NS_A}" xmlns:r="{NS_R}" xmlns:p="{NS_P}"'

GROUP_PROPS = (
    '<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
    '<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/>'
    '<a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>'
)


def text_box(shape_id, name, text, x=0, y=0, cx=914400, cy=457200):
    """A `p:sp` text box holding one paragraph with one run."""
    return (
        f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="{name}"/><p:cNvSpPr txBox="1"/><p:nvPr/>'
        f'</p:nvSpPr><p:spPr><a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr>'
        f'<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US"/><a:t>{text}</a:t></a:r>'
        '</a:p></p:txBody></p:sp>'
    )


def nested_groups(depth, inner):
    """`depth` group shapes, each the only child of the one around it, around `inner`."""
    opening = (
        '<p:grpSp><p:nvGrpSpPr><p:cNvPr id="{}" name="Group {}"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
        '<p:grpSpPr/>'
    )
    return "".join(opening.format(100 + i, i) for i in range(depth)) + inner + "</p:grpSp>" * depth


def group_shape(shape_id, children, x=0, y=0, cx=0, cy=0, ext_list=False):
    """A `p:grpSp` around the children markup whose child space equals its box,
    optionally ending in an extension list as PowerPoint writes one."""
    return (
        f'<p:grpSp><p:nvGrpSpPr><p:cNvPr id="{shape_id}" name="Group {shape_id - 1}"/><p:cNvGrpSpPr/><p:nvPr/>'
        f'</p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{cx}" cy="{cy}"/>'
        f'<a:chOff x="{x}" y="{y}"/><a:chExt cx="{cx}" cy="{cy}"/></a:xfrm></p:grpSpPr>'
        f'{children}{EXT_LIST if ext_list else ""}</p:grpSp>'
    )


EXT_LIST = (
    '<p:extLst><p:ext uri="{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}">'
    '<p14:creationId xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" val="1"/>'
    "</p:ext></p:extLst>"
)


def table_frame(shape_id, x, y, cx, cy):
    """A one-cell table, whose transform is a `p:xfrm`."""
    return (
        f'<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="{shape_id}" name="Table {shape_id - 1}"/>'
        '<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>'
        f'<p:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{cx}" cy="{cy}"/></p:xfrm><a:graphic>'
        '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl>'
        f'<a:tblGrid><a:gridCol w="{cx}"/></a:tblGrid><a:tr h="{cy}"><a:tc><a:txBody><a:bodyPr/><a:lstStyle/>'
        "<a:p/></a:txBody><a:tcPr/></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>"
    )


def shape_without_transform(shape_id):
    """A shape whose properties hold no `a:xfrm`."""
    return (
        f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="Shape {shape_id - 1}"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
        "<p:spPr/></p:sp>"
    )


# The addresses of `group_tree_slide`: top-level group 0 holds groups at depth
# 2 and 3; top-level group 1 holds shapes to group.
GROUP_ADDRESS = {"group_index": 0, "nested_group_child_index": 1, "deeper_group_child_index": 1}
GROUPABLE_GROUP_INDEX = 1
GROUP_TREE_MAX_ID = 17


def group_tree_slide(ext_lists=False):
    """A slide with a text box, a group nesting groups three deep (each
    group's children: a text box first, then the next group; the group at
    depth 3 holds two text boxes), a text box and a second group whose
    children are text boxes at (100, 100, 50, 50), (0, 0, 10, 10) and
    (300, 50, 100, 200), a shape without a transform and a table at
    (500, 600, 700, 800). Shape ids run from 2 to 17. With `ext_lists`, the
    shape tree and every group end in an extension list."""
    depth_3 = group_shape(7, text_box(8, "Inner", "Depth three", 1000, 1000, 500, 500)
                          + text_box(17, "Inner last", "Inner last", 1200, 1100, 300, 200),
                          1000, 1000, 500, 500, ext_lists)
    depth_2 = group_shape(5, text_box(6, "Middle", "Depth two", 800, 800, 900, 900) + depth_3,
                          800, 800, 900, 900, ext_lists)
    depth_1 = group_shape(3, text_box(4, "Outer", "Depth one", 600, 600, 100, 100) + depth_2
                          + text_box(9, "Outer last", "Last", 2000, 2000, 100, 100),
                          600, 600, 1500, 1500, ext_lists)
    groupable = group_shape(10, text_box(11, "A", "a", 100, 100, 50, 50) + text_box(12, "B", "b", 0, 0, 10, 10)
                            + text_box(13, "C", "c", 300, 50, 100, 200) + shape_without_transform(14)
                            + table_frame(15, 500, 600, 700, 800),
                            0, 0, 1200, 1400, ext_lists)
    between = text_box(16, "Between", "Between groups", 0, 3000, 100, 100)
    shapes = text_box(2, "Title", "Hello") + depth_1 + between + groupable
    return slide_xml(shapes + (EXT_LIST if ext_lists else ""))


def slide_xml(shapes="", tail=""):
    """A slide whose shape tree holds the given shape markup; `tail` follows
    the colour map (transition, timing, extension list)."""
    return (
        f'{DECL}<p:sld {ROOT_NS}><p:cSld><p:spTree>{GROUP_PROPS}{shapes}</p:spTree></p:cSld>'
        f'<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>{tail}</p:sld>'
    )


TRANSITION = '<p:transition spd="slow"><p:fade/></p:transition>'


def _time_node(node_id, children="", attributes=' fill="hold"'):
    return (f'<p:par><p:cTn id="{node_id}"{attributes}><p:stCondLst><p:cond delay="0"/></p:stCondLst>'
            f'<p:childTnLst>{children}</p:childTnLst></p:cTn></p:par>')


def animation_timing(*shape_ids):
    """The timing PowerPoint writes for a fade-in of each shape on a click,
    in turn: the root time node (id 1) holds the main sequence (id 2), whose
    nested time nodes (ids 3 to 7 for the first shape, the next five for
    each further one) each end in their own child list."""
    clicks = ""
    for number, shape_id in enumerate(shape_ids):
        first = 3 + 5 * number
        target = f'<p:tgtEl><p:spTgt spid="{shape_id}"/></p:tgtEl>'
        effects = (
            f'<p:set><p:cBhvr><p:cTn id="{first + 3}" dur="1" fill="hold"><p:stCondLst><p:cond delay="0"/>'
            f'</p:stCondLst></p:cTn>{target}<p:attrNameLst><p:attrName>style.visibility</p:attrName></p:attrNameLst>'
            '</p:cBhvr><p:to><p:strVal val="visible"/></p:to></p:set>'
            f'<p:animEffect transition="in" filter="fade"><p:cBhvr><p:cTn id="{first + 4}" dur="500"/>{target}'
            '</p:cBhvr></p:animEffect>'
        )
        click = _time_node(first + 2, effects, ' presetID="10" presetClass="entr" presetSubtype="0" fill="hold"'
                                               ' grpId="0" nodeType="clickEffect"')
        clicks += _time_node(first, _time_node(first + 1, click))
    sequence = (
        '<p:seq concurrent="1" nextAc="seek"><p:cTn id="2" dur="indefinite" nodeType="mainSeq"><p:childTnLst>'
        f'{clicks}</p:childTnLst></p:cTn>'
        '<p:prevCondLst><p:cond evt="onPrev" delay="0"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:prevCondLst>'
        '<p:nextCondLst><p:cond evt="onNext" delay="0"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:nextCondLst>'
        '</p:seq>'
    )
    builds = "".join(f'<p:bldP spid="{shape_id}" grpId="0"/>' for shape_id in shape_ids)
    return (
        '<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot">'
        f'<p:childTnLst>{sequence}</p:childTnLst></p:cTn></p:par></p:tnLst>'
        f'<p:bldLst>{builds}</p:bldLst></p:timing>'
    )


def prefix_as(old, new):
    """Rewrites markup so that the namespace bound to prefix `old` is bound to
    `new` instead ("" makes it the default namespace)."""
    qualified = f"{new}:" if new else ""
    declaration = f"xmlns:{new}=" if new else "xmlns="
    return lambda xml: re.sub(rf"(</?){old}:", rf"\g<1>{qualified}", xml).replace(f"xmlns:{old}=", declaration)


def drawingml_declared_on_each_use(xml):
    """DrawingML declared on the elements that hold it rather than on the root."""
    xml = xml.replace(f'xmlns:a="{NS_A}" ', "")
    for holder in ("<p:grpSpPr>", "<p:spPr>", "<p:txBody>", "<p:clrMapOvr>", "<p:cNvGraphicFramePr>", "<p:xfrm>",
                   "<a:graphic>"):
        xml = xml.replace(holder, f'{holder[:-1]} xmlns:a="{NS_A}">')
    return xml


def picture(shape_id, rel_id, name=None):
    """A `p:pic` showing the image of relationship `rel_id`."""
    return (
        f'<p:pic><p:nvPicPr><p:cNvPr id="{shape_id}" name="{name or f"Picture {shape_id - 1}"}"/><p:cNvPicPr/>'
        f'<p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="{rel_id}"/><a:stretch><a:fillRect/></a:stretch>'
        '</p:blipFill><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm>'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>'
    )


def cut_short(xml):
    """The relationship part broken off inside its last relationship."""
    return xml[:xml.rindex("<Relationship ") + 30]


def relationships_xml(relationships):
    """Relationship part from (id, type suffix or full type, target[, mode]) tuples."""
    items = []
    for rel in relationships:
        rel_id, rel_type, target = rel[:3]
        full_type = rel_type if "://" in rel_type else REL + rel_type
        mode = f' TargetMode="{rel[3]}"' if len(rel) > 3 else ""
        items.append(f'<Relationship Id="{rel_id}" Type="{full_type}" Target="{target}"{mode}/>')
    return f'{DECL}<Relationships xmlns="{NS_PKG_RELS}">{"".join(items)}</Relationships>'


def slide_master_xml(layouts):
    """A slide master listing its layouts as (sldLayoutId id, relationship id) pairs, in that order."""
    listed = "".join(f'<p:sldLayoutId id="{layout_id}" r:id="{rel_id}"/>' for layout_id, rel_id in layouts)
    return (
        f'{DECL}<p:sldMaster {ROOT_NS}><p:cSld><p:spTree>{GROUP_PROPS}</p:spTree></p:cSld>'
        '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
        'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" '
        f'folHlink="folHlink"/><p:sldLayoutIdLst>{listed}</p:sldLayoutIdLst></p:sldMaster>'
    )


def slide_layout_xml(name, shapes="", layout_type="blank"):
    """A slide layout of that name whose shape tree holds the given shape markup."""
    return (
        f'{DECL}<p:sldLayout {ROOT_NS} type="{layout_type}"><p:cSld name="{name}"><p:spTree>{GROUP_PROPS}'
        f"{shapes}</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>"
    )


def add_override(parts, part_name, content_type):
    """Declares the content type of a part added to `deck_parts`."""
    override = f'<Override PartName="/{part_name}" ContentType="{content_type}"/>'
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace("</Types>", override + "</Types>")


def _content_types(slide_count):
    ct = "application/vnd.openxmlformats-officedocument.presentationml."
    overrides = [
        ("/ppt/presentation.xml", ct + "presentation.main+xml"),
        ("/ppt/slideMasters/slideMaster1.xml", ct + "slideMaster+xml"),
        ("/ppt/slideLayouts/slideLayout1.xml", ct + "slideLayout+xml"),
        ("/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml"),
    ] + [(f"/ppt/slides/slide{i}.xml", ct + "slide+xml") for i in range(1, slide_count + 1)]
    body = "".join(f'<Override PartName="{n}" ContentType="{t}"/>' for n, t in overrides)
    return (
        f'{DECL}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Default Extension="png" ContentType="image/png"/>'
        f"{body}</Types>"
    )


def _theme():
    colors = "".join(
        f'<a:{name}><a:srgbClr val="{value}"/></a:{name}>'
        for name, value in [
            ("dk1", "000000"), ("lt1", "FFFFFF"), ("dk2", "1F497D"), ("lt2", "EEECE1"),
            ("accent1", "4F81BD"), ("accent2", "C0504D"), ("accent3", "9BBB59"),
            ("accent4", "8064A2"), ("accent5", "4BACC6"), ("accent6", "F79646"),
            ("hlink", "0000FF"), ("folHlink", "800080"),
        ]
    )
    fonts = '<a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/>'
    fill = '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
    line = f'<a:ln w="9525">{fill}</a:ln>'
    effect = "<a:effectStyle><a:effectLst/></a:effectStyle>"
    return (
        f'{DECL}<a:theme xmlns:a="{NS_A}" name="Office Theme"><a:themeElements>'
        f'<a:clrScheme name="Office">{colors}</a:clrScheme>'
        f'<a:fontScheme name="Office"><a:majorFont>{fonts}</a:majorFont><a:minorFont>{fonts}</a:minorFont></a:fontScheme>'
        f'<a:fmtScheme name="Office"><a:fillStyleLst>{fill * 3}</a:fillStyleLst>'
        f"<a:lnStyleLst>{line * 3}</a:lnStyleLst><a:effectStyleLst>{effect * 3}</a:effectStyleLst>"
        f"<a:bgFillStyleLst>{fill * 3}</a:bgFillStyleLst></a:fmtScheme>"
        "</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>"
    )


def deck_parts(slides):
    """Parts of a minimal valid deck with the given slide XML texts, in zip order."""
    slide_ids = "".join(
        f'<p:sldId id="{256 + i}" r:id="rId{i + 2}"/>' for i in range(len(slides))
    )
    slide_list = f"<p:sldIdLst>{slide_ids}</p:sldIdLst>" if slides else ""
    parts = {
        "[Content_Types].xml": _content_types(len(slides)),
        "_rels/.rels": relationships_xml([("rId1", "officeDocument", "ppt/presentation.xml")]),
        "ppt/presentation.xml": (
            f'{DECL}<p:presentation {ROOT_NS}>'
            '<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
            f'{slide_list}<p:sldSz cx="9144000" cy="6858000"/><p:notesSz cx="6858000" cy="9144000"/>'
            "</p:presentation>"
        ),
        "ppt/_rels/presentation.xml.rels": relationships_xml(
            [("rId1", "slideMaster", "slideMasters/slideMaster1.xml")]
            + [(f"rId{i + 2}", "slide", f"slides/slide{i + 1}.xml") for i in range(len(slides))]
            + [(f"rId{len(slides) + 2}", "theme", "theme/theme1.xml")]
        ),
        "ppt/slideMasters/slideMaster1.xml": slide_master_xml([(2147483649, "rId1")]),
        "ppt/slideMasters/_rels/slideMaster1.xml.rels": relationships_xml(
            [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"),
             ("rId2", "theme", "../theme/theme1.xml")]
        ),
        "ppt/slideLayouts/slideLayout1.xml": slide_layout_xml("Blank"),
        "ppt/slideLayouts/_rels/slideLayout1.xml.rels": relationships_xml(
            [("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")]
        ),
        "ppt/theme/theme1.xml": _theme(),
    }
    for i, slide in enumerate(slides, start=1):
        parts[f"ppt/slides/slide{i}.xml"] = slide
        parts[f"ppt/slides/_rels/slide{i}.xml.rels"] = relationships_xml(
            [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml")]
        )
    return parts


def png_bytes(rgb=(255, 0, 0), width=2, height=2):
    """A real RGB PNG of one colour, made without an imaging library."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def _placeable_wmf():
    """A placeable WMF of 100 x 100 units holding only its end record."""
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 100, 100, 1440, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", head):
        checksum ^= word
    end_record = struct.pack("<IH", 3, 0)
    standard = struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + 3, 0, 3, 0)
    return head + struct.pack("<H", checksum) + standard + end_record


# Files of the formats Pillow does not write, as far as their leading bytes go.
METAFILES = {
    # EMR_HEADER record: type 1, size 108, bounds and frame, then " EMF"
    "emf": struct.pack("<II4i4i", 1, 108, 0, 0, 1, 1, 0, 0, 100, 100) + b" EMF" + bytes(68),
    "wmf": _placeable_wmf(),
    "svg": (b'<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2">'
            b'<rect width="2" height="2" fill="red"/></svg>'),
}


def image_bytes(kind, rgb=(255, 0, 0)):
    """A small real image: "png", "jpeg", "gif", "bmp" or "tiff" of one
    colour (Pillow, which python-pptx needs anyway, writes all but PNG), or
    the leading bytes of an "emf", "wmf" or "svg" file."""
    if kind == "png":
        return png_bytes(rgb)
    if kind in METAFILES:
        return METAFILES[kind]
    from PIL import Image
    out = io.BytesIO()
    Image.new("RGB", (2, 2), rgb).save(out, format=kind.upper())
    return out.getvalue()


def write_package(path, parts, compression=zipfile.ZIP_DEFLATED, stored=(), methods=None):
    """Zips the parts in order; names in `stored` are written without
    compression, names in `methods` with the zipfile method it maps them to."""
    with zipfile.ZipFile(path, "w") as archive:
        for name, content in parts.items():
            data = content.encode("utf-8") if isinstance(content, str) else content
            method = (methods or {}).get(name, zipfile.ZIP_STORED if name in stored else compression)
            archive.writestr(zipfile.ZipInfo(name, date_time=(2024, 5, 6, 7, 8, 10)), data,
                             compress_type=method)
    return path


def write_deck(path, slides=None, **options):
    """A minimal valid deck with the given slides (default: one text box slide)."""
    if slides is None:
        slides = [slide_xml(text_box(2, "TextBox 1", "Hello"))]
    return write_package(path, deck_parts(slides), **options)


def deflated_entry(name, content):
    """A raw entry (see `write_raw_zip`) holding `content` deflated, headers true."""
    data = content.encode("utf-8") if isinstance(content, str) else content
    compressor = zlib.compressobj(6, zlib.DEFLATED, -15)
    return (name, compressor.compress(data) + compressor.flush(), 8, zlib.crc32(data), len(data))


def write_raw_zip(path, entries):
    """Zips (name, stored bytes, method, crc, uncompressed size) entries trusting every field, so
    headers may say what the data does not; sizes past 4 GiB go into ZIP64 extra fields."""
    central = []
    with open(path, "wb") as out:
        for name, data, method, crc, size in entries:
            offset = out.tell()
            encoded = name.encode("utf-8")
            zip64 = size >= 0xFFFFFFFF or len(data) >= 0xFFFFFFFF
            extra = struct.pack("<HHQQ", 1, 16, size, len(data)) if zip64 else b""
            sizes = (0xFFFFFFFF, 0xFFFFFFFF) if zip64 else (len(data), size)
            version = 45 if zip64 else 20
            fields = (method, 0, 0x21, crc, *sizes, len(encoded), len(extra))
            out.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, version, 0, *fields) + encoded + extra)
            out.write(data)
            central.append(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, version, version, 0, *fields,
                                       0, 0, 0, 0, offset) + encoded + extra)
        directory = b"".join(central)
        directory_offset = out.tell()
        out.write(directory)
        out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory),
                              directory_offset, 0))
    return path


def replace_name_bytes(path, old, new):
    """Replaces an entry's stored name (local header and central record) by bytes of equal length."""
    data = path.read_bytes()
    assert len(old) == len(new) and data.count(old) == 2, (old, data.count(old))
    path.write_bytes(data.replace(old, new))
    return path


def break_local_header(path, name):
    """Spoils the signature of the local header of entry `name`."""
    with zipfile.ZipFile(path) as archive:
        offset = archive.getinfo(name).header_offset
    data = bytearray(path.read_bytes())
    data[offset:offset + 4] = b"XXXX"
    path.write_bytes(bytes(data))
    return path


def _end_record(data):
    return data.rindex(b"PK\x05\x06")


def central_record_offsets(data):
    """Entry name -> offset of its central record, for archives without ZIP64 records."""
    end = _end_record(data)
    position = struct.unpack_from("<I", data, end + 16)[0]
    offsets = {}
    while position < end:
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, position + 28)
        offsets[data[position + 46:position + 46 + name_length].decode("cp437")] = position
        position += 46 + name_length + extra_length + comment_length
    return offsets


def point_entry_at(path, name, other):
    """Makes the central record of `name` point at the local header of `other`."""
    data = bytearray(path.read_bytes())
    records = central_record_offsets(bytes(data))
    data[records[name] + 42:records[name] + 46] = data[records[other] + 42:records[other] + 46]
    path.write_bytes(bytes(data))
    return path


def drop_zip64_end_records(path):
    """Removes the ZIP64 end records zipfile adds past 65,535 entries, leaving
    the end record's 16-bit count wrapped, as writers without ZIP64 do."""
    data = path.read_bytes()
    end = _end_record(data)
    assert data[end - 20:end - 16] == b"PK\x06\x07"
    zip64_record = struct.unpack_from("<Q", data, end - 20 + 8)[0]
    count = struct.unpack_from("<Q", data, zip64_record + 32)[0]
    end_record = bytearray(data[end:])
    struct.pack_into("<HH", end_record, 8, count % 65536, count % 65536)
    path.write_bytes(data[:zip64_record] + bytes(end_record))
    return path
