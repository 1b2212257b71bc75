"""Prints a deck's outline: each slide's number and the texts of its shapes,
read through the typed `zandrel` package (`zandrel summary --text DECK` prints
the same)."""

import sys

from zandrel.outline import outline

if __name__ == "__main__":
    print("\n".join(outline(sys.argv[1])))
