/*
 * Turns drawings made of letters into the pixels of one wide bitmap. Each drawing is a set of text
 * rows, one letter a pixel, and Colour maps a letter to its colour value. ToolBarStrip goes
 * through the drawings image by image, row by row, and writes each pixel to its place in a strip
 * where the pictures stand side by side. The sizes come from the header's constants, so the table,
 * the loops and the strip must agree with them. Nothing is cached: each call builds a new vector,
 * which the caller owns.
 */
#include "addressbook/viewer/tool_bar_pictures.h"

#include <array>
#include <cstddef>

namespace mfd::bookview {
namespace {

using Picture = std::array<const char*, kToolPictureHeight>;

// One letter a pixel; '.' is the buttons' face.
std::uint32_t Colour(char letter) {
  // Letters are case sensitive: 'g' is the grey of a machine's body, 'G' the green of a plus or a
  // tick. The default covers '.' and also every letter without a case of its own, so a mistyped
  // letter shows up as a hole in the button's face colour and not as an error. A new colour needs
  // a case here before a drawing can use it.
  switch (letter) {
    case 'k': return 0x000000;  // outline
    case 'w': return 0xFFFFFF;  // paper
    case 'g': return 0x808080;  // machine body
    case 'd': return 0x404040;  // machine shade
    case 's': return 0xF0C090;  // face
    case 'b': return 0x2050C0;  // clothes
    case 'r': return 0xC02020;  // clothes, the cross
    case 'G': return 0x10A010;  // plus, arrows, tick
    case 'n': return 0x906030;  // clipboard, handle
    case 'c': return 0x80C0F0;  // glass
    default: return 0xC0C0C0;
  }
}

// The position in this table is the picture's position in the strip, so the drawings must keep the
// order of the bar's buttons; swapping two entries swaps the pictures on their buttons. Each entry
// needs 17 rows of 21 letters. The compiler rejects a row or a picture too many, but one too few
// leaves null pointers that ToolBarStrip would read through. It doesn't check the length of a row
// either: a shorter one would be read past its end, and the tail of a longer one is ignored.
const Picture kPictures[kToolPictureCount] = {
    // New Contact: a person and a plus.
    {
        ".....................",
        ".....................",
        ".......kkkk......G...",
        "......kssssk.....G...",
        "......kssssk...GGGGG.",
        "......kssssk.....G...",
        ".......kkkk......G...",
        ".....kkbbbbkk........",
        "....kbbbbbbbbk.......",
        "....kbbbbbbbbk.......",
        "....kbbbbbbbbk.......",
        "....kbbbbbbbbk.......",
        "....kkkkkkkkkk.......",
        ".....................",
        ".....................",
        ".....................",
        ".....................",
    },
    // New Group: two people and a plus.
    {
        ".....................",
        ".................G...",
        "....kkk..........G...",
        "...ksssk..kkk..GGGGG.",
        "...ksssk.ksssk...G...",
        "....kkk..ksssk...G...",
        "..kkrrrkkksssk.......",
        ".krrrrrkkkkkk........",
        ".krrrrkbbbbbbk.......",
        ".krrrrkbbbbbbbk......",
        ".krrrrkbbbbbbbk......",
        ".kkkkkkbbbbbbbk......",
        "......kbbbbbbbk......",
        "......kkkkkkkkk......",
        ".....................",
        ".....................",
        ".....................",
    },
    // Copy: two sheets.
    {
        ".....................",
        "..kkkkkkk............",
        "..kwwwwwkk...........",
        "..kwkkkwkwk..........",
        "..kwwwwwkkkkkkkk.....",
        "..kwkkkkkwwwwwwkk....",
        "..kwwwwwkwkkkkwkwk...",
        "..kwkkkkkwwwwwwkkkk..",
        "..kwwwwwkwkkkkkkwwk..",
        "..kwkkkkkwwwwwwwwwk..",
        "..kwwwwwkwkkkkkkkwk..",
        "..kkkkkkkwwwwwwwwwk..",
        "........kwkkkkkkkwk..",
        "........kwwwwwwwwwk..",
        "........kkkkkkkkkkk..",
        ".....................",
        ".....................",
    },
    // Paste: a sheet on a clipboard.
    {
        ".....................",
        ".......kkkkk.........",
        "...nnnkggggnknnn.....",
        "..nnnnkkkkkkknnnn....",
        "..nnnnnnnnnnnnnnn....",
        "..nnnnnnnkkkkkkkkk...",
        "..nnnnnnnkwwwwwwwkk..",
        "..nnnnnnnkwkkkkkwkwk.",
        "..nnnnnnnkwwwwwwwkkkk",
        "..nnnnnnnkwkkkkkkwwwk",
        "..nnnnnnnkwwwwwwwwwwk",
        "..nnnnnnnkwkkkkkkkkwk",
        "..nnnnnnnkwwwwwwwwwwk",
        "...nnnnnnkwkkkkkkkkwk",
        ".........kwwwwwwwwwwk",
        ".........kkkkkkkkkkkk",
        ".....................",
    },
    // Properties: a window of fields.
    {
        ".....................",
        "..kkkkkkkkkkkkkkkkk..",
        "..kbbbbbbbbbbbbbwbk..",
        "..kkkkkkkkkkkkkkkkk..",
        "..kwwwwwwwwwwwwwwwk..",
        "..kwkkkkwwkkkkkkkwk..",
        "..kwwwwwwwwwwwwwwwk..",
        "..kwkkkkwwkkkkkkwwk..",
        "..kwwwwwwwwwwwwwwwk..",
        "..kwkkkkwwkkkkkkkwk..",
        "..kwwwwwwwwwwwwwwwk..",
        "..kwkkkkwwkkkkwwwwk..",
        "..kwwwwwwwwwwwwwwwk..",
        "..kkkkkkkkkkkkkkkkk..",
        ".....................",
        ".....................",
        ".....................",
    },
    // Delete: a red cross.
    {
        ".....................",
        ".....................",
        ".....rr.......rr.....",
        ".....rrr.....rrr.....",
        "......rrr...rrr......",
        ".......rrr.rrr.......",
        "........rrrrr........",
        ".........rrr.........",
        "........rrrrr........",
        ".......rrr.rrr.......",
        "......rrr...rrr......",
        ".....rrr.....rrr.....",
        ".....rr.......rr.....",
        ".....................",
        ".....................",
        ".....................",
        ".....................",
    },
    // Find: a magnifying glass.
    {
        ".....................",
        "......kkkkk..........",
        "....kkwwcwwkk........",
        "....kwwcccwwk........",
        "...kwcccccccwk.......",
        "...kwccccccwwk.......",
        "...kwcccccwwwk.......",
        "...kwccccwwwwk.......",
        "....kwcccwwwk........",
        "....kkwwwwwkkn.......",
        "......kkkkk.nnn......",
        ".............nnn.....",
        "..............nnn....",
        "...............nnn...",
        "................nn...",
        ".....................",
        ".....................",
    },
    // Refresh: a turning arrow.
    {
        ".....................",
        "........GGGGG........",
        "......GGGGGGGGG..G...",
        ".....GGG.....GGGGG...",
        "....GGG.......GGGG...",
        "....GG.......GGGGG...",
        "...GGG...............",
        "...GG................",
        "...GG................",
        "...GG................",
        "...GGG..........GG...",
        "....GG..........GG...",
        "....GGG........GGG...",
        ".....GGG......GGG....",
        "......GGGGGGGGGG.....",
        "........GGGGGG.......",
        ".....................",
    },
    // Select Fax: a fax machine.
    {
        ".....................",
        ".......kkkkkkkk......",
        ".......kwwwwwwk......",
        ".......kwkkkkwk......",
        ".......kwwwwwwk......",
        "...kkkkkwkkkwwkkkk...",
        "..kgggggggggggggggk..",
        "..kggkkkkkkkgggggdk..",
        "..kggkwwwwwkgkgkgdk..",
        "..kggkkkkkkkgggggdk..",
        "..kggggggggggkgkgdk..",
        "..kgggggggggggggggk..",
        "..kggggggggggkgkgdk..",
        "..kkkkkkkkkkkkkkkkk..",
        "...kk...........kk...",
        ".....................",
        ".....................",
    },
    // Select E-Mail: an envelope.
    {
        ".....................",
        ".....................",
        ".....................",
        "..kkkkkkkkkkkkkkkkk..",
        "..kkwwwwwwwwwwwwwkk..",
        "..kwkwwwwwwwwwwwkwk..",
        "..kwwkwwwwwwwwwkwwk..",
        "..kwwwkwwwwwwwkwwwk..",
        "..kwwwwkwwwwwkwwwwk..",
        "..kwwwwwkkwkkwwwwwk..",
        "..kwwwwkwwkwwkwwwwk..",
        "..kwwwkwwwwwwwkwwwk..",
        "..kwwkwwwwwwwwwkwwk..",
        "..kkkkkkkkkkkkkkkkk..",
        ".....................",
        ".....................",
        ".....................",
    },
    // Selection: a list with a tick.
    {
        ".....................",
        "..kkkkkkkkkkkkkkk....",
        "..kwwwwwwwwwwwwwk....",
        "..kwkkkkkkkkkkwwk....",
        "..kwwwwwwwwwwwwwk...G",
        "..kwkkkkkkkkkwwwk..GG",
        "..kwwwwwwwwwwwwwk.GGG",
        "..kwkkkkkkkkkkwwkGGG.",
        "..kwwwwwwwwwwwwwGGG..",
        "..kwkkkkkkkwGwwGGG...",
        "..kwwwwwwwwwGGGGGk...",
        "..kwkkkkkkkkwGGGwk...",
        "..kwwwwwwwwwwwGwwk...",
        "..kkkkkkkkkkkkkkkk...",
        ".....................",
        ".....................",
        ".....................",
    },
};

}  // namespace

std::vector<std::uint32_t> ToolBarStrip() {
  constexpr int kStripWidth = kToolPictureWidth * kToolPictureCount;
  // With 11 pictures of 21 by 17 the strip is 231 pixels wide and holds 231 * 17 = 3927 values.
  // They start as zero, which is black, and the loops below overwrite each of them once.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kStripWidth * kToolPictureHeight));
  for (int image = 0; image < kToolPictureCount; ++image) {
    for (int y = 0; y < kToolPictureHeight; ++y) {
      // The row pointer is fetched once for the 21 pixels that follow. Image and y pick the text,
      // x the letter in it.
      const char* row = kPictures[image][static_cast<std::size_t>(y)];
      for (int x = 0; x < kToolPictureWidth; ++x) {
        // One line of the strip runs through all the pictures, so moving down a row adds the
        // strip's width and not the picture's. For image 2, the two sheets, at x = 3 and y = 1 the
        // index is 1 * 231 + 2 * 21 + 3 = 276; the letter there is 'k', so the pixel becomes
        // 0x000000.
        pixels[static_cast<std::size_t>(y * kStripWidth + image * kToolPictureWidth + x)] = Colour(row[x]);
      }
    }
  }
  return pixels;
}

}  // namespace mfd::bookview
