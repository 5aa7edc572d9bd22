// Screen output: coloured text straight into the cells of the text screen, without moving
// the cursor or changing the console's colour; and the console's own cursor and output.
// Rows and columns are 1-based. Integers are 16-bit values as the callers pass them.
#pragma once

#include <string>

#include "pc/machine/adapter_codes.hpp"

namespace qw {

namespace adapter = pc::adapter;  // the adapter codes by name, for the modules

constexpr int KeepAttribute = 255;  // write characters only (also -1)
constexpr int ActivePage = -1;
constexpr int ConsoleColour = 7;  // light grey on black, never changed

// ---- functions -------------------------------------------------------------------------
// The AdapterCode 1-11, tested once per run; every output routine asks for it first.
int DetectAdapter();
int MakeAttribute(int foreground, int background);
int PeekByte(int segment, int offset);
// The machine's controller is the monochrome one (the BIOS data area says so).
bool MonochromeController();

// ---- the screen as the BIOS reports it ------------------------------------------------
void GetVideoState(int& mode, int& page, int& pageBytes, int& rowCount, int& columnCount);
void ReadScreenText(int row, int column, std::string& buffer);  // page 0

// ---- string output ----------------------------------------------------------------------
void PrintColoured(const std::string& text, int attribute);  // at the cursor; pointer hidden
void PrintColouredOnPage(const std::string& text, int attribute, int page);
void PrintColouredPageZero(const std::string& text, int attribute);
void PrintAt(const std::string& text, int row, int column, int attribute);

// ---- rectangles -------------------------------------------------------------------------
void ColourRegion(int top, int left, int bottom, int right, int attribute);  // pointer hidden
void ColourRegionOnPage(int top, int left, int bottom, int right, int attribute, int page);
void ClearRegion(int top, int left, int bottom, int right, int attribute, int page);

// ---- the console: cursor, clearing and ordinary output in the console colour ----------
void Locate(int row, int column);  // the cursor of the active page
int CursorRow();
int CursorColumn();
void ShowCursor();
void HideCursor();
bool CursorShown();
void SetCursorShape(int firstLine, int lastLine);
void ClearConsole();  // every cell blank in colour 7, cursor to (1, 1)
// Writes at the cursor in colour 7 and moves the cursor past the text; past column 80 it
// goes on at the next row, past row 25 the screen scrolls up.
void ConsolePrint(const std::string& text);
void ConsoleNewLine();  // cursor to column 1 of the next row (scrolling at the bottom)

}  // namespace qw
