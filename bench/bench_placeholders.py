"""add_slide_layout_placeholders_json on the media-heavy deck against `cp` of
the file: one slide part is written anew and every other entry is copied
raw, so the call must cost about a copy (at most 1.2x)."""

import json
import pathlib
import tempfile

import pptx

import zandrel_native as zn
from timing import copy_seconds, interleaved_best, report


def run(decks):
    media = pathlib.Path(decks["media-heavy"])
    with tempfile.TemporaryDirectory(dir=media.parent) as folder:
        folder = pathlib.Path(folder)
        # the result is checked before the time is believed
        out = folder / "checked.pptx"
        record = json.loads(zn.add_slide_layout_placeholders_json(str(media), str(out), 0, 0))
        added = {shape.shape_id for shape in pptx.Presentation(str(out)).slides[0].placeholders}
        assert set(record["shape_ids"]) <= added, record
        out.unlink()
        best = interleaved_best(5, {
            "placeholders": lambda target: zn.add_slide_layout_placeholders_json(str(media), str(target), 0, 0),
        }, folder)
    copy = copy_seconds(media)
    report("add_slide_layout_placeholders_json", [
        ("media-heavy deck", f"{media.stat().st_size / 1e6:.0f} MB, {len(record['shape_ids'])} placeholders"),
        ("zandrel", f"{best['placeholders']:.3f} s"),
        ("cp", f"{copy:.3f} s"),
        ("zandrel / cp (<= 1.2)", f"{best['placeholders'] / copy:.2f}x"),
    ])


if __name__ == "__main__":
    import sys

    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
    from make_decks import ensure_decks

    run(ensure_decks())
