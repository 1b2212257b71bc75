"""A deck's outline as lines of text: each slide's number (from 1) and part
name, then the texts of its shapes, indented."""

import zandrel


def outline(deck: str) -> list[str]:
    """The outline of the deck at ``deck``, from its summary."""
    lines: list[str] = []
    for number, slide in enumerate(zandrel.summarize_presentation(deck)["slides"], start=1):
        lines.append(f"{number}. {slide['part']}")
        lines.extend(f"   {text}" for text in slide["texts"])
    return lines
