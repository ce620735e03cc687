"""The command line the table generators share: `<generator> OUT` writes the generated file,
`<generator> --check OUT` fails when OUT is not what the generator writes today."""

import sys
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent


def generator_main(argv, generate, usage, problems=()):
    """Runs one generator's command line; `problems` are its table's own findings, which stop it."""
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    script = Path(argv[0]).resolve()
    name = script.relative_to(REPO) if script.is_relative_to(REPO) else script
    if len(argv) == 3 and argv[1] == "--check":
        have = Path(argv[2]).read_text() if Path(argv[2]).exists() else ""
        if have != generate():
            print(f"{argv[2]} differs from what {name} writes; run it again", file=sys.stderr)
            return 1
        return 0
    if len(argv) == 2 and not argv[1].startswith("-"):
        Path(argv[1]).write_text(generate())
        return 0
    print(usage, file=sys.stderr)
    return 2


class TextBlock:
    """The texts of a generated table as one C++ string, each row keeping an offset and a length
    into it (a fw::TextRef) instead of a pointer: in a shared object every pointer in static data
    costs a load-time relocation. A text added twice is stored once."""

    def __init__(self):
        self._texts = []
        self._refs = {}
        self.size = 0

    def add(self, text):
        """The `{offset, length}` initialiser of `text` (lengths in UTF-8 bytes)."""
        if text not in self._refs:
            self._refs[text] = (self.size, len(text.encode()))
            self._texts.append(text)
            self.size += len(text.encode())
        at, n = self._refs[text]
        return f"{{{at}, {n}}}"

    def lines(self, name, literal):
        """The block as `constexpr char name[] = ...;`, one text per line; `literal` quotes a text."""
        body = [f"    {literal(t)}" for t in self._texts] or ['    ""']
        return [f"constexpr char {name}[] ="] + body[:-1] + [body[-1] + ";"]
