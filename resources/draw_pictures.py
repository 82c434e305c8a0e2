#!/usr/bin/env python3
"""Draws the program's own toolbar pictures, comms activity strip and icon as
PNG files beside this script. Run it again after changing a drawing; the PNGs
are kept in the repository so the build needs no Python."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (128, 128, 128, 255)
LIGHT = (200, 200, 200, 255)
DARK = (64, 64, 64, 255)
RED = (210, 30, 30, 255)
GREEN = (20, 170, 40, 255)
BLUE = (30, 70, 200, 255)
NAVY = (20, 40, 120, 255)
YELLOW = (245, 200, 40, 255)
ORANGE = (240, 130, 20, 255)
MAGENTA = (190, 40, 190, 255)
BROWN = (140, 90, 40, 255)
CYAN = (40, 170, 200, 255)

# A 3x5 pixel font for the few letters the pictures carry.
FONT = {
    "P": ["111", "101", "111", "100", "100"], "S": ["111", "100", "111", "001", "111"],
    "L": ["100", "100", "100", "100", "111"], "N": ["101", "111", "111", "111", "101"],
    "R": ["110", "101", "110", "101", "101"], "i": ["010", "000", "010", "010", "010"],
    "K": ["101", "110", "100", "110", "101"], "#": ["101", "111", "101", "111", "101"],
    "?": ["111", "001", "011", "000", "010"], "x": ["000", "101", "010", "101", "000"],
}


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def box(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def panel(self, x0, y0, x1, y1, inside, edge=BLACK):
        self.fill(x0, y0, x1, y1, inside)
        self.box(x0, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c, ring=None):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r + r:
                    self.dot(x, y, ring if ring and d >= (r - 1) ** 2 + (r - 1) else c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            for row, bits in enumerate(FONT[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.fill(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                  y + row * scale + scale - 1, c)
            x += 4 * scale

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x][3]:
                    self.dot(ox + x, oy + y, other.px[y][x])

    def save(self, path):
        raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


SIZE = 20


def page(c):
    c.panel(4, 2, 15, 17, WHITE)
    c.fill(12, 2, 15, 5, (0, 0, 0, 0))
    c.line(12, 2, 15, 5, BLACK)
    c.line(12, 2, 12, 5, BLACK)
    c.line(12, 5, 15, 5, BLACK)


def folder(c):
    c.panel(1, 5, 8, 8, YELLOW)
    c.panel(1, 7, 17, 16, YELLOW)
    c.line(2, 8, 16, 8, (255, 235, 150, 255))


def grid(c, letter):
    c.panel(2, 3, 17, 16, WHITE)
    for x in (6, 10, 14):
        c.line(x, 3, x, 16, LIGHT)
    for y in (7, 10, 13):
        c.line(2, y, 17, y, LIGHT)
    c.box(2, 3, 17, 16, BLACK)
    c.fill(3, 4, 5, 6, NAVY)
    c.text(8, 7, letter, NAVY)


def clock(c, face):
    c.disc(10, 10, 8, face, BLACK)
    for x, y in ((10, 3), (17, 10), (10, 17), (3, 10)):
        c.dot(x, y, BLACK)
    c.line(10, 10, 10, 5, BLACK)
    c.line(10, 10, 14, 12, RED)


def rtu(c):
    c.panel(3, 4, 16, 17, LIGHT)
    c.fill(5, 6, 14, 9, NAVY)
    c.line(9, 4, 9, 1, BLACK)


TOOLBAR = {}


def tool(number):
    def register(fn):
        TOOLBAR[number] = fn
        return fn
    return register


@tool(24331)
def new_site(c):
    page(c)
    c.disc(15, 14, 3, YELLOW, ORANGE)


@tool(24332)
def open_site(c):
    folder(c)
    c.line(10, 1, 16, 1, GREEN)
    c.line(16, 1, 16, 5, GREEN)
    c.line(16, 1, 12, 5, GREEN)


@tool(24345)
def open_project(c):
    folder(c)
    c.text(8, 9, "P", NAVY)


@tool(24333)
def save(c):
    c.panel(2, 2, 17, 17, BLUE)
    c.fill(5, 3, 14, 8, WHITE)
    c.fill(6, 12, 13, 17, LIGHT)
    c.fill(8, 13, 9, 16, NAVY)


@tool(25036)
def rtu_status(c):
    rtu(c)
    c.disc(7, 13, 1, GREEN)
    c.disc(12, 13, 1, RED)


@tool(25035)
def hw_overview(c):
    c.panel(1, 3, 18, 16, DARK)
    for i, colour in enumerate((GREEN, YELLOW, CYAN, ORANGE)):
        x = 3 + i * 4
        c.panel(x, 5, x + 2, 14, LIGHT)
        c.dot(x + 1, 7, colour)


@tool(25034)
def local_registers(c):
    grid(c, "L")


@tool(25033)
def network_registers(c):
    grid(c, "N")


@tool(25030)
def timer_registers(c):
    # an hourglass
    c.line(4, 2, 15, 2, BROWN)
    c.line(4, 17, 15, 17, BROWN)
    for y in range(3, 10):
        c.line(4 + (y - 3), y, 15 - (y - 3), y, YELLOW if y > 5 else (0, 0, 0, 0))
        c.dot(4 + (y - 3), y, BLACK)
        c.dot(15 - (y - 3), y, BLACK)
    for y in range(10, 17):
        c.line(10 - (y - 9), y, 9 + (y - 9), y, YELLOW if y > 12 else (0, 0, 0, 0))
        c.dot(10 - (y - 9), y, BLACK)
        c.dot(9 + (y - 9), y, BLACK)


@tool(25031)
def comms_statistics(c):
    c.line(2, 17, 17, 17, BLACK)
    c.line(2, 2, 2, 17, BLACK)
    for x, h, colour in ((4, 6, BLUE), (8, 11, GREEN), (12, 8, ORANGE), (15, 13, RED)):
        c.panel(x, 17 - h, x + 2, 16, colour)


@tool(25029)
def diagnostic(c):
    c.panel(2, 2, 17, 17, WHITE)
    c.fill(8, 4, 11, 15, RED)
    c.fill(4, 8, 15, 11, RED)


@tool(25001)
def edit_ladder(c):
    c.line(2, 1, 2, 18, BLACK)
    c.line(17, 1, 17, 18, BLACK)
    for y in (5, 13):
        c.line(2, y, 7, y, BLACK)
        c.line(7, y - 2, 7, y + 2, BLACK)
        c.line(10, y - 2, 10, y + 2, BLACK)
        c.line(10, y, 17, y, BLACK)
    c.line(12, 18, 18, 12, ORANGE)
    c.line(13, 18, 18, 13, ORANGE)


@tool(24337)
def print_(c):
    c.panel(5, 2, 14, 8, WHITE)
    c.panel(1, 8, 18, 15, LIGHT)
    c.panel(4, 13, 15, 18, WHITE)
    c.dot(16, 10, GREEN)


@tool(25016)
def site_address(c):
    c.line(2, 9, 10, 2, RED)
    c.line(10, 2, 18, 9, RED)
    c.panel(4, 9, 16, 17, WHITE)
    c.text(7, 11, "#", NAVY)


@tool(25028)
def real_time_clock(c):
    clock(c, WHITE)


@tool(25032)
def auto_detect(c):
    c.disc(8, 8, 6, (200, 230, 255, 255), BLACK)
    c.line(12, 12, 18, 18, BROWN)
    c.line(13, 12, 18, 17, BROWN)


@tool(25014)
def pc_setup(c):
    c.panel(2, 2, 17, 13, LIGHT)
    c.fill(4, 4, 15, 11, NAVY)
    c.fill(8, 14, 11, 15, GREY)
    c.panel(5, 16, 14, 17, LIGHT)


@tool(24389)
def about(c):
    c.disc(10, 10, 8, BLUE, NAVY)
    c.text(9, 6, "i", WHITE, 1)
    c.fill(9, 8, 10, 14, WHITE)
    c.fill(9, 5, 10, 6, WHITE)


@tool(25041)
def event_log(c):
    c.panel(4, 2, 16, 17, WHITE)
    for y in (5, 8, 11, 14):
        c.line(6, y, 14, y, GREY)
    c.fill(2, 3, 4, 16, RED)


def comms_picture(number):
    """0 idle, 1-7 the outcome of exchanges, 8-23 a transfer in sixteenths."""
    c = Canvas(24, SIZE)
    c.panel(0, 6, 5, 13, LIGHT)      # the PC
    c.panel(18, 6, 23, 13, LIGHT)    # the RTU
    if number >= 8:
        done = number - 8 + 1
        c.panel(6, 8, 17, 11, WHITE)
        c.fill(7, 9, 6 + min(10, (done * 10 + 15) // 16), 10, GREEN)
        return c
    colour = [GREY, YELLOW, GREEN, ORANGE, RED, MAGENTA, YELLOW, (120, 0, 0, 255)][number]
    c.fill(6, 9, 17, 10, colour)
    marks = {3: "?", 4: "x", 6: "R", 7: "x"}
    if number in marks:
        c.text(10, 1, marks[number], colour if number != 6 else ORANGE)
    if number == 1:
        c.disc(12, 3, 2, YELLOW, BLACK)
    return c


def program_icon():
    c = Canvas(32, 32)
    c.panel(4, 8, 27, 29, LIGHT)
    c.fill(7, 11, 24, 17, NAVY)
    c.line(22, 8, 26, 1, BLACK)
    c.disc(26, 1, 1, RED)
    c.text(10, 12, "K", YELLOW)
    for i, colour in enumerate((GREEN, YELLOW, RED)):
        c.disc(9 + i * 5, 24, 1, colour)
    return c


def main():
    os.makedirs(os.path.join(HERE, "toolbar"), exist_ok=True)
    os.makedirs(os.path.join(HERE, "bitmaps"), exist_ok=True)
    os.makedirs(os.path.join(HERE, "icons"), exist_ok=True)
    for number, draw in TOOLBAR.items():
        c = Canvas(SIZE, SIZE)
        draw(c)
        c.save(os.path.join(HERE, "toolbar", f"{number}.png"))
    strip = Canvas(24 * 24, SIZE)
    for number in range(24):
        strip.paste(comms_picture(number), number * 24, 0)
    strip.save(os.path.join(HERE, "bitmaps", "1005.png"))
    program_icon().save(os.path.join(HERE, "icons", "1001.png"))


if __name__ == "__main__":
    main()
