// Windows, boxes and screen save/restore: rectangle operations on the text screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qw {

// Saved cells, one element per cell in reading order: low byte the character, high byte
// the attribute. The save routines size it to the rectangle.
using CellBuffer = std::vector<std::uint16_t>;

void DrawBox(int top, int left, int bottom, int right, int style, int attribute, int page);
void SaveRegion(int top, int left, int bottom, int right, CellBuffer& buffer);  // pointer hidden
void RestoreRegion(int top, int left, int bottom, int right, const CellBuffer& buffer);
void SaveRegionPageZero(int top, int left, int bottom, int right, CellBuffer& buffer);
void RestoreRegionPageZero(int top, int left, int bottom, int right, const CellBuffer& buffer);
void ScrollRegionUp(int top, int left, int bottom, int right, int lines, int page);
// Prints rowCount strings from items[0] on, one per row from the cursor, characters
// firstChar .. firstChar + width - 1 of each, padded to width. Strings missing from the
// span print as blanks.
void PrintArrayWindow(std::span<const std::string> items, int rowCount, int firstChar, int width,
                      int attribute, int page);

}  // namespace qw
