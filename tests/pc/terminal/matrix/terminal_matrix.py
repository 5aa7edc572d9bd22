#!/usr/bin/python3
"""The program's screens on a terminal type, checked by a terminal emulator nobody here wrote.

Runs the recorded program in a pseudo-terminal of the given size with TERM set to the type,
walks it over every screen, and feeds the bytes it wrote into pyte. Each frame the program
logged must then stand on the emulated screen exactly: every character, and the colours and
renditions where the type has them. On a terminal one row shorter than the PC's screen, the
shown rows must be the frame without one row, and that row must hold only background (or,
where both edge rows hold more, be an edge row without the cursor).

What pyte does not play, and where it is covered instead: it keeps no blinking (SGR 5 is
dropped), so blink is checked through tmux's own emulation (the writer's session tests); it
erases only cells it already holds, so the screen starts with every cell held, as a terminal
does; and it reads SGR 90-97 as bold plain colours, so those are kept as bright colours here,
as xterm shows them. Every type is walked in a UTF-8 locale, and once more at 80 x 24 in the
C locale, where the program draws with the terminal's line-drawing set or ASCII. Not so ansi:
its line-drawing set is a PC console's own font (SGR 11), in which control codes stand for
arrows; pyte has no such font and takes those codes as controls, so ansi is walked in UTF-8
only.

Usage: terminal_matrix.py PROGRAM FIXTURE_DIR TERM COLUMNSxROWS[:LOCALE]...
(the locale is C.UTF-8 unless given)
"""

import curses
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import threading
import time

try:
    import pyte
    from pyte import graphics
except ImportError:
    print("pyte is not installed (python3-pyte): skipped")
    sys.exit(77)

PATIENCE = 60.0  # seconds for any one screen to come, on a loaded machine
ANSI_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
BLANKS = {0x00, 0x20, 0xFF}


class Screen(pyte.Screen):
    """pyte's screen, keeping the bright forms of SGR 90-97 and 100-107, which pyte reads
    as the plain colours made bold: here the 16-colour palette's entries 8-15, as xterm."""

    def select_graphic_rendition(self, *attrs):
        plain = [a for a in attrs if not (90 <= a <= 97 or 100 <= a <= 107)]
        if plain or not attrs:
            super().select_graphic_rendition(*plain)
        for a in attrs:
            if 90 <= a <= 97:
                self.cursor.attrs = self.cursor.attrs._replace(fg=graphics.FG_BG_256[a - 90 + 8])
            elif 100 <= a <= 107:
                self.cursor.attrs = self.cursor.attrs._replace(bg=graphics.FG_BG_256[a - 100 + 8])


def colour_index(value, default):
    """pyte's colour as an index of the 16-colour palette; the default as given."""
    if value == "default":
        return default
    if value in ANSI_NAMES:
        return ANSI_NAMES.index(value)
    if value in graphics.FG_BG_256[:16]:
        return graphics.FG_BG_256[:16].index(value)
    return value


def ansi_of_pc(colour):
    return [0, 4, 2, 6, 1, 5, 3, 7][colour & 7]


class Frame:
    def __init__(self, line, codepage):
        fields = line.split()
        self.written = int(fields[0])
        self.cursor_row, self.cursor_column = int(fields[1]), int(fields[2])
        self.cursor_visible = fields[3] == "1"
        cells = fields[4]
        self.cells = [[None] * 81 for _ in range(26)]
        for i in range(80 * 25):
            ch, attr = int(cells[4 * i:4 * i + 2], 16), int(cells[4 * i + 2:4 * i + 4], 16)
            self.cells[i // 80 + 1][i % 80 + 1] = (ch, attr)
        self.codepage = codepage

    def text(self, row):
        return "".join(chr(self.codepage[self.cells[row][c][0]]) for c in range(1, 81))

    def shows(self, text):
        return any(text in self.text(row) for row in range(1, 26))

    def background_only(self, row):
        cells = self.cells[row][1:]
        return all(ch in BLANKS and attr & 0x70 == cells[0][1] & 0x70 for ch, attr in cells)


class Style:
    """What a cell of a PC attribute must show on this terminal, as the emulator records it."""

    def __init__(self, term):
        curses.setupterm(term, sys.stdout.fileno() if sys.stdout.isatty() else os.open(os.devnull, os.O_WRONLY))
        colours = curses.tigetnum("colors")
        pairs = curses.tigetnum("pairs")
        self.colour = colours >= 8 and pairs > 0 and bool(curses.tigetstr("setaf")) and bool(
            curses.tigetstr("setab"))
        self.bright = self.colour and colours >= 16 and pairs > 16 * 8
        acsc = curses.tigetstr("acsc") or b""
        self.line_drawing = dict(zip(acsc[0::2], acsc[1::2]))
        # A VT100-style set is chosen by SO or by designating it; elsewhere the byte is the
        # terminal's own character.
        smacs = curses.tigetstr("smacs") or b""
        self.graphics_set = b"\x0e" in smacs or b"\x1b(0" in smacs or b"\x1b)0" in smacs

    def expected(self, attr):
        """(foreground, background, bold, blink, underline, reverse, hidden)."""
        blink = bool(attr & 0x80)
        if self.colour:
            intense = bool(attr & 0x08)
            fg = ansi_of_pc(attr) + (8 if intense and self.bright else 0)
            return fg, ansi_of_pc(attr >> 4), intense and not self.bright, blink, False, False, False
        fg, bg = attr & 7, (attr >> 4) & 7
        if fg == 0 and bg == 0:
            return "default", "default", False, blink, False, False, True
        if fg == 0 and bg == 7:
            return "default", "default", False, blink, False, True, False
        return "default", "default", bool(attr & 0x08), blink, fg == 1, False, False


def key_bytes(term):
    """The keys as the type's description has them; those it lacks (a vt100 has F1-F4 only)
    as xterm sends them, which the program reads on any terminal."""
    xterm = {"F1": b"\x1bOP", "F3": b"\x1bOR", "F5": b"\x1b[15~", "F7": b"\x1b[18~",
             "F10": b"\x1b[21~", "Down": b"\x1b[B", "Home": b"\x1b[H"}
    names = {"F1": "kf1", "F3": "kf3", "F5": "kf5", "F7": "kf7", "F10": "kf10", "Down": "kcud1",
             "Home": "khome"}
    keys = {"Enter": b"\r", "Esc": b"\x1b", "Space": b" "}
    for name, capability in names.items():
        keys[name] = curses.tigetstr(capability) or xterm[name]
    return keys


class Run:
    """One start of the program in a pseudo-terminal: its output and its frame log."""

    def __init__(self, program, environment, columns, rows, directory):
        self.utf8 = environment["LANG"].endswith("UTF-8")
        self.log_path = os.path.join(directory, "frames")
        environment = dict(environment, QW_FRAME_LOG=self.log_path)
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
                os.chdir(directory)
                error = os.open(os.path.join(directory, "stderr"), os.O_WRONLY | os.O_CREAT, 0o600)
                os.dup2(error, 2)
                os.execve(program, [program], environment)
            finally:
                os._exit(127)
        self.output = bytearray()
        self.frames = []
        self.codepage = None
        self.forms = {}
        self.pending = b""
        self.log = None
        self.status = None

    def pump(self, seconds):
        """Reads output and frames for up to `seconds`; False once the program has ended."""
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                data = b""
            if data:
                self.output += data
            else:
                self.reap()
        self.read_frames()
        return self.status is None

    def read_frames(self):
        if self.log is None:
            if not os.path.exists(self.log_path):
                return
            self.log = open(self.log_path, "rb")
        self.pending += self.log.read()
        *lines, self.pending = self.pending.split(b"\n")
        for line in lines:
            text = line.decode()
            name = text.split(" ", 1)[0]
            if name in ("cp437", "ascii", "lines"):
                self.forms[name] = [int(x, 16) for x in text.split()[1:]]
                self.codepage = self.forms["cp437"] if name == "cp437" else self.codepage
            else:
                self.frames.append(Frame(text, self.codepage))

    def reap(self):
        if self.status is None:
            _, status = os.waitpid(self.pid, 0)
            self.status = os.waitstatus_to_exitcode(status)

    def wait_for(self, text):
        """Until the last frame shows the text, or with "!" before it, no longer shows it."""
        wanted = not text.startswith("!")
        text = text.lstrip("!")

        def arrived():
            return bool(self.frames) and self.frames[-1].shows(text) == wanted

        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if arrived():
                return
            if not self.pump(0.05) and not arrived():
                raise AssertionError(f"the program ended before {text!r} {'came' if wanted else 'went'}")
        last = "\n".join(self.frames[-1].text(r) for r in range(1, 26)) if self.frames else ""
        raise AssertionError(f"{text!r} did not come; the last frame:\n{last}")

    def press(self, data):
        os.write(self.master, data)

    def finish(self):
        deadline = time.monotonic() + PATIENCE
        while self.status is None and time.monotonic() < deadline:
            self.pump(0.05)
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            self.reap()
            raise AssertionError("the program did not end")
        self.read_frames()


def compare(frame, screen, style, rows, before=0, forms=None):
    """Mismatches between the frame and the emulated screen, as lines, and the row left out.
    `before` is the row left out of the frame before: it must stay out while it still shows
    only background, so that the shown rows do not move for nothing."""
    problems = []

    def shown_character(ch):
        """In UTF-8 the code page's character; else its letter of the line-drawing set as
        the terminal draws it, or its ASCII stand-in."""
        if forms is None:
            return chr(frame.codepage[ch])
        drawn = style.line_drawing.get(forms["lines"][ch])
        if drawn is None:
            return chr(forms["ascii"][ch])
        return pyte.charsets.VT100_MAP[drawn] if style.graphics_set else chr(drawn)

    shown = [None] + [[screen.buffer[r][c] for c in range(80)] for r in range(min(rows, 25))]

    def cell_problem(row, terminal_row, column):
        ch, attr = frame.cells[row][column]
        got = shown[terminal_row][column - 1]
        fg, bg, bold, blink, underline, reverse, hidden = style.expected(attr)
        want = " " if hidden else shown_character(ch)
        if got.data != want:
            return f"{want!r} shown as {got.data!r}"
        blank = want == " " and not reverse and not underline and not bold and not blink
        if colour_index(got.bg, 0 if style.colour else "default") != bg:
            return f"{want!r} background {got.bg}, not {bg}"
        if got.reverse != reverse:
            return f"{want!r} reverse {got.reverse}"
        if blank:
            return None  # a blank shows only its background
        if colour_index(got.fg, 7 if style.colour else "default") != fg:
            return f"{want!r} foreground {got.fg}, not {fg}"
        # pyte keeps no blinking (SGR 5 is dropped): blink is left to the project's own tests.
        if (got.bold, got.underscore) != (bold, underline):
            return f"{want!r} bold/underline {got.bold}/{got.underscore}, not {bold}/{underline}"
        return None

    def rows_match(left_out):
        for terminal_row in range(1, min(rows, 25) + 1):
            row = terminal_row + (1 if left_out and terminal_row >= left_out else 0)
            for column in range(1, 81):
                problem = cell_problem(row, terminal_row, column)
                if problem:
                    return f"row {row} (terminal row {terminal_row}) column {column}: {problem}"
        return None

    if rows >= 25:
        left_out = 0
        problem = rows_match(0)
        if problem:
            problems.append(problem)
    else:
        # Rows alike side by side give the same screen whichever goes: any fitting one will do.
        candidates = [r for r in range(1, 26) if rows_match(r) is None]
        if not candidates:
            problems.append("no row left out gives the shown screen; with row 25 left out: " +
                            rows_match(25))
            return problems, 0
        edges_used = not frame.background_only(1) and not frame.background_only(25)

        def fits(row):
            empty = frame.background_only(row) or (edges_used and row in (1, 25))
            return empty and not (frame.cursor_visible and frame.cursor_row == row)

        fitting = [r for r in candidates if fits(r)]
        if not fitting:
            problems.append(f"row {candidates[0]} is left out but shows more than background,"
                            " or holds the cursor")
            return problems, 0
        left_out = before if before in fitting else fitting[0]
        if before and left_out != before and frame.background_only(before) and not (
                frame.cursor_visible and frame.cursor_row == before):
            problems.append(f"row {left_out} is left out, not row {before}, which still shows "
                            "only background: the rows moved for nothing")
    if frame.cursor_visible and not screen.cursor.hidden:
        row = frame.cursor_row - (1 if left_out and frame.cursor_row > left_out else 0)
        if (screen.cursor.y + 1, screen.cursor.x + 1) != (row, frame.cursor_column):
            problems.append(f"cursor at {screen.cursor.y + 1},{screen.cursor.x + 1}, not "
                            f"{row},{frame.cursor_column}")
    return problems, left_out


def check(run, style, columns, rows, label):
    """Feeds the output frame by frame into the emulator; returns the failures."""
    screen = Screen(columns, rows)
    # pyte erases only the cells it holds: every cell held from the start, so a clear in a
    # background colour fills the whole screen, as on a terminal with bce.
    for y in range(rows):
        for x in range(columns):
            screen.buffer[y][x] = screen.default_char
    stream = pyte.ByteStream(screen)
    if not run.utf8:
        # A terminal in an 8-bit set: pyte's UTF-8 mode would ignore the designation of the
        # line-drawing set, as the Linux console does in UTF-8.
        stream.select_other_charset("@")
    fed = 0
    left_out = 0
    failures = []
    for number, frame in enumerate(run.frames):
        stream.feed(bytes(run.output[fed:frame.written]))
        fed = frame.written
        problems, left_out = compare(frame, screen, style, rows, left_out,
                                     None if run.utf8 else run.forms)
        for problem in problems:
            failures.append(f"{label}, frame {number + 1}: {problem}")
        if len(failures) > 5:
            break
    return failures


def login_names(count):
    """Names of different lengths and letters, none inside another, so that a scrolled list
    moves rows that differ in more than a digit and a wait for one name finds only it."""
    firsts = ["ael", "bo", "carla", "dee", "eirik", "fay", "gus", "hanne", "ivo", "jun"]
    lasts = ["rosdan", "chaeljo", "wu", "okafor", "lindqvist", "pe", "marsh", "tanaka"]
    names = []
    for i in range(count):
        first, last = firsts[i * 7 % len(firsts)], lasts[i * 5 % len(lasts)]
        name = (first[:1 + i % 3] + last)[:15] + str(i)
        names.append(name)
    assert not any(a != b and a in b for a in names for b in names)
    return names


NAMES = login_names(30)


def listing():
    lines = ["User Information for Server FS1", "Connection  User Name        Login Time",
             "----------  ---------------  -------------------", ""]
    for i, name in enumerate(NAMES, start=1):
        lines.append(f"{i:10d}  {name:<15}  1-01-2000  9:00 am")
    return "".join(line + "\r\n" for line in lines)


def walks(keys):
    """The two runs over every screen: (name, settings beyond the common ones, steps, last
    key). A step waits for a text (or, after "!", for it to go) and then types its bytes."""
    first = [
        ("Cannot find S_SERVER", keys["Enter"]),
        ("Cannot find S_USER", keys["Enter"]),
        ("Cannot find S_FILEDIR", keys["Enter"]),
        ("What server to send message to", keys["F1"]),
        ("This program is a front end", b"x"),
        ("!This program is a front end", keys["F3"]),
        ("F7 for Printer", keys["F7"]),
        ("Print", b"12+5"),
        ("+ 5", keys["Enter"]),
        ("17.00", b"Q"),
        ("!17.00", keys["F5"]),
        ("Su Mo Tu", b"x"),
        ("!Su Mo Tu", b"FS1" + keys["Enter"]),
        ("(A)ccept the server name", b"A"),
        ("Enter the message you wish to send", b"Hello there" + keys["Enter"]),
        ("(S)end the message", b"S"),
        ("Choose up to", keys["Enter"] + keys["Down"] * 24 + keys["Enter"]),
        (NAMES[24], keys["Down"] * 10),
        ("EVERYONE", keys["Enter"] + keys["Esc"]),
        ("Do not select both individual users", None),
        ("Choose up to", keys["Home"] + keys["Down"] + keys["Enter"] + keys["Esc"]),
        ("Message sent to", None),
    ]
    # An error report: the file directory does not exist.
    second = [
        ("What server to send message to", keys["Enter"]),
        ("(A)ccept the server name", b"A"),
        ("Enter the message you wish to send", b"Hi" + keys["Enter"]),
        ("(S)end the message", b"S"),
        ("Bad path", b"x"),
    ]
    error_settings = {"S_SERVER": "FS1", "S_USER": "JOE", "S_FILEDIR": "nowhere/"}
    return [("walk", {}, first), ("error report", error_settings, second)]


def drive(run, steps):
    """Takes the run through the steps to its end; the failure, or None."""
    try:
        for text, data in steps:
            run.wait_for(text)
            if os.environ.get("QW_MATRIX_TRACE"):
                print(f"{time.monotonic():.2f} {text}")
            if data is not None:
                run.press(data)
        run.finish()
        return None
    except AssertionError as error:
        if run.status is None:
            os.kill(run.pid, signal.SIGKILL)
            run.reap()
        return str(error)


def check_type(program, fixtures, term, sizes, directory):
    """Every walk at every size at once, then each checked; returns the failures."""
    style = Style(term)
    keys = key_bytes(term)
    listing_path = os.path.join(directory, "listing")
    with open(listing_path, "w") as out:
        out.write(listing())
    base = {"PATH": fixtures + ":/usr/bin:/bin", "TERM": term, "TZ": "UTC",
            "QW_TEST_USERLIST": listing_path}
    runs = []
    for columns, rows, locale in sizes:
        for name, settings, steps in walks(keys):
            place = os.path.join(directory, f"{columns}x{rows}-{locale}-{name.replace(' ', '-')}")
            os.mkdir(place)
            environment = dict(base, LANG=locale, QW_TEST_SEND_LOG=os.path.join(place, "send.log"),
                               QUILLWIRE_PRINTER=os.path.join(place, "tape"))
            environment.update({k: os.path.join(place, v) if k == "S_FILEDIR" else v
                                for k, v in settings.items()})
            label = f"{term} {columns}x{rows} {locale} {name}"
            runs.append((label, columns, rows, steps, Run(program, environment, columns, rows, place)))
    results = {}

    def take(entry):
        results[entry[0]] = drive(entry[4], entry[3])

    threads = [threading.Thread(target=take, args=(entry,)) for entry in runs]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    failures = []
    for label, columns, rows, _, run in runs:
        if results[label]:
            failures.append(f"{label}: {results[label]}")
        failures += check(run, style, columns, rows, label)
    return failures


def main():
    program, fixtures, term = sys.argv[1:4]
    sizes = []
    for size in sys.argv[4:]:
        geometry, _, locale = size.partition(":")
        columns, rows = (int(n) for n in geometry.split("x"))
        sizes.append((columns, rows, locale or "C.UTF-8"))
    directory = tempfile.mkdtemp(prefix="qw-matrix-")
    try:
        failures = check_type(program, fixtures, term, sizes, directory)
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    for failure in failures:
        print(failure)
    print(f"{term} {' '.join(sys.argv[4:])}: {'pass' if not failures else 'FAIL'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
