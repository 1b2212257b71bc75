"""Prints a deck's outline: each slide's number and the texts of its shapes,
read through the typed `zandrel` package."""

import sys

import zandrel


def outline(deck: str) -> list[str]:
    lines: list[str] = []
    for number, slide in enumerate(zandrel.summarize_presentation(deck)["slides"], start=1):
        lines.append(f"{number}. {slide['part']}")
        lines.extend(f"   {text}" for text in slide["texts"])
    return lines


if __name__ == "__main__":
    print("\n".join(outline(sys.argv[1])))
