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

def build_info_json() -> str:
    """The module's name, version and build profile.

    Returns ``{build_profile, debug_assertions, package, version}``, such as ``{"build_profile":
    "release", "debug_assertions": false, "package": "zandrel-py", "version": "0.1.0"}``.
    """

def inspect_package_json(path: str) -> str:
    """The inventory of a package: every ZIP entry in directory order.

    Returns ``{path, parts}``, each part ``{name, size, sha256, kind}``: ``size`` is the inflated
    size in bytes, ``sha256`` the hex digest of the content, ``kind`` one of ``xml``,
    ``relationships``, ``media``, ``embedding``, ``vba``, ``binary``. Large packages are read and
    hashed on every core.

    Errors: ``io error: No such file or directory``; ``zip error: ...`` for a file that is not a ZIP
    package (an encrypted package or a legacy .ppt), for directory records that disagree, overlap or
    name a part twice (ignoring ASCII case), or for an entry that inflates to more than 512 MiB;
    ``io error: size mismatch in entry NAME`` for an entry that lies about its size.
    """

def summarize_presentation_json(path: str) -> str:
    """A summary of every slide, in presentation order.

    Returns ``{path, slide_count, slides, has_vba}``; each slide is the record of
    :func:`summarize_slide_at_index_json`. ``has_vba`` says whether the package holds a macro
    project. Large decks are summarised on worker threads; the result and any error are those of a
    walk in slide order.

    Errors: those of :func:`inspect_package_json` for the package, ``zip error: file not found:
    NAME`` for a listed slide that is missing, and ``xml error: shape tree nested deeper than 256
    groups``. Malformed slide or notes XML is no error: the lists stop where the reader stopped.
    """

def summarize_slide_at_index_json(path: str, slide_index: int) -> str:
    """The summary of one slide. ``slide_index`` counts slides from 0 in presentation order.

    Returns ``{part, texts, shapes, tables, notes, relationships, image_relationships,
    chart_relationships, comment_relationships, media_relationships, ole_relationships,
    has_transition, has_timing}``:

    - ``texts``: the slide's non-empty texts, trimmed, in document order;
    - ``shapes``: the top-level shapes of every kind, each ``{id, name, kind, is_placeholder,
      placeholder_type, placeholder_idx, text, paragraphs, paragraph_runs,
      paragraph_line_breaks, paragraph_run_bold, paragraph_run_italic, paragraph_run_underline,
      paragraph_run_font_size, paragraph_run_font_name, tables, relationship_ids, has_chart,
      has_picture, has_group, transform, effective_transform, children}``, where ``kind`` is
      ``shape``, ``group``, ``picture``, ``movie``, ``graphic_frame`` (tables, charts),
      ``ole_object`` or ``connector``, a group's ``children`` are its direct children and its
      text is theirs, ``transform`` is ``{x, y, cx, cy}`` as written and ``effective_transform``
      the same box in slide coordinates (``null`` without a transform);
    - ``tables``: each ``{rows, row_count, col_count}``, ``rows`` the cell texts;
    - ``notes``: the trimmed texts of the slide's notes page;
    - the relationship lists: each ``{id, relationship_type, target, target_mode}``.

    Errors: ``invalid input: slide index N was not found``, and those of
    :func:`summarize_presentation_json`.
    """

def roundtrip_package_json(input: str, output: str) -> str:
    """Copies the package byte for byte to ``output`` and returns its inventory.

    The input is inspected as by :func:`inspect_package_json` (so a damaged package fails); the
    record is that inventory with ``path`` set to ``output``.
    """

def add_blank_slide_json(input: str, output: str) -> str:
    """Appends a blank slide made from the default layout.

    The default layout is that of the first slide that has one, or else (a deck or template without
    slides) the first layout of the first slide master. The slide's shape tree holds the layout's
    placeholders, emptied, with ids unique in the slide. Writes the package to ``output`` (folders
    created; it may be ``input``, as the output is put in place only when complete).

    Returns ``{path, slide_part, relationship_id, layout_target, slide_id, slide_count, part_count,
    has_vba}``: the new slide part, the presentation's relationship to it, the layout it uses, its
    id in the slide list, and the counts of the output.
    """

def add_blank_slide_with_layout_json(input: str, output: str, layout_index: int) -> str:
    """Appends a blank slide made from layout ``layout_index``.

    ``layout_index`` counts the slide layout parts from 0 in natural name order (slideLayout2 before
    slideLayout10). The slide holds the layout's placeholders, emptied. Writes the package to
    ``output`` (folders created; it may be ``input``, as the output is put in place only when
    complete).

    Returns ``{path, slide_part, relationship_id, layout_target, slide_id, slide_count, part_count,
    has_vba}``: the new slide part, the presentation's relationship to it, the layout it uses, its
    id in the slide list, and the counts of the output.

    Errors: ``xml text decode error: slide layout index N was not found``.
    """

def duplicate_slide_json(input: str, output: str, source_slide_part: str) -> str:
    """Appends a copy of the slide ``source_slide_part`` (a part name such as
    ``ppt/slides/slide1.xml``).

    The parts that belong to the slide (notes, charts and their workbooks, embedded objects,
    comments, SmartArt, tags, VML drawings, controls, and any part nothing outside the copy refers
    to) are copied under new names; layout, pictures, media and links to other slides are shared.
    Writes the package to ``output`` (folders created; it may be ``input``, as the output is put in
    place only when complete).

    Returns ``{path, slide_part, relationship_id, layout_target, slide_id, slide_count, part_count,
    has_vba}``: the new slide part, the presentation's relationship to it, the layout it uses, its
    id in the slide list, and the counts of the output.

    Errors: ``invalid input: source slide part NAME was not found in the presentation``, ``invalid
    input: source slide part NAME has no slide layout relationship``.
    """

def delete_slide_json(input: str, output: str, target_slide_part: str) -> str:
    """Deletes the slide ``target_slide_part`` (a part name such as ``ppt/slides/slide2.xml``), as
    :func:`delete_slides_json` does for one slide.

    Returns ``{path, deleted_slide_parts, deleted_relationship_ids, survivor_count, part_count,
    has_vba}``.
    """

def delete_slides_json(
    input: str, output: str, target_slide_parts: list[str], ordered_survivor_parts: list[str] | None = None
) -> str:
    """Deletes the slides ``target_slide_parts`` (part names) with every part only they use.

    A part goes when it is reachable from a deleted slide and not from the package root, the
    presentation or a surviving slide; hyperlinks, custom-show and section entries pointing at
    deleted slides go too. With ``ordered_survivor_parts`` (every surviving slide part, once each)
    the survivors are put in that order. Every kept entry keeps its compressed bytes and CRC under a
    new timestamp. Writes the package to ``output`` (folders created; it may be ``input``, as the
    output is put in place only when complete).

    Returns ``{path, deleted_slide_parts, deleted_relationship_ids, survivor_count, part_count,
    has_vba}``.

    Errors (``invalid input: ...``): ``no target slide parts specified for deletion``, ``duplicate
    target slide part specified for deletion: NAME``, ``target slide part NAME was not found in the
    presentation``, ``cannot delete all slides; presentation must contain at least one slide``,
    ``ordered survivor parts count (N) does not match surviving slides count (M)``, ``deleted slide
    part NAME cannot be included in ordered survivors``, ``duplicate survivor slide part in ordered
    survivors: NAME``, ``survivor slide part NAME was not found in the presentation``.
    """

def replace_slide_text_json(input: str, output: str, search: str, replacement: str) -> str:
    """Replaces every occurrence of ``search`` by ``replacement`` in the text of every slide.

    The search is byte-exact and case-sensitive, non-overlapping, left to right, within each text
    element (``a:t``) as a reader sees it (``R&D`` is found in ``R&amp;D``); a match across two runs
    is not found. Notes, layouts and masters are not searched. An empty search changes nothing.
    Edited slides are written anew, every other entry keeps its compressed bytes and CRC. Writes the
    package to ``output`` (folders created; it may be ``input``, as the output is put in place only
    when complete).

    Returns ``{path, replacements, part_count, has_vba}``, ``replacements`` the number of
    occurrences (0 is no error).

    Errors: ``invalid input: text contains a character that XML does not allow: U+....`` or
    ``invalid input: text is not valid UTF-8 at byte N`` for caller text.
    """

def replace_slide_text_at_index_json(
    input: str, output: str, slide_index: int, search: str, replacement: str
) -> str:
    """As :func:`replace_slide_text_json`, on the slide ``slide_index`` only. ``slide_index`` counts
    slides from 0 in presentation order.

    Returns ``{path, replacements, part_count, has_vba}``.

    Errors: ``invalid input: slide index N was not found``, and those of
    :func:`replace_slide_text_json`.
    """

def replace_slide_text_run_at_index_json(
    input: str, output: str, slide_index: int, run_index: int, replacement: str
) -> str:
    """Replaces text piece ``run_index`` of slide ``slide_index`` by ``replacement``.

    Text pieces are counted from 0 over the whole slide (shapes, groups and tables), in document
    order: each text or CDATA section inside an ``a:t`` element is one, whitespace-only ones
    included. An empty run has no text piece and is not counted, and a character or entity reference
    splits a text into two pieces, itself never replaced: ``R&amp;D`` holds the pieces ``R`` and
    ``D``. Writes the package to ``output`` (folders created; it may be ``input``, as the output is
    put in place only when complete).

    Returns ``{path, slide_index, run_index, replacements, part_count, has_vba}``; ``replacements``
    is 0 when the slide has fewer pieces.

    Errors: ``invalid input: slide index N was not found``; ``invalid input: text contains a
    character that XML does not allow: U+....`` or ``invalid input: text is not valid UTF-8 at byte
    N`` for caller text.
    """

def set_slide_shape_text_at_index_json(
    input: str, output: str, slide_index: int, shape_index: int, replacement: str
) -> str:
    """Sets the whole text of shape ``shape_index`` of slide ``slide_index``.

    ``shape_index`` counts every ``p:sp`` of the slide from 0 in document order, those inside groups
    included; pictures, tables, connectors and groups are not counted. Every paragraph of the
    shape's text body is replaced by one paragraph per line of ``replacement`` (split at line
    feeds), each one run without properties; body properties and list styles stay. Writes the
    package to ``output`` (folders created; it may be ``input``, as the output is put in place only
    when complete).

    Returns ``{path, slide_index, shape_index, replacements, part_count, has_vba}``:
    ``replacements`` is the number of paragraphs replaced, 0 for a shape that is not there or has no
    text body.

    Errors: ``invalid input: slide index N was not found``; ``invalid input: text contains a
    character that XML does not allow: U+....`` or ``invalid input: text is not valid UTF-8 at byte
    N`` for caller text.
    """

def set_slide_shape_paragraph_text_at_index_json(
    input: str, output: str, slide_index: int, shape_index: int, paragraph_index: int, replacement: str
) -> str:
    """Sets the text of paragraph ``paragraph_index`` of shape ``shape_index``.

    Shapes count as in :func:`set_slide_shape_text_at_index_json`; paragraphs are the ``a:p``
    elements of that shape from 0. ``replacement`` lands in the first text element that had text,
    every other text piece of the paragraph is emptied; runs, their properties and line breaks stay.
    Writes the package to ``output`` (folders created; it may be ``input``, as the output is put in
    place only when complete).

    Returns ``{path, slide_index, shape_index, paragraph_index, replacements, part_count,
    has_vba}``; ``replacements`` counts the text pieces changed, 0 when the shape or paragraph is
    not there or the paragraph has no text.

    Errors: ``invalid input: slide index N was not found``; ``invalid input: text contains a
    character that XML does not allow: U+....`` or ``invalid input: text is not valid UTF-8 at byte
    N`` for caller text.
    """

def replace_table_cell_text_json(
    input: str, output: str, slide_index: int, table_index: int, row_index: int, col_index: int,
    replacement: str
) -> str:
    """Sets the text of one cell of a table.

    ``table_index`` counts the tables (``a:tbl``) of slide ``slide_index`` from 0 in document order,
    those in groups included; ``row_index`` and ``col_index`` count the rows and the cells of that
    row by physical position, merged continuation cells included. The cell's first text element gets
    ``replacement`` and later ones lose theirs; a cell without text, as PowerPoint writes an empty
    one, gets a run formatted like its paragraph's end mark. Writes the package to ``output``
    (folders created; it may be ``input``, as the output is put in place only when complete).

    Returns ``{path, slide_index, table_index, row_index, col_index, replacements, part_count,
    has_vba}``; ``replacements`` is 0 when the slide, table, row or cell is not there.
    """

def add_slide_table_json(
    input: str, output: str, slide_index: int, rows: int, cols: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int
) -> str:
    """Adds an empty table of ``rows`` by ``cols`` cells to slide ``slide_index``.

    The table is a graphic frame in the given box, last on the slide, with equal columns and rows (a
    header row and banded rows switched on). ``x_emu``, ``y_emu``, ``cx_emu``, ``cy_emu``: offset
    and size in EMU, within the file format's ranges. Writes the package to ``output`` (folders
    created; it may be ``input``, as the output is put in place only when complete).

    Returns ``{path, slide_index, slide_part, table_index, shape_id, rows, cols, part_count,
    has_vba}``, ``table_index`` the new table's index among the slide's tables.

    Errors: ``invalid input: table rows and columns must be greater than zero``, ``invalid input:
    slide index N was not found``.
    """

def add_slide_table_with_cell_texts_json(
    input: str, output: str, slide_index: int, rows: int, cols: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, cell_texts_json: str
) -> str:
    """As :func:`add_slide_table_json`, with cell texts.

    ``cell_texts_json`` is a JSON list of ``[row, column, text]``, such as ``[[0, 0, "Region"], [0,
    1, "Q3"]]``; a text with line feeds becomes several paragraphs, and cells not listed stay empty.

    Returns ``{path, slide_index, slide_part, table_index, shape_id, rows, cols, part_count,
    has_vba}``, ``table_index`` the new table's index among the slide's tables.

    Errors: those of :func:`add_slide_table_json`; ``invalid input: table cell R,C is outside RxC
    table``.
    """

def apply_edit_batch_json(input: str, output: str, edits_json: str) -> str:
    """Applies a list of edits to a deck and writes it once.

    ``edits_json`` is a JSON list of operations, each an object with a ``"type"`` and its fields
    (see the edit batch page): text, run, paragraph and text-frame formatting, shape geometry and
    deletion, table cells, rows, columns, merges and style flags, and one ``reorder_slides``. Every
    edit of a slide is applied to that slide's XML in memory, one after another in list order; every
    ``slide_index`` counts slides in the order before the batch. A deleted shape takes its
    animations and the relationships nothing else uses with it. The parts the batch changed are
    written anew and every other entry copied raw (an empty list copies the package). Writes the
    package to ``output`` (folders created; it may be ``input``, as the output is put in place only
    when complete).

    Returns ``{path, edits, replacements, part_count, has_vba}``: ``edits`` is the number of
    operations, ``replacements`` what they changed in all.

    The batch is all or nothing: a failing operation fails the call and names itself (``invalid
    input: edit 17 (set_shape_text): ...``), and nothing is written. A document that does not read
    is refused before the deck is opened (``missing field `slide_index` at line 3 column 5``,
    ``unknown variant ...``); nesting deeper than 128 levels is refused.
    """

# Pictures, movies and OLE objects.

def replace_slide_image_json(input: str, output: str, relationship_id: str, image_path: str) -> str:
    """Gives the image behind relationship ``relationship_id`` the bytes of ``image_path``, on every
    slide.

    The media parts that every slide's relationship of that id points at are rewritten; a picture
    other parts share is rewritten for all of them, and a replacement of another format gets an
    ``Override`` with its real content type. Links to files outside the package are left alone and
    reported. Every entry the replacement does not change keeps its compressed bytes and CRC, under
    a new timestamp. Writes the package to ``output`` (folders created; it may be ``input``, as the
    output is put in place only when complete).

    Returns ``{path, relationship_id, replacements, replaced_parts, part_count, has_vba,
    external_targets}``: ``replacements`` is the number of parts written (0 when no slide has the
    id).
    """

def replace_slide_image_at_index_json(
    input: str, output: str, slide_index: int, relationship_id: str, image_path: str
) -> str:
    """As :func:`replace_slide_image_json`, on slide ``slide_index`` only.

    A picture that other parts share as well is written as a new part for this slide alone.
    ``slide_index`` counts slides from 0 in presentation order.

    Returns ``{path, relationship_id, replacements, replaced_parts, part_count, has_vba,
    external_targets}``.
    """

def add_slide_image_json(
    input: str, output: str, slide_index: int, image_path: str, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int
) -> str:
    """Adds a picture last on slide ``slide_index``, in the given box.

    ``image_path`` is a regular file whose bytes are stored as a new ``ppt/media/image*`` part
    (named for its extension), unless the package holds an identical image (equal size and CRC-32,
    then equal SHA-256), which is shared. The picture is linked from the slide by a new
    relationship. ``x_emu``, ``y_emu``, ``cx_emu``, ``cy_emu``: offset and size in EMU, within the
    file format's ranges. Writes the package to ``output`` (folders created; it may be ``input``, as
    the output is put in place only when complete).

    Returns ``{path, slide_index, slide_part, relationship_id, image_part, shape_id, part_count,
    has_vba}``: ``image_part`` is the new part or the identical one found.

    Errors: ``io error: No such file or directory`` or ``io error: not a regular file: PATH`` for
    the image, ``invalid input: image path has no extension: PATH``.
    """

def add_slide_group_image_json(
    input: str, output: str, slide_index: int, group_index: int, image_path: str, x_emu: int, y_emu: int,
    cx_emu: int, cy_emu: int
) -> str:
    """As :func:`add_slide_image_json`, last in a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).

    Returns ``{path, slide_index, slide_part, relationship_id, image_part, shape_id, part_count,
    has_vba}``: ``image_part`` is the new part or the identical one found.

    Errors: ``invalid input: group shape index N was not found``.
    """

def add_slide_nested_group_image_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    image_path: str, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int
) -> str:
    """As :func:`add_slide_image_json`, last in a group inside a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group.

    Returns ``{path, slide_index, slide_part, relationship_id, image_part, shape_id, part_count,
    has_vba}``: ``image_part`` is the new part or the identical one found.

    Errors: ``invalid input: group shape index N was not found``, ``invalid input: nested group
    child index N was not found`` or ``invalid input: nested group child index N is not a group
    shape``.
    """

def add_slide_deeper_nested_group_image_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, image_path: str, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int
) -> str:
    """As :func:`add_slide_image_json`, last in a group three levels deep.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group. ``deeper_group_child_index`` is a child of that one, counted the
    same way; it must be a group too.

    Returns ``{path, slide_index, slide_part, relationship_id, image_part, shape_id, part_count,
    has_vba}``: ``image_part`` is the new part or the identical one found.

    Errors: those of the nested group (``invalid input: group shape index N was not found``,
    ``nested group child index N was not found`` or ``... is not a group shape``), then ``invalid
    input: deeper nested group child index N was not found`` or ``... is not a group shape``.
    """

def add_slide_nested_group_image_in_new_group_json(
    input: str, output: str, slide_index: int, group_index: int, image_path: str, x_emu: int, y_emu: int,
    cx_emu: int, cy_emu: int
) -> str:
    """As :func:`add_slide_image_json`, in a new group inside a top-level group.

    The shape goes into a new group (an all-zero transform, its own id first) added last in
    top-level group ``group_index`` (only groups counted). The record's ``shape_id`` is the
    picture's.

    Returns ``{path, slide_index, slide_part, relationship_id, image_part, shape_id, part_count,
    has_vba}``: ``image_part`` is the new part or the identical one found.
    """

def add_slide_movie_json(
    input: str, output: str, slide_index: int, movie_path: str, poster_frame_path: str | None, x_emu: int,
    y_emu: int, cx_emu: int, cy_emu: int, mime_type: str
) -> str:
    """Adds a movie last on slide ``slide_index``, in the given box.

    ``movie_path`` is streamed into a new ``ppt/media/media*`` part whose content type is
    ``mime_type`` (such as ``video/mp4``); ``poster_frame_path`` is the picture shown before it
    plays (``None``: a one-pixel PNG). A video node goes into the slide's root time node, so the
    movie plays and existing animations keep working. ``x_emu``, ``y_emu``, ``cx_emu``, ``cy_emu``:
    offset and size in EMU, within the file format's ranges. Writes the package to ``output``
    (folders created; it may be ``input``, as the output is put in place only when complete).

    Returns ``{path, slide_index, slide_part, media_relationship_id, video_relationship_id,
    poster_relationship_id, media_part, poster_part, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: mime_type is not a media type: TEXT``; those of
    :func:`add_slide_image_json` for the files.
    """

def add_slide_ole_object_json(
    input: str, output: str, slide_index: int, object_path: str, prog_id: str, x_emu: int, y_emu: int,
    cx_emu: int, cy_emu: int, icon_path: str | None, icon_cx_emu: int, icon_cy_emu: int
) -> str:
    """Adds an embedded (OLE) object last on slide ``slide_index``, shown as its icon.

    ``object_path`` is stored as a new ``ppt/embeddings/oleObjectN.bin`` part (whatever its own
    name) and shown as its icon: ``icon_path``, a picture stored as a media part (``None``: a
    one-pixel PNG), drawn in the box; ``icon_cx_emu`` and ``icon_cy_emu`` are the object's image
    size (``imgW``, ``imgH``, at most 2147483647). ``prog_id`` names the server application, such as
    ``Excel.Sheet.12``. ``x_emu``, ``y_emu``, ``cx_emu``, ``cy_emu``: offset and size in EMU, within
    the file format's ranges. Writes the package to ``output`` (folders created; it may be
    ``input``, as the output is put in place only when complete).

    Returns ``{path, slide_index, slide_part, ole_relationship_id, icon_relationship_id, ole_part,
    icon_part, shape_id, part_count, has_vba}``.
    """

def add_slide_group_ole_object_json(
    input: str, output: str, slide_index: int, group_index: int, object_path: str, prog_id: str, x_emu: int,
    y_emu: int, cx_emu: int, cy_emu: int, icon_path: str | None, icon_cx_emu: int, icon_cy_emu: int
) -> str:
    """As :func:`add_slide_ole_object_json`, last in a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).

    Returns ``{path, slide_index, slide_part, ole_relationship_id, icon_relationship_id, ole_part,
    icon_part, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: group shape index N was not found``.
    """

def add_slide_nested_group_ole_object_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    object_path: str, prog_id: str, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, icon_path: str | None,
    icon_cx_emu: int, icon_cy_emu: int
) -> str:
    """As :func:`add_slide_ole_object_json`, last in a group inside a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group.

    Returns ``{path, slide_index, slide_part, ole_relationship_id, icon_relationship_id, ole_part,
    icon_part, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: group shape index N was not found``, ``invalid input: nested group
    child index N was not found`` or ``invalid input: nested group child index N is not a group
    shape``.
    """

def add_slide_deeper_nested_group_ole_object_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, object_path: str, prog_id: str, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, icon_path: str | None, icon_cx_emu: int, icon_cy_emu: int
) -> str:
    """As :func:`add_slide_ole_object_json`, last in a group three levels deep.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group. ``deeper_group_child_index`` is a child of that one, counted the
    same way; it must be a group too.

    Returns ``{path, slide_index, slide_part, ole_relationship_id, icon_relationship_id, ole_part,
    icon_part, shape_id, part_count, has_vba}``.

    Errors: those of the nested group (``invalid input: group shape index N was not found``,
    ``nested group child index N was not found`` or ``... is not a group shape``), then ``invalid
    input: deeper nested group child index N was not found`` or ``... is not a group shape``.
    """

def add_slide_nested_group_ole_object_in_new_group_json(
    input: str, output: str, slide_index: int, group_index: int, object_path: str, prog_id: str, x_emu: int,
    y_emu: int, cx_emu: int, cy_emu: int, icon_path: str | None, icon_cx_emu: int, icon_cy_emu: int
) -> str:
    """As :func:`add_slide_ole_object_json`, in a new group inside a top-level group.

    The shape goes into a new group (an all-zero transform, its own id first) added last in
    top-level group ``group_index`` (only groups counted).

    Returns ``{path, slide_index, slide_part, ole_relationship_id, icon_relationship_id, ole_part,
    icon_part, shape_id, part_count, has_vba}``.
    """

# Placeholders, auto shapes and connectors on a slide.

def add_slide_placeholder_shape_json(
    input: str, output: str, slide_index: int, placeholder_type: str | None, placeholder_orient: str | None,
    placeholder_size: str | None, placeholder_idx: str | None
) -> str:
    """Adds one empty placeholder to slide ``slide_index``.

    ``placeholder_type`` (``title``, ``body``, ``subTitle``, ``dt``, ...; ``None``: ``obj``),
    ``placeholder_orient`` (``None``: ``horz``), ``placeholder_size`` (``None``: ``full``) and
    ``placeholder_idx`` (a decimal text; ``None``: ``0``) are the attributes of its ``p:ph``. A
    placeholder is written without geometry, so it takes position, size and formatting from the
    matching placeholder of the slide's layout. Each gets a new id and a name no shape of the slide
    has (``Title 2`` when ``Title 1`` is taken); only the slide part is rewritten.

    Returns ``{path, slide_index, slide_part, placeholder_type, placeholder_idx, shape_id,
    part_count, has_vba}``.

    Errors: ``invalid input: slide index N was not found``, ``invalid input: slide XML is missing
    </p:spTree>``.
    """

def add_slide_placeholder_shapes_json(
    input: str, output: str, slide_index: int, placeholders_json: str
) -> str:
    """Adds several empty placeholders to slide ``slide_index``, in list order.

    ``placeholders_json`` is a JSON list of descriptions with the keys of
    :func:`add_slide_placeholder_shape_json`, each optional: ``[{"placeholder_type": "title"},
    {"placeholder_idx": "1"}]``. A placeholder is written without geometry, so it takes position,
    size and formatting from the matching placeholder of the slide's layout. Each gets a new id and
    a name no shape of the slide has (``Title 2`` when ``Title 1`` is taken); only the slide part is
    rewritten.

    Returns ``{path, slide_index, slide_part, shape_ids, part_count, has_vba}``.

    Errors: ``invalid input: at least one placeholder shape is required``, and those of
    :func:`add_slide_placeholder_shape_json`.
    """

def add_slide_layout_placeholders_json(
    input: str, output: str, slide_index: int, layout_index: int
) -> str:
    """Adds every placeholder of layout ``layout_index`` to slide ``slide_index``.

    ``layout_index`` counts the slide layout parts from 0 in natural name order. Date, footer and
    slide-number placeholders are left out; a layout without placeholders adds none. A placeholder
    is written without geometry, so it takes position, size and formatting from the matching
    placeholder of the slide's layout. Each gets a new id and a name no shape of the slide has
    (``Title 2`` when ``Title 1`` is taken); only the slide part is rewritten.

    Returns ``{path, slide_index, slide_part, shape_ids, part_count, has_vba}``.

    Errors: ``xml text decode error: slide layout index N was not found``, and those of
    :func:`add_slide_placeholder_shape_json`.
    """

def add_slide_auto_shape_json(
    input: str, output: str, slide_index: int, preset_geometry: str, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int
) -> str:
    """Adds an auto shape with a preset geometry last on slide ``slide_index``.

    ``preset_geometry``: one of the 177 preset names of DrawingML (``rect``, ``ellipse``,
    ``roundRect``, ...), exact and case-sensitive; else ``invalid input: unsupported auto shape
    preset geometry: NAME``. ``x_emu``, ``y_emu``, ``cx_emu``, ``cy_emu``: offset and size in EMU,
    within the file format's ranges. The shape holds one centred empty paragraph. The new shape gets
    the next free id of the slide and goes last in the slide's shape tree, before a trailing
    extension list; only the slide part is rewritten, every other entry is copied raw.

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.
    """

def add_slide_auto_shape_with_text_json(
    input: str, output: str, slide_index: int, preset_geometry: str, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, text: str
) -> str:
    """As :func:`add_slide_auto_shape_json`, holding ``text``.

    ``text`` becomes one paragraph per line (split at line feeds), each one run without properties.

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.
    """

def add_slide_auto_shape_with_options_json(
    input: str, output: str, slide_index: int, preset_geometry: str, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, text: str | None, adjustment_guides_json: str
) -> str:
    """As :func:`add_slide_auto_shape_json`, with optional text and adjustment guides.

    ``text``: as in :func:`add_slide_auto_shape_with_text_json` (``None``: one centred empty
    paragraph). ``adjustment_guides_json`` is a JSON list of ``[name, value]`` pairs, such as
    ``[["adj", 16667]]``, written as the preset's ``a:gd`` elements (``[]`` for none). Errors:
    ``invalid input: adjustment guide name is not valid: NAME``, and the JSON reader's message for a
    guide that is not a [string, integer] pair.

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.
    """

def add_slide_connector_json(
    input: str, output: str, slide_index: int, preset_geometry: str, begin_x_emu: int, begin_y_emu: int,
    end_x_emu: int, end_y_emu: int
) -> str:
    """Adds a free connector (both ends unglued) last on slide ``slide_index``.

    ``preset_geometry``: ``line``, ``bentConnector3`` or ``curvedConnector3`` (else ``invalid input:
    unsupported connector preset geometry: NAME``). The connector runs from (``begin_x_emu``,
    ``begin_y_emu``) to (``end_x_emu``, ``end_y_emu``); its box is the smaller coordinates and the
    distances, flipped where the begin lies right of or below the end. The new shape gets the next
    free id of the slide and goes last in the slide's shape tree, before a trailing extension list;
    only the slide part is rewritten, every other entry is copied raw.

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.
    """

def add_slide_connected_connector_json(
    input: str, output: str, slide_index: int, preset_geometry: str, begin_x_emu: int, begin_y_emu: int,
    end_x_emu: int, end_y_emu: int, begin_shape_id: int | None, begin_cxn_pt_idx: int | None,
    end_shape_id: int | None, end_cxn_pt_idx: int | None
) -> str:
    """As :func:`add_slide_connector_json`, with ends glued to shapes.

    ``begin_shape_id`` and ``end_shape_id`` glue an end to the shape with that id (``None``: that
    end is free), at connection site ``begin_cxn_pt_idx`` / ``end_cxn_pt_idx`` (``None``: site 0).

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.
    """

def add_slide_connected_connector_with_auto_shapes_json(
    input: str, output: str, slide_index: int, begin_preset_geometry: str, begin_x_emu: int, begin_y_emu: int,
    begin_cx_emu: int, begin_cy_emu: int, end_preset_geometry: str, end_x_emu: int, end_y_emu: int,
    end_cx_emu: int, end_cy_emu: int, connector_preset_geometry: str, connector_begin_x_emu: int,
    connector_begin_y_emu: int, connector_end_x_emu: int, connector_end_y_emu: int, begin_cxn_pt_idx: int,
    end_cxn_pt_idx: int
) -> str:
    """Adds two auto shapes and a connector joining them, last on slide ``slide_index``.

    The begin shape (``begin_preset_geometry`` and its box ``begin_x_emu`` ...) gets the next free
    id N, the end shape N + 1, the connector N + 2, glued to site ``begin_cxn_pt_idx`` of the first
    and ``end_cxn_pt_idx`` of the second. The connector is drawn from (``connector_begin_x_emu``,
    ``connector_begin_y_emu``) to (``connector_end_x_emu``, ``connector_end_y_emu``) with
    ``connector_preset_geometry`` (``line``, ``bentConnector3`` or ``curvedConnector3``).

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}`` for
    the connector.
    """

# Text boxes on a slide and in its groups.

def add_slide_text_box_json(
    input: str, output: str, slide_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int
) -> str:
    """Adds an empty text box (one empty paragraph) last on slide ``slide_index``.

    ``x_emu``, ``y_emu``, ``cx_emu``, ``cy_emu``: offset and size in EMU, within the file format's
    ranges. The new shape gets the next free id of the slide and goes last in the slide's shape
    tree, before a trailing extension list; only the slide part is rewritten, every other entry is
    copied raw.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.
    """

def add_slide_text_box_with_text_json(
    input: str, output: str, slide_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, text: str
) -> str:
    """Adds a text box holding ``text`` last on slide ``slide_index``.

    ``text`` becomes one paragraph per line (split at line feeds), each one run without properties.
    ``x_emu``, ``y_emu``, ``cx_emu``, ``cy_emu``: offset and size in EMU, within the file format's
    ranges.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: x_emu N is outside the range -27273042316900 to 27273042316900`` (and
    so on for each value); ``invalid input: text contains a character that XML does not allow:
    U+....`` or ``invalid input: text is not valid UTF-8 at byte N`` for caller text.
    """

def add_slide_group_text_box_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, text: str
) -> str:
    """As :func:`add_slide_text_box_with_text_json`, last in a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted). The box
    is in the group's child coordinates.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: group shape index N was not found``.
    """

def add_slide_nested_group_text_box_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int, x_emu: int,
    y_emu: int, cx_emu: int, cy_emu: int, text: str
) -> str:
    """As :func:`add_slide_text_box_with_text_json`, last in a group inside a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: group shape index N was not found``, ``invalid input: nested group
    child index N was not found`` or ``invalid input: nested group child index N is not a group
    shape``.
    """

def add_slide_deeper_nested_group_text_box_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, text: str
) -> str:
    """As :func:`add_slide_text_box_with_text_json`, last in a group three levels deep.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group. ``deeper_group_child_index`` is a child of that one, counted the
    same way; it must be a group too.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors: those of the nested group (``invalid input: group shape index N was not found``,
    ``nested group child index N was not found`` or ``... is not a group shape``), then ``invalid
    input: deeper nested group child index N was not found`` or ``... is not a group shape``.
    """

def add_slide_nested_group_text_box_in_new_group_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, text: str
) -> str:
    """As :func:`add_slide_text_box_with_text_json`, in a new group inside a top-level group.

    The shape goes into a new group (an all-zero transform, its own id first) added last in
    top-level group ``group_index`` (only groups counted). The record's ``shape_id`` is the text
    box's.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.
    """

# Shapes in groups, empty groups, grouping existing shapes, freeform shapes.

def add_slide_group_auto_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, preset_geometry: str, x_emu: int, y_emu: int,
    cx_emu: int, cy_emu: int, text: str
) -> str:
    """As :func:`add_slide_auto_shape_with_text_json`, last in a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: group shape index N was not found``.
    """

def add_slide_nested_group_auto_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    preset_geometry: str, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, text: str
) -> str:
    """As :func:`add_slide_auto_shape_with_text_json`, last in a group inside a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group.

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: group shape index N was not found``, ``invalid input: nested group
    child index N was not found`` or ``invalid input: nested group child index N is not a group
    shape``.
    """

def add_slide_deeper_nested_group_auto_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, preset_geometry: str, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int,
    text: str
) -> str:
    """As :func:`add_slide_auto_shape_with_text_json`, last in a group three levels deep.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group. ``deeper_group_child_index`` is a child of that one, counted the
    same way; it must be a group too.

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.

    Errors: those of the nested group (``invalid input: group shape index N was not found``,
    ``nested group child index N was not found`` or ``... is not a group shape``), then ``invalid
    input: deeper nested group child index N was not found`` or ``... is not a group shape``.
    """

def add_slide_nested_group_auto_shape_in_new_group_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, preset_geometry: str, x_emu: int, y_emu: int,
    cx_emu: int, cy_emu: int, text: str
) -> str:
    """As :func:`add_slide_auto_shape_with_text_json`, in a new group inside a top-level group.

    The shape goes into a new group (an all-zero transform, its own id first) added last in
    top-level group ``group_index`` (only groups counted).

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.
    """

def add_slide_group_connector_json(
    input: str, output: str, slide_index: int, group_index: int, preset_geometry: str, begin_x_emu: int,
    begin_y_emu: int, end_x_emu: int, end_y_emu: int
) -> str:
    """As :func:`add_slide_connector_json`, last in a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.
    """

def add_slide_connected_group_connector_json(
    input: str, output: str, slide_index: int, group_index: int, preset_geometry: str, begin_x_emu: int,
    begin_y_emu: int, end_x_emu: int, end_y_emu: int, begin_shape_id: int | None,
    begin_cxn_pt_idx: int | None, end_shape_id: int | None, end_cxn_pt_idx: int | None
) -> str:
    """As :func:`add_slide_connected_connector_json`, last in a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``begin_shape_id`` and ``end_shape_id`` glue an end to the shape with that id (``None``: that
    end is free), at connection site ``begin_cxn_pt_idx`` / ``end_cxn_pt_idx`` (``None``: site 0).

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.
    """

def add_slide_connected_group_connector_with_auto_shapes_json(
    input: str, output: str, slide_index: int, group_index: int, begin_preset_geometry: str, begin_x_emu: int,
    begin_y_emu: int, begin_cx_emu: int, begin_cy_emu: int, end_preset_geometry: str, end_x_emu: int,
    end_y_emu: int, end_cx_emu: int, end_cy_emu: int, connector_preset_geometry: str,
    connector_begin_x_emu: int, connector_begin_y_emu: int, connector_end_x_emu: int,
    connector_end_y_emu: int, begin_cxn_pt_idx: int, end_cxn_pt_idx: int
) -> str:
    """As :func:`add_slide_connected_connector_with_auto_shapes_json`, last in a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted). The
    three shapes go last in that group.

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.
    """

def add_slide_nested_group_connector_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    preset_geometry: str, begin_x_emu: int, begin_y_emu: int, end_x_emu: int, end_y_emu: int
) -> str:
    """As :func:`add_slide_connector_json`, last in a group inside a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group.

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: group shape index N was not found``, ``invalid input: nested group
    child index N was not found`` or ``invalid input: nested group child index N is not a group
    shape``.
    """

def add_slide_deeper_nested_group_connector_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, preset_geometry: str, begin_x_emu: int, begin_y_emu: int, end_x_emu: int,
    end_y_emu: int
) -> str:
    """As :func:`add_slide_connector_json`, last in a group three levels deep.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group. ``deeper_group_child_index`` is a child of that one, counted the
    same way; it must be a group too.

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.

    Errors: those of the nested group (``invalid input: group shape index N was not found``,
    ``nested group child index N was not found`` or ``... is not a group shape``), then ``invalid
    input: deeper nested group child index N was not found`` or ``... is not a group shape``.
    """

def add_slide_nested_group_connector_in_new_group_json(
    input: str, output: str, slide_index: int, group_index: int, preset_geometry: str, begin_x_emu: int,
    begin_y_emu: int, end_x_emu: int, end_y_emu: int
) -> str:
    """As :func:`add_slide_connector_json`, in a new group inside a top-level group.

    The shape goes into a new group (an all-zero transform, its own id first) added last in
    top-level group ``group_index`` (only groups counted).

    Returns ``{path, slide_index, slide_part, preset_geometry, shape_id, part_count, has_vba}``.
    """

def add_slide_group_shape_json(input: str, output: str, slide_index: int) -> str:
    """Adds an empty group (an all-zero transform) last on slide ``slide_index``.

    The new shape gets the next free id of the slide and goes last in the slide's shape tree, before
    a trailing extension list; only the slide part is rewritten, every other entry is copied raw.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.
    """

def add_slide_nested_group_shape_json(input: str, output: str, slide_index: int, group_index: int) -> str:
    """Adds an empty group last in top-level group ``group_index``.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: group shape index N was not found``.
    """

def add_slide_group_shape_to_nested_group_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int
) -> str:
    """Adds an empty group last in a group inside a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: group shape index N was not found``, ``invalid input: nested group
    child index N was not found`` or ``invalid input: nested group child index N is not a group
    shape``.
    """

def add_slide_group_shape_to_deeper_nested_group_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int
) -> str:
    """Adds an empty group last in a group three levels deep.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group. ``deeper_group_child_index`` is a child of that one, counted the
    same way; it must be a group too.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors: those of the nested group (``invalid input: group shape index N was not found``,
    ``nested group child index N was not found`` or ``... is not a group shape``), then ``invalid
    input: deeper nested group child index N was not found`` or ``... is not a group shape``.
    """

def group_slide_existing_group_children_json(
    input: str, output: str, slide_index: int, group_index: int, child_indices: list[int]
) -> str:
    """Gathers children of top-level group ``group_index`` into a new group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted). The
    chosen children keep their markup, ids and transforms; the new group's box encloses their own
    boxes and its child space equals that box, so they stay where they are on the slide. The new
    group goes last in the target group and gets the next free id; the children go into it in the
    order given. ``child_indices`` count the target group's direct children of every kind.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors (``invalid input: ...``): ``at least one group child is required``, ``group child index N
    is repeated``, ``group child index N was not found``, ``selected group child is missing
    transform``.
    """

def group_slide_existing_nested_group_children_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    child_indices: list[int]
) -> str:
    """Gathers children of a group inside a top-level group into a new group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group. The chosen children keep their markup, ids and transforms; the
    new group's box encloses their own boxes and its child space equals that box, so they stay where
    they are on the slide. The new group goes last in the target group and gets the next free id;
    the children go into it in the order given. ``child_indices`` count the target group's direct
    children of every kind.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: group shape index N was not found``, ``invalid input: nested group
    child index N was not found`` or ``invalid input: nested group child index N is not a group
    shape``.
    """

def group_slide_existing_deeper_nested_group_children_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, child_indices: list[int]
) -> str:
    """Gathers children of a group three levels deep into a new group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group. ``deeper_group_child_index`` is a child of that one, counted the
    same way; it must be a group too. The chosen children keep their markup, ids and transforms; the
    new group's box encloses their own boxes and its child space equals that box, so they stay where
    they are on the slide. The new group goes last in the target group and gets the next free id;
    the children go into it in the order given. ``child_indices`` count the target group's direct
    children of every kind.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors: those of the nested group (``invalid input: group shape index N was not found``,
    ``nested group child index N was not found`` or ``... is not a group shape``), then ``invalid
    input: deeper nested group child index N was not found`` or ``... is not a group shape``.
    """

def add_slide_freeform_shape_json(
    input: str, output: str, slide_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, path_w: int,
    path_h: int, operations_json: str
) -> str:
    """Adds a freeform shape (a custom path) last on slide ``slide_index``.

    ``x_emu``, ``y_emu``, ``cx_emu``, ``cy_emu``: offset and size in EMU, within the file format's
    ranges. ``path_w`` and ``path_h`` are the size of the path's own coordinate space;
    ``operations_json`` is a JSON list of steps in it: ``{"type": "move_to", "x": 0, "y": 0}``,
    ``{"type": "line_to", "x": .., "y": ..}``, ``{"type": "close"}`` (integers; other keys are
    ignored). The offset may be negative, sizes may not. Errors: ``invalid input: freeform shape
    requires at least one path operation``, and the JSON reader's message for a step it cannot read.
    The shape holds one centred empty paragraph.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.
    """

def add_slide_freeform_shape_with_text_json(
    input: str, output: str, slide_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, path_w: int,
    path_h: int, operations_json: str, text: str
) -> str:
    """As :func:`add_slide_freeform_shape_json`, holding ``text``.

    ``text`` becomes one paragraph per line (split at line feeds), each one run without properties.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.
    """

def add_slide_group_freeform_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, path_w: int, path_h: int, operations_json: str, text: str
) -> str:
    """As :func:`add_slide_freeform_shape_with_text_json`, last in a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.
    """

def add_slide_nested_group_freeform_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int, x_emu: int,
    y_emu: int, cx_emu: int, cy_emu: int, path_w: int, path_h: int, operations_json: str, text: str
) -> str:
    """As :func:`add_slide_freeform_shape_with_text_json`, last in a group inside a top-level group.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors: ``invalid input: group shape index N was not found``, ``invalid input: nested group
    child index N was not found`` or ``invalid input: nested group child index N is not a group
    shape``.
    """

def add_slide_deeper_nested_group_freeform_shape_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, nested_group_child_index: int,
    deeper_group_child_index: int, x_emu: int, y_emu: int, cx_emu: int, cy_emu: int, path_w: int, path_h: int,
    operations_json: str, text: str
) -> str:
    """As :func:`add_slide_freeform_shape_with_text_json`, last in a group three levels deep.

    ``group_index`` counts the top-level groups of the slide (other shapes are not counted).
    ``nested_group_child_index`` is a child of that group, counted over all its direct children of
    every kind; it must be a group. ``deeper_group_child_index`` is a child of that one, counted the
    same way; it must be a group too.

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.

    Errors: those of the nested group (``invalid input: group shape index N was not found``,
    ``nested group child index N was not found`` or ``... is not a group shape``), then ``invalid
    input: deeper nested group child index N was not found`` or ``... is not a group shape``.
    """

def add_slide_nested_group_freeform_shape_in_new_group_with_text_json(
    input: str, output: str, slide_index: int, group_index: int, x_emu: int, y_emu: int, cx_emu: int,
    cy_emu: int, path_w: int, path_h: int, operations_json: str, text: str
) -> str:
    """As :func:`add_slide_freeform_shape_with_text_json`, in a new group inside a top-level group.

    The shape goes into a new group (an all-zero transform, its own id first) added last in
    top-level group ``group_index`` (only groups counted).

    Returns ``{path, slide_index, slide_part, shape_id, part_count, has_vba}``.
    """
