"""`python -m zandrel`: the command line (see zandrel.cli)."""

from zandrel.cli import main

raise SystemExit(main())
