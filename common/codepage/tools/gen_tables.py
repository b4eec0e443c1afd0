#!/usr/bin/python3
"""Generates the code-page tables in common/codepage/generated/.

Sources (run with the system Python, /usr/bin/python3, on Debian 12):
  - glibc iconv (called through ctypes, gconv modules of libc6):
      CP1250, CP1251, CP1252, CP1253, CP1254, CP1257  single-byte rows
      ISO-8859-1                                       printassist row 1
      CP936                                            GB2312 cells A1A1-F7FE
      CP949                                            UHC
      CP932                                            JIS X 0208 part of 932
  - Python's codecs (its own CJK tables, not glibc's):
      gb18030   private-use values of the cells code page 936 leaves empty in
                rows A2-A9 and D7FA-D7FE (glibc's GB18030 follows the 2005
                edition there)
      big5      Big5 decoding: the Unicode Consortium's BIG5.TXT plus seven
                pairs that the codec adds and exceptions.txt takes out again
      cp950     Big5 encoding: code page 950's codes below 0xF9D6
      euc_jp    JIS X 0212 (the standard JIS0212.TXT mapping; glibc maps
                0x2237 to U+FF5E instead of U+007E)
  - exceptions.txt beside this script: the entries where the tables depart
    from those sources.

The script checks the entry count of every table and stops on a mismatch, so
that a change in a source shows up here instead of in the tables. Output is
deterministic; rerun it and commit the result:
  /usr/bin/python3 common/codepage/tools/gen_tables.py
"""

import ctypes
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "generated")

# ---------------------------------------------------------------- iconv ----

_libc = ctypes.CDLL(None)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [ctypes.c_void_p,
                        ctypes.POINTER(ctypes.c_char_p),
                        ctypes.POINTER(ctypes.c_size_t),
                        ctypes.POINTER(ctypes.c_char_p),
                        ctypes.POINTER(ctypes.c_size_t)]
_ICONV_ERROR = ctypes.c_size_t(-1).value


class Iconv:
    """One glibc conversion; __call__ converts a whole input or gives None."""

    def __init__(self, to_code, from_code):
        self.cd = _libc.iconv_open(to_code.encode(), from_code.encode())
        if self.cd is None or self.cd == ctypes.c_void_p(-1).value:
            sys.exit(f"iconv has no {from_code} -> {to_code}")

    def __call__(self, data):
        _libc.iconv(self.cd, None, None, None, None)
        src = ctypes.create_string_buffer(data, len(data))
        dst = ctypes.create_string_buffer(64)
        src_p = ctypes.c_char_p(ctypes.addressof(src))
        dst_p = ctypes.c_char_p(ctypes.addressof(dst))
        src_n = ctypes.c_size_t(len(data))
        dst_n = ctypes.c_size_t(64)
        if _libc.iconv(self.cd, ctypes.byref(src_p), ctypes.byref(src_n),
                       ctypes.byref(dst_p), ctypes.byref(dst_n)) == _ICONV_ERROR:
            return None
        if src_n.value:
            return None
        if _libc.iconv(self.cd, None, None, ctypes.byref(dst_p),
                       ctypes.byref(dst_n)) == _ICONV_ERROR:
            return None
        return dst.raw[:64 - dst_n.value]


def glibc_decoder(charset):
    """bytes -> one BMP code point, or None."""
    conv = Iconv("UTF-16LE", charset)

    def decode(data):
        out = conv(data)
        if out is None or len(out) != 2:
            return None
        return int.from_bytes(out, "little")
    return decode


def python_decoder(codec):
    def decode(data):
        try:
            text = data.decode(codec)
        except UnicodeDecodeError:
            return None
        return ord(text) if len(text) == 1 and ord(text) < 0x10000 else None
    return decode


def bmp():
    """Every BMP code point that is a character (no surrogates)."""
    return (u for u in range(0x10000) if not 0xD800 <= u <= 0xDFFF)

# ----------------------------------------------------------- exceptions ----


def parse_value(text):
    if text == "none":
        return None
    if text.startswith("U+"):
        return int(text[2:], 16)
    return int(text, 16)


def load_exceptions():
    table = {}
    with open(os.path.join(HERE, "exceptions.txt"), encoding="ascii") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, key, value = line.split()
            table.setdefault(name, []).append((parse_value(key),
                                               parse_value(value)))
    return table


EXC = load_exceptions()


def apply(mapping, name):
    for key, value in EXC.get(name, []):
        if value is None:
            mapping.pop(key, None)
        else:
            mapping[key] = value
    return mapping


def expect(what, got, want):
    if got != want:
        sys.exit(f"{what}: {got} entries, expected {want}")
    print(f"{what}: {got}")

# ------------------------------------------------------------- tables ----


def single_byte_row(charset):
    """Character (U+0080..U+2FFF) -> byte of a single-byte code page."""
    decode = glibc_decoder(charset)
    check = python_decoder(charset.lower())
    row = {}
    for byte in range(0x80, 0x100):
        u = decode(bytes([byte]))
        if charset != "ISO-8859-1" and u != check(bytes([byte])):
            sys.exit(f"{charset} 0x{byte:02X}: glibc and Python disagree")
        if u is not None and 0x80 <= u < 0x3000:
            row.setdefault(u, byte)
    return row


def grid(decode, leads, trails):
    """(lead << 8 | trail) -> code point for every pair the decoder knows."""
    cells = {}
    for lead in leads:
        for trail in trails:
            u = decode(bytes([lead, trail]))
            if u is not None:
                cells[(lead << 8) | trail] = u
    return cells


def invert(cells, what):
    inverse = {}
    for code, u in sorted(cells.items()):
        if u in inverse:
            sys.exit(f"{what}: U+{u:04X} at 0x{inverse[u]:04X} and 0x{code:04X}")
        inverse[u] = code
    return inverse


def gb2312_decode():
    """87 x 94 cells A1A1-F7FE; every cell holds a character."""
    cells = grid(glibc_decoder("CP936"), range(0xA1, 0xF8), range(0xA1, 0xFF))
    expect("code page 936 in A1A1-F7FE", len(cells), 7478)
    apply(cells, "gb2312")
    pua = []
    gb18030 = python_decoder("gb18030")
    overrides = dict(EXC["gb2312-pua"])
    for lead in range(0xA1, 0xF8):
        for trail in range(0xA1, 0xFF):
            code = (lead << 8) | trail
            if code in cells:
                continue
            if 0xAA <= lead <= 0xAF:
                cells[code] = 0xE000 + 94 * (lead - 0xAA) + (trail - 0xA1)
            else:
                cells[code] = overrides.get(code, gb18030(bytes([lead, trail])))
                pua.append(cells[code])
    if (len(pua) != 136 or pua[0] != 0xE766 or pua[-1] != 0xE814
            or pua != sorted(set(pua))):
        sys.exit("GB2312: private-use cells of rows A2-A9 do not rise "
                 "from U+E766 to U+E814")
    expect("GB2312 decoding cells", len(cells), 87 * 94)
    return cells


def gb2312_encode(cells):
    enc = {u: code for u, code in invert(cells, "GB2312").items() if u >= 0x2000}
    expect("GB2312 encoding", len(enc), 8025)
    return enc


def uhc():
    cells = grid(glibc_decoder("CP949"), range(0x81, 0xFE), range(0x41, 0xFF))
    if cells != grid(python_decoder("cp949"), range(0x81, 0xFE), range(0x41, 0xFF)):
        sys.exit("code page 949: glibc and Python disagree")
    apply(cells, "uhc")
    expect("UHC decoding", len(cells), 17046)
    enc = invert(cells, "UHC")
    expect("UHC encoding", len(enc), 17046)
    return cells, enc


def big5():
    cells = grid(python_decoder("big5"), range(0xA1, 0xFA), range(0x40, 0xFF))
    apply(cells, "big5-dec")
    expect("Big5 decoding (7 of them U+FFFD)", len(cells), 13710)
    enc = {}
    for u in bmp():
        try:
            b = chr(u).encode("cp950")
        except UnicodeEncodeError:
            continue
        if len(b) == 2 and int.from_bytes(b, "big") < 0xF9D6:
            enc[u] = int.from_bytes(b, "big")
    apply(enc, "big5-enc")
    expect("Big5 encoding", len(enc), 13704)
    return cells, enc


SJIS_LEADS = list(range(0x81, 0x85)) + list(range(0x88, 0xA0)) + list(range(0xE0, 0xEB))


def sjis_to_jis(lead, trail):
    row = ((lead - 0x81) if lead < 0xA0 else (lead - 0xC1)) * 2 + 0x21
    if trail >= 0x9F:
        return ((row + 1) << 8) | (trail - 0x7E)
    return (row << 8) | (trail - 0x1F if trail < 0x7F else trail - 0x20)


def jis0208():
    decode = glibc_decoder("CP932")
    cells = {}
    for lead in SJIS_LEADS:
        for trail in range(0x40, 0xFD):
            if trail == 0x7F:
                continue
            u = decode(bytes([lead, trail]))
            if u is not None:
                cells[sjis_to_jis(lead, trail)] = u
    expect("JIS X 0208 decoding", len(cells), 6879)
    encode = Iconv("CP932", "UTF-16LE")
    enc = {}
    for u in bmp():
        if u < 0x80:
            continue
        b = encode(u.to_bytes(2, "little"))
        if b is not None and len(b) == 2 and b[0] in SJIS_LEADS:
            enc[u] = sjis_to_jis(b[0], b[1])
    expect("JIS X 0208 encoding from code page 932", len(enc) - (0x2014 in enc), 6885)
    apply(enc, "jis0208-enc")
    for u, code in enc.items():
        if cells.get(code) not in (u, None) and u not in (0x2014, 0x2016, 0x2212,
                                                           0x301C, 0xA2, 0xA3, 0xAC):
            sys.exit(f"JIS X 0208: U+{u:04X} encodes to a cell of U+{cells[code]:04X}")
    return cells, enc


def jis0212():
    decode = python_decoder("euc_jp")
    cells = {}
    for row in range(0xA1, 0xFF):
        for cell in range(0xA1, 0xFF):
            u = decode(bytes([0x8F, row, cell]))
            if u is not None:
                cells[((row - 0x80) << 8) | (cell - 0x80)] = u
    expect("JIS X 0212 decoding", len(cells), 6067)
    return cells

# ------------------------------------------------------------- output ----


HEADER = """\
// Generated by common/codepage/tools/gen_tables.py from glibc iconv, Python's
// codecs and tools/exceptions.txt. Do not edit; rerun the script instead.

#include "common/codepage/codepage_tables.h"

namespace mfd::codepage::internal {
"""
FOOTER = "\n}  // namespace mfd::codepage::internal\n"


def hex_list(values, per_line, indent="    "):
    lines = []
    for i in range(0, len(values), per_line):
        chunk = values[i:i + per_line]
        lines.append(indent + ",".join("0" if v == 0 else f"0x{v:X}" for v in chunk) + ",")
    return "\n".join(lines)


def paged(mapping, pages_limit):
    """Two-level form: page numbers by high byte, pages of 256 entries.
    Page 0 is the empty page."""
    pages = [[0] * 256]
    index = [0] * pages_limit
    for high in range(pages_limit):
        page = [mapping.get((high << 8) | low, 0) for low in range(256)]
        if any(page):
            if page in pages:
                index[high] = pages.index(page)
            else:
                index[high] = len(pages)
                pages.append(page)
    if len(pages) > 256:
        sys.exit("too many pages for an 8-bit index")
    return index, pages


def emit_paged(out, name, ctype, mapping, pages_limit, per_line):
    index, pages = paged(mapping, pages_limit)
    out.append(f"\nnamespace {{\n\nconst std::uint8_t k{name}Index[{pages_limit}] = {{")
    out.append(hex_list(index, 16))
    out.append(f"}};\n\nconst {ctype} k{name}Pages[{len(pages)}][256] = {{")
    for n, page in enumerate(pages):
        out.append(f"  {{  // page {n}")
        out.append(hex_list(page, per_line))
        out.append("  },")
    out.append("};\n\n}  // namespace")
    return f"k{name}Index, k{name}Pages"


def emit_grid(out, name, cells, leads, trails):
    values = [cells.get((lead << 8) | trail, 0) for lead in leads for trail in trails]
    out.append(f"\nconst char16_t k{name}[{len(leads)} * {len(trails)}] = {{")
    out.append(hex_list(values, 12, "  "))
    out.append("};")


def write(filename, parts):
    path = os.path.join(OUT, filename)
    with open(path, "w", encoding="ascii") as f:
        f.write(HEADER + "\n".join(parts) + FOOTER)
    print(f"wrote {os.path.relpath(path)}")


def jis_to_sjis(code):
    row, cell = code >> 8, code & 0xFF
    lead = (row + 1) // 2 + (0x70 if row <= 0x5E else 0xB0)
    if row % 2 == 0:
        trail = cell + 0x7E
    else:
        trail = cell + (0x1F if cell < 0x60 else 0x20)
    return (lead << 8) | trail


def write_page(filename, name, encode, grids, extra=()):
    """One double-byte page: its decoding grids and its paged encoding table,
    plus further (name, mapping) encoding tables."""
    out = []
    for grid_name, cells, leads, trails in grids:
        emit_grid(out, grid_name, cells, leads, trails)
    for table_name, mapping in ((name, encode),) + tuple(extra):
        ref = emit_paged(out, table_name, "std::uint16_t", mapping, 256, 12)
        out.append(f"\nconst PagedTable k{table_name}Encode = {{{ref}}};")
    write(filename, out)


def main():
    os.makedirs(OUT, exist_ok=True)

    # Single-byte rows: one shared set of pages.
    charsets = ["CP1250", "CP1251", "CP1252", "CP1253", "CP1254", None, None, "CP1257"]
    rows = []
    for n, charset in enumerate(charsets):
        row = single_byte_row(charset) if charset else None
        if n == 7:
            apply(row, "ansi7")
        rows.append(row)
    # Units below 0xA0 pass through before this row is consulted.
    latin1 = {u: b for u, b in single_byte_row("ISO-8859-1").items() if u >= 0xA0}
    expect("printassist row 1", len(latin1), 96)

    all_pages = [[0] * 256]
    def row_index(row):
        index = []
        for high in range(0x30):
            page = [row.get((high << 8) | low, 0) for low in range(256)]
            if not any(page):
                index.append(0)
                continue
            if page not in all_pages:
                all_pages.append(page)
            index.append(all_pages.index(page))
        return index

    out = ["\nnamespace {\n"]
    names = []
    for n, row in enumerate(rows):
        if row is None:
            names.append("{nullptr, nullptr}")
            continue
        out.append(f"const std::uint8_t kRow{n}Index[kSingleBytePages] = {{  // {charsets[n]}")
        out.append(hex_list(row_index(row), 16))
        out.append("};")
        names.append(f"{{kRow{n}Index, kSingleBytePagesData}}")
    out.append("const std::uint8_t kLatin1Index[kSingleBytePages] = {  // ISO-8859-1")
    out.append(hex_list(row_index(latin1), 16))
    out.append("};")
    out.append(f"\nconst std::uint8_t kSingleBytePagesData[{len(all_pages)}][256] = {{")
    for n, page in enumerate(all_pages):
        out.append(f"  {{  // page {n}")
        out.append(hex_list(page, 16))
        out.append("  },")
    out.append("};\n\n}  // namespace\n")
    # The rows come after the pages they point to.
    defs = ["const SingleByteRow kAnsiRows[8] = {"] + [f"    {x}," for x in names] + ["};"]
    defs.append("const SingleByteRow kLatin1Row = {kLatin1Index, kSingleBytePagesData};")
    write("single_byte_tables.cc", out + defs)

    gb_cells = gb2312_decode()
    write_page("gb2312_tables.cc", "Gb2312", gb2312_encode(gb_cells),
               [("Gb2312Decode", gb_cells, range(0xA1, 0xF8), range(0xA1, 0xFF))])
    uhc_cells, uhc_enc = uhc()
    write_page("uhc_tables.cc", "Uhc", uhc_enc,
               [("UhcDecode", uhc_cells, range(0x81, 0xFE), range(0x41, 0xFF))])
    big5_cells, big5_enc = big5()
    write_page("big5_tables.cc", "Big5", big5_enc,
               [("Big5Decode", big5_cells, range(0xA1, 0xFA), range(0x40, 0xFF))])
    j208_cells, j208_enc = jis0208()
    jis_rows = range(0x21, 0x7F)
    # Shift_JIS codes straight from the unit, for the encoder's one look-up.
    sjis_enc = {u: jis_to_sjis(code) for u, code in j208_enc.items()}
    for u, code in sjis_enc.items():
        b = bytes([code >> 8, code & 0xFF])
        if code >> 8 not in SJIS_LEADS or sjis_to_jis(b[0], b[1]) != j208_enc[u]:
            sys.exit(f"Shift_JIS: U+{u:04X} does not round-trip through JIS")
    write_page("jis_tables.cc", "JisX0208", j208_enc,
               [("JisX0208Decode", j208_cells, jis_rows, jis_rows),
                ("JisX0212Decode", jis0212(), jis_rows, jis_rows)],
               [("ShiftJis", sjis_enc)])


if __name__ == "__main__":
    main()
