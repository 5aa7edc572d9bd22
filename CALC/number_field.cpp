/*
 * Edits a number directly in the screen cells, which hold the real content; text_ is a copy read
 * back after a key has changed them. Run waits for a key, Act carries it out, and the Next it
 * returns decides whether the copy is refreshed or the entry is tested for leaving. Key handlers
 * may push the cursor one column outside the field, because WaitForKey pulls it back before the
 * next key.
 */
#include "CALC/number_field.hpp"

#include <string>

#include "CALC/error_tune.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "console/speaker.hpp"

namespace qw {
namespace {

constexpr int kFieldWidth = 13;
// Thirteen cells can hold 9999999999999, so width alone does not keep an entry within this limit;
// 10000000000 passes, 10000000001 is refused.
constexpr double kLargestEntry = 10'000'000'000.0;

namespace scan {
constexpr int F7 = 65, Home = 71, Left = 75, Right = 77, End = 79, Ins = 82, Del = 83;
}

// What the key asks of the editing loop: read the field back from the screen, just wait
// for the next key, or try to leave with the key code set.
enum class Next { ReadBack, Wait, Check };

class NumberField {
  public:
    NumberField(int attr, int row, int column)
        : attr_(attr), row_(row), fieldStart_(column), fieldEnd_(column + kFieldWidth - 1) {}

    void Run(int& key, std::string& text, int& column) {
        column_ = column;
        HideCursor();
        WriteAt(fieldStart_, std::string(kFieldWidth, ' '));
        // Reading back first fills text_ before any key, so an operator pressed at once returns 13
        // blanks, which read as 0.
        Next next = Next::ReadBack;
        for (;;) {
            if (next == Next::ReadBack) ReadBack();
            // A refused entry falls through to the next key with its text and cursor unchanged. F7
            // and Esc take this test too.
            if (next == Next::Check && Acceptable()) break;
            next = Act(WaitForKey());
        }
        key = key_;
        text = text_;
        column = column_;
    }

  private:
    void WriteAt(int column, const std::string& characters) {
        Locate(row_, column);
        PrintColouredPageZero(characters, attr_);
    }

    void ReadBack() {
        text_.assign(kFieldWidth, ' ');
        ReadScreenText(row_, fieldStart_, text_);
    }

    // The text of the field from a screen column on, up to (not including) another.
    std::string TextBetween(int fromColumn, int toColumn) const {
        // Del in the last column asks for an empty range, leaving just the blank to be written.
        if (toColumn <= fromColumn) return {};
        return text_.substr(static_cast<std::size_t>(fromColumn - fieldStart_),
                            static_cast<std::size_t>(toColumn - fromColumn));
    }

    char CharAt(int column) const { return text_[static_cast<std::size_t>(column - fieldStart_)]; }

    std::string WaitForKey() {
        // CharAt and TextBetween subtract fieldStart_ without checking, so the column has to be
        // inside the field before a key is acted on.
        if (column_ > fieldEnd_) column_ = fieldEnd_;
        if (column_ < fieldStart_) column_ = fieldStart_;
        Locate(row_, column_);
        ShowCursorShape();
        ShowCursor();
        std::string pressed;
        while (pressed.empty()) pressed = InKey();
        return pressed;
    }

    // Overwrite: a thin line; insert: a block.
    void ShowCursorShape() { SetCursorShape(insertMode_ ? 0 : 7, 7); }

    bool Acceptable() {
        if (ReadNumeral(text_) <= kLargestEntry) return true;
        PlayTune(kErrorTune);
        return false;
    }

    Next Act(const std::string& pressed) {
        // Extended keys arrive as a NUL followed by a scan code; the unsigned cast keeps codes
        // above 127 from turning negative.
        if (pressed.size() == 2 && pressed[0] == '\0')
            return ActOnExtended(static_cast<unsigned char>(pressed[1]));
        return ActOnCharacter(pressed[0]);
    }

    Next Finish(int code) {
        key_ = code;
        return Next::Check;
    }

    Next ActOnExtended(int scanCode) {
        switch (scanCode) {
            case scan::F7:
                return Finish(calckey::F7);
            case scan::End:
                // Lands just after the last character: four filled cells give fieldStart_ + 4,
                // while a full field gives fieldEnd_ + 1, clamped later.
                column_ = fieldStart_ + LastFilledPosition();
                return Next::ReadBack;
            case scan::Home:
                column_ = fieldStart_;
                return Next::ReadBack;
            case scan::Ins:
                insertMode_ = !insertMode_;
                ShowCursorShape();
                return Next::Wait;
            case scan::Del:
                DeleteAtCursor();
                return Next::ReadBack;
            case scan::Right:
                ++column_;
                return Next::Wait;
            case scan::Left:
                --column_;
                return Next::Wait;
            default:
                return Next::Wait;
        }
    }

    Next ActOnCharacter(char ch) {
        switch (ch) {
            case '+':
                return Finish(calckey::Plus);
            case '-':
                return Finish(calckey::Minus);
            case '*':
                return Finish(calckey::Times);
            case '/':
                return Finish(calckey::Divide);
            case '=':
                return Finish(calckey::Equals);
            case 27:
                return Finish(calckey::Esc);
            case 13:
                return Finish(calckey::Enter);
            case 8:
                RubOut();
                return Next::ReadBack;
            default:
                if ((ch >= '0' && ch <= '9') || ch == '.') Type(ch);
                return Next::ReadBack;
        }
    }

    // Position (1-13) of the last character that is not blank, 0 for a blank field.
    int LastFilledPosition() const {
        const std::size_t last = text_.find_last_not_of(' ');
        return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
    }

    // The tail moves one cell left, and the added blank clears the last cell, which would
    // otherwise show its character twice.
    void DeleteAtCursor() { WriteAt(column_, TextBetween(column_ + 1, fieldEnd_ + 1) + " "); }

    // Rubs out the character left of the cursor; in the last column the character under the
    // cursor goes first. What stands right of the cursor stays where it is.
    void RubOut() {
        if (column_ == fieldStart_) return;
        if (column_ == fieldEnd_) {
            // In a full field the first Backspace blanks the thirteenth cell and the cursor stays;
            // the second finds it blank and clears the twelfth.
            if (CharAt(fieldEnd_) == ' ') column_ = fieldEnd_ - 1;
        } else {
            --column_;
        }
        WriteAt(column_, " ");
    }

    void Type(char ch) {
        const int typedAt = column_;
        WriteAt(typedAt, std::string(1, ch));
        ++column_;
        // text_ still holds the field as it was before this key, so the old characters from
        // typedAt on are written one cell further right. Typing 9 on the 2 of 123 gives 1923; a
        // character in the last cell drops out.
        if (insertMode_ && column_ <= fieldEnd_) WriteAt(column_, TextBetween(typedAt, fieldEnd_));
    }

    int attr_;
    int row_;
    int fieldStart_;
    int fieldEnd_;
    int column_ = 0;
    // Each EditNumberField call builds a new field, so every entry starts in overwrite mode.
    bool insertMode_ = false;
    int key_ = 0;
    std::string text_;
};

}  // namespace

void EditNumberField(int attr, int& key, std::string& text, int row, int& column) {
    NumberField field(attr, row, column);
    field.Run(key, text, column);
}

}  // namespace qw
