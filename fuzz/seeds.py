#!/usr/bin/env python3
"""Writes the fuzzers' hand-made inputs: the named seeds in corpus/view/ and corpus/tick/ and the
inputs of past findings in regressions/view/. Run it again after changing how a fuzzer reads
its input. It leaves alone the inputs libFuzzer added to the corpus (named by their SHA-1);
after such a change they mean something else, so remove them and grow the corpus again from
the seeds with fuzz/run.

An input is read through libFuzzer's FuzzedDataProvider: numbers from the end of the data
backwards, each in as few bytes as its range needs, most significant byte first; byte strings
from the front. `Input` writes the steps of a fuzzer in the order the fuzzer reads them.
"""

import copy
import pathlib
import random

HERE = pathlib.Path(__file__).resolve().parent
LARGE = 76  # the tick fuzzer's first byte that makes an input large


class Input:
    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order the fuzzer reads them

    def number(self, value, low, high, size=4):
        """A number read as ConsumeIntegralInRange(low, high) of a type of `size` bytes."""
        assert low <= value <= high, (value, low, high)
        span = high - low
        length = 0
        while length < size and span >> (8 * length) > 0:
            length += 1
        self.back += (value - low).to_bytes(length, "big")
        return self

    def byte(self, value):
        return self.number(value, 0, 255, 1)

    def flag(self, value):
        return self.byte(1 if value else 0)

    def int32(self, value):
        return self.number(value, -(2**31), 2**31 - 1)

    def uint32(self, value):
        return self.number(value, 0, 2**32 - 1)

    def string(self, data):
        """Bytes read as ConsumeBytes: from the front."""
        self.front += data
        return self

    def data(self):
        return bytes(self.front) + bytes(reversed(self.back))


def view_input_is_large(data):
    """As isLarge in view_fuzzer.cpp: the top byte of the data's FNV-1a hash is 0."""
    value = 2166136261
    for byte in data:
        value = ((value ^ byte) * 16777619) % 2**32
    return value >> 24 == 0


class ViewInput(Input):
    """The view fuzzer's input: a window, boards, then steps (view_fuzzer.cpp)."""

    def __init__(self, window, board, large=False):
        super().__init__()
        self.large = large
        self.number(window[0], 1, 1600 if large else 64)
        self.number(window[1], 1, 1000 if large else 64)
        self.board = board
        self.boards(board)

    def boards(self, size):
        side = 300 if self.large else 24
        self.number(size[0], 0, side)
        self.number(size[1], 0, side)
        self.board = size
        return self

    def step(self, kind):
        return self.number(kind, 0, 31)

    def frame(self):
        return self.step(28)

    def new_boards(self, size):
        return self.step(30).boards(size)

    def live(self, col, row):
        self.step(31)
        self.number(col, 0, self.board[0] - 1)
        return self.number(row, 0, self.board[1] - 1)

    def event(self, kind):
        return self.step(0).number(kind, 0, 6)

    def position(self, value):
        reach = 2048 if self.large else 128
        if -(reach // 32) <= value <= reach:
            return self.flag(False).number(value, -(reach // 32), reach)
        return self.flag(True).int32(value)

    def window_id(self, other=None):
        return self.flag(True) if other is None else self.flag(False).uint32(other)

    def motion(self, x, y):
        return self.event(0).window_id().position(x).position(y)

    def stroke(self, start, end, moves):
        self.step(26).position(start[0]).position(start[1])
        return self.position(end[0]).position(end[1]).number(moves, 1, 32)

    def button(self, down, button, x=0, y=0):
        self.event(2).flag(down).window_id().byte(button)
        return self.position(x).position(y)

    def press(self, button, x=0, y=0):
        return self.button(True, button, x, y)

    def release(self, button, x=0, y=0):
        return self.button(False, button, x, y)

    def window(self, event, w, h, other=None):
        self.event(3).window_id(other)
        if event == 6:
            self.flag(True)
        else:
            self.flag(False).byte(event)
        return self.position(w).position(h)

    def resize(self, w, h, other=None):
        return self.window(6, w, h, other)

    BOUND = [ord(" "), ord("+"), ord("-"), ord("c"), ord("r"), ord("q"), 0x4000_0057]

    def key(self, sym, down=True, mod=0):
        self.event(4).flag(down).window_id()
        if sym in self.BOUND:
            self.flag(True).number(self.BOUND.index(sym), 0, len(self.BOUND) - 1, 8)
        else:
            self.flag(False).int32(sym)
        return self.number(mod, 0, 65535, 2)

    def quit(self):
        return self.event(5)

    def raw(self, data):
        assert len(data) == 56
        return self.event(6).string(data)

    def data(self):
        """The input, ended by an event of no known type (0) whose other bytes make the input's
        hash pick its scale, when the steps alone do not."""
        nonce = 0
        data = super().data()
        while view_input_is_large(data) != self.large:
            ended = copy.deepcopy(self)
            ended.raw(bytes(4) + nonce.to_bytes(52, "little"))
            data = Input.data(ended)
            nonce += 1
        return data


def tick_input(width, height, generations, cells=None, bits=b"", large=False):
    """The tick fuzzer's input; `cells` lists the live cells, or `bits` gives the cells."""
    if cells is not None:
        packed = bytearray((width * height + 7) // 8)
        for col, row in cells:
            i = row * width + col
            packed[i // 8] |= 1 << (i % 8)
        bits = bytes(packed)
    side = 200 if large else 40
    steps = Input().byte(LARGE if large else 0)
    steps.number(width, 0, side).number(height, 0, side).number(generations, 1, 32)
    return steps.string(bits).data()


def view_seeds():
    rng = random.Random(1280720)
    seeds = {}

    # The program's own window and board, with a glider drawn by a left drag at the pitch of 6
    # and the grid shown during the drag: the two frames a large input gets at this size.
    s = ViewInput((1280, 720), (192, 108), large=True)
    s.frame()
    s.press(1, 61, 31)
    for x, y in [(65, 35), (66, 36), (72, 37), (78, 37), (78, 31), (78, 25), (72, 25)]:
        s.motion(x, y)
    s.motion(1200, 700).motion(-1, 10)
    s.frame().release(1).key(ord(" "))
    seeds["program-window-drag"] = s

    # A blinker through window sizes: smaller than a pixel per cell, zero, negative, another
    # window's, beyond 2^24, and back.
    s = ViewInput((50, 40), (7, 5))
    for col in (2, 3, 4):
        s.live(col, 2)
    s.frame().key(ord(" ")).frame().frame()
    for w, h in [(30, 20), (6, 4), (0, 0), (-5, 7), (64, 64), (2**24 + 1, 40), (50, 40)]:
        s.resize(w, h).frame()
    s.resize(90, 90, other=12345).window(5, 120, 120).press(3).frame().release(3).frame()
    seeds["blinker-resizes"] = s

    # Boards without cells, of one cell and of the largest small size, in a one-pixel window.
    s = ViewInput((1, 1), (0, 5))
    s.frame().press(1).motion(0, 0).frame().release(1)
    for size in [(5, 0), (1, 1), (24, 24), (0, 0), (24, 1)]:
        s.new_boards(size).frame().press(1).motion(0, 0).motion(40, 40).frame().release(1)
    seeds["degenerate-boards"] = s

    # Drags of both buttons over the board, the strips and off the window; a middle button, a
    # second button during a drag; the keys, bound and not.
    s = ViewInput((64, 48), (9, 7))
    s.frame()
    s.press(1)
    for x, y in [(0, 0), (7, 6), (63, 47), (64, 10), (-3, 5), (2**31 - 1, 3), (20, 2**31 - 1)]:
        s.motion(x, y)
    s.press(3).motion(30, 30).frame().release(3).motion(35, 35).frame()
    s.press(2).motion(10, 10).release(2).press(3)
    for x in range(0, 64, 7):
        s.motion(x, x // 2)
    s.frame().release(1)
    for sym in [ord("+"), ord("-"), ord("r"), ord("c"), 0x4000_0057, ord("="), ord("x")]:
        s.key(sym).key(sym, down=False)
    s.key(ord("r"), mod=1).frame().key(ord(" ")).frame().frame().key(ord("q")).quit()
    seeds["drags-and-keys"] = s

    # Strokes of both buttons: slow ones that leave no gaps, fast ones that do, strokes along
    # the grid's lines, into the strips and in from off the window.
    s = ViewInput((64, 64), (12, 10))
    s.frame().press(1)
    s.stroke((0, 0), (63, 63), 32).stroke((0, 5), (63, 5), 6).stroke((-4, 30), (40, 30), 32)
    s.frame().release(1).press(3)
    s.stroke((60, 0), (0, 60), 32).stroke((5, 0), (5, 63), 32).stroke((128, 128), (10, 10), 3)
    s.frame().release(3).frame()
    seeds["strokes"] = s

    # Events of any type with every byte drawn: a motion, a button press, a window event with
    # its bytes scrambled, and some of no known type.
    s = ViewInput((40, 40), (5, 5)).frame()
    for _ in range(6):
        s.raw(bytes(rng.randrange(256) for _ in range(56))).frame()
    seeds["raw-events"] = s
    return {name: seed.data() for name, seed in seeds.items()}


def view_regressions():
    # A size-changed event of 2^31 − 1 pixels each way, then a frame: cells at pitches of
    # millions of pixels crashed SDL's software renderer, which takes coordinates as float.
    s = ViewInput((50, 40), (19, 7))
    s.live(3, 2).live(18, 6).frame()
    s.resize(2**31 - 1, 2**31 - 1).frame()
    drawing_area = s.data()

    # An event of any type as the last step, with no byte left for its contents.
    s = ViewInput((10, 10), (3, 3)).frame()
    s.event(6)
    no_bytes = s.data()
    return {"drawing-area-near-2-pow-31": drawing_area, "raw-event-without-bytes": no_bytes}


def tick_seeds():
    rng = random.Random(192108)
    glider = [(1, 0), (2, 1), (0, 2), (1, 2), (2, 2)]
    return {
        "blinker-5x5": tick_input(5, 5, 4, cells=[(1, 2), (2, 2), (3, 2)]),
        "glider-wrapping-8x8": tick_input(8, 8, 32, cells=glider),
        "narrow-boards-1x7": tick_input(1, 7, 8, cells=[(0, 1), (0, 2), (0, 3), (0, 5)]),
        "two-wide-2x9": tick_input(2, 9, 8, cells=[(0, 0), (1, 0), (0, 4), (1, 5), (0, 8)]),
        "empty-0x9": tick_input(0, 9, 3),
        "soup-40x37": tick_input(40, 37, 32, bits=rng.randbytes(185)),
        "soup-65x3": tick_input(65, 3, 16, bits=rng.randbytes(25), large=True),
        "soup-192x108": tick_input(192, 108, 8, bits=rng.randbytes(2592), large=True),
    }


def write(folder, inputs):
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in inputs.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    write(HERE / "corpus" / "view", view_seeds())
    write(HERE / "regressions" / "view", view_regressions())
    write(HERE / "corpus" / "tick", tick_seeds())
