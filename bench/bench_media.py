"""Pictures, movies and OLE objects: on the media-heavy deck, adding a 1 MB
picture, replacing a picture and adding a 50 MB movie against `cp` of the
deck (and of the movie: its bytes must be moved once, not more); on the
XML-heavy deck, adding a picture against python-pptx opening the deck,
adding the picture and saving; and the peak memory of adding and replacing
with a 500 MB file, which must stream through, never be held. Every output
is checked before any time is believed."""

import io
import json
import os
import pathlib
import random
import subprocess
import sys
import tempfile
import zipfile

import pptx
from PIL import Image
from pptx.util import Emu

import zandrel_native as zn
from timing import copy_seconds, interleaved_best, peak_rss_bytes, report

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests"))
from fixtures import deck_parts, picture, relationships_xml, slide_xml, text_box, write_package  # noqa: E402

BOX = (914400, 914400, 2743200, 2057400)
SLIDE = 500  # the picture of slide 501 is its own ("rId2" -> image501.png)
MOVIE_BYTES = 50 << 20
HUGE_BYTES = 500 << 20
RSS_LIMIT = 64 << 20


def noise_png(size_bytes, seed):
    """A real PNG of random pixels, about `size_bytes` long (noise does not compress)."""
    side = int((size_bytes / 3) ** 0.5)
    pixels = random.Random(seed).randbytes(side * side * 3)
    out = io.BytesIO()
    Image.frombytes("RGB", (side, side), pixels).save(out, format="PNG")
    return out.getvalue()


def add_picture(deck, image, slide_index=SLIDE):
    return lambda out: json.loads(zn.add_slide_image_json(str(deck), str(out), slide_index, str(image), *BOX))


def replace_picture(deck, image, slide_index=SLIDE):
    return lambda out: json.loads(zn.replace_slide_image_at_index_json(str(deck), str(out), slide_index, "rId2",
                                                                       str(image)))


def add_movie(deck, movie, slide_index=SLIDE):
    return lambda out: json.loads(zn.add_slide_movie_json(str(deck), str(out), slide_index, str(movie), None, *BOX,
                                                          "video/mp4"))


def cp(deck):
    return lambda out: subprocess.run(["cp", str(deck), str(out)], check=True)


def check_media_deck(media, image, movie, folder):
    """Each operation's output holds the file it was given, where python-pptx finds it."""
    out = folder / "check.pptx"
    result = add_picture(media, image)(out)
    shape = pptx.Presentation(str(out)).slides[SLIDE].shapes[-1]
    assert shape.image.blob == image.read_bytes() and shape.shape_id == result["shape_id"]
    result = replace_picture(media, image)(out)
    assert result["replaced_parts"] == [f"ppt/media/image{SLIDE + 1}.png"], result
    with zipfile.ZipFile(media) as before, zipfile.ZipFile(out) as after:
        assert after.namelist() == before.namelist()
        assert after.read(result["replaced_parts"][0]) == image.read_bytes()
        assert after.read("ppt/media/image1.png") == before.read("ppt/media/image1.png")
    result = add_movie(media, movie)(out)
    with zipfile.ZipFile(out) as archive:
        assert archive.namelist()[-2:] == [result["media_part"], result["poster_part"]]
        assert archive.read(result["media_part"]) == movie.read_bytes()
    shape = pptx.Presentation(str(out)).slides[SLIDE].shapes[-1]
    assert shape.media_type is not None and shape.shape_id == result["shape_id"]
    out.unlink()


def python_pptx_add_picture(deck, image, out):
    presentation = pptx.Presentation(str(deck))
    presentation.slides[0].shapes.add_picture(str(image), *(Emu(v) for v in BOX))
    presentation.save(str(out))


def check_xml_deck(xml, image, folder):
    for label, add in [("zandrel", lambda out: add_picture(xml, image, 0)(out)),
                       ("python-pptx", lambda out: python_pptx_add_picture(xml, image, out))]:
        out = folder / f"{label}.pptx"
        add(out)
        shape = pptx.Presentation(str(out)).slides[0].shapes[-1]
        assert shape.image.blob == image.read_bytes(), label
        assert (shape.left, shape.top, shape.width, shape.height) == BOX, label
        out.unlink()


def small_picture_deck(path, image):
    parts = deck_parts([slide_xml(text_box(2, "T", "Hello") + picture(3, "rId2"))])
    parts["ppt/slides/_rels/slide1.xml.rels"] = relationships_xml(
        [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", "image", "../media/image1.png")])
    parts["ppt/media/image1.png"] = image
    return write_package(path, parts)


def huge_file_rss(folder, image):
    """Peak memory above the interpreter's own of adding a 500 MB movie and
    a 500 MB picture and of replacing a picture with 500 MB, each output
    checked for the whole file."""
    deck = small_picture_deck(folder / "small.pptx", image.read_bytes())
    huge = folder / "huge.png"
    with open(huge, "wb") as handle:  # sparse: reads as zeros
        handle.truncate(HUGE_BYTES)
    out = folder / "huge-out.pptx"
    calls = {
        "add a 500 MB movie": f"zn.add_slide_movie_json({str(deck)!r}, {str(out)!r}, 0, {str(huge)!r}, None, "
                              "0, 0, 10, 10, 'video/mp4')",
        "add a 500 MB picture": f"zn.add_slide_image_json({str(deck)!r}, {str(out)!r}, 0, {str(huge)!r}, 0, 0, 10, 10)",
        "replace with a 500 MB picture": f"zn.replace_slide_image_at_index_json({str(deck)!r}, {str(out)!r}, 0, "
                                         f"'rId2', {str(huge)!r})",
    }
    peaks = {}
    for label, code in calls.items():
        peaks[label] = peak_rss_bytes(code)
        with zipfile.ZipFile(out) as archive:
            sizes = [info.file_size for info in archive.infolist()]
        assert sizes.count(HUGE_BYTES) == 1, label
        out.unlink()
    huge.unlink()
    return peaks


def run(decks):
    media, xml = pathlib.Path(decks["media-heavy"]), pathlib.Path(decks["xml-heavy"])
    with tempfile.TemporaryDirectory(dir=media.parent) as folder:
        folder = pathlib.Path(folder)
        image = folder / "picture.png"
        image.write_bytes(noise_png(1 << 20, 1))
        movie = folder / "clip.mp4"
        movie.write_bytes(os.urandom(MOVIE_BYTES))

        # results are checked before any timing is believed
        check_media_deck(media, image, movie, folder)
        movie_cp = copy_seconds(movie)
        media_best = interleaved_best(5, {
            "cp": cp(media),
            "add picture": add_picture(media, image),
            "replace picture": replace_picture(media, image),
            "add movie": add_movie(media, movie),
        }, folder)

        check_xml_deck(xml, image, folder)
        xml_best = interleaved_best(3, {"zandrel": add_picture(xml, image, 0)}, folder)
        xml_best.update(interleaved_best(1, {"python-pptx": lambda out: python_pptx_add_picture(xml, image, out)},
                                         folder))

        peaks = huge_file_rss(folder, image)

    deck_cp = media_best["cp"]
    movie_limit = deck_cp + 2 * movie_cp
    rows = [
        ("media-heavy deck", f"{media.stat().st_size / 1e6:.0f} MB"),
        ("cp of the deck (anchor)", f"{deck_cp:.3f} s"),
        ("add_slide_image_json, 1 MB picture", f"{media_best['add picture']:.3f} s"),
        ("add picture / cp (<= 1.2)", f"{media_best['add picture'] / deck_cp:.2f}x"),
        ("replace_slide_image_at_index_json, 1 MB picture", f"{media_best['replace picture']:.3f} s"),
        ("replace / cp (<= 2)", f"{media_best['replace picture'] / deck_cp:.2f}x"),
        ("cp of the 50 MB movie", f"{movie_cp:.3f} s"),
        ("add_slide_movie_json, 50 MB movie", f"{media_best['add movie']:.3f} s"),
        ("movie / (cp deck + 2 cp movie) (<= 1)", f"{media_best['add movie'] / movie_limit:.2f}x"),
        ("xml-heavy deck", f"{xml.stat().st_size / 1e6:.1f} MB"),
        ("zandrel add_slide_image_json", f"{xml_best['zandrel']:.4f} s"),
        ("python-pptx open, add_picture, save", f"{xml_best['python-pptx']:.3f} s"),
        ("speed-up over python-pptx (>= 30)", f"{xml_best['python-pptx'] / xml_best['zandrel']:.0f}x"),
    ]
    rows += [(f"peak RSS, {label} (< {RSS_LIMIT >> 20} MB)", f"{peak / (1 << 20):.1f} MB")
             for label, peak in peaks.items()]
    report("pictures, movies and OLE objects (a shared, noisy machine: compare ratios, not seconds)", rows)


if __name__ == "__main__":
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
    from make_decks import ensure_decks

    run(ensure_decks())
