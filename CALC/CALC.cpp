#include "CALC/CALC.hpp"

#include <cmath>
#include <string>

#include "CALC/error_tune.hpp"
#include "CALC/number_field.hpp"
#include "CALC/tape.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/printer.hpp"
#include "console/screen.hpp"
#include "console/speaker.hpp"
#include "console/windows.hpp"

namespace qw {
namespace {

constexpr int kHeight = 18;
constexpr int kWidth = 22;
constexpr int kFieldAttr = 112;  // black on white while a number is typed
constexpr int kDoubleLine = 2;
constexpr int kFirstPrinter = 1;

// 9.99e10 as single precision holds it: the largest total the window shows, either sign.
// Its negative in the "%" form of the picture still ends inside the frame.
constexpr double kLargestTotal = static_cast<double>(9.99e10f);

constexpr const char* kEntryPicture = "##########.##";
constexpr const char* kTotalPicture = "###########.##";
constexpr const char* kTapeTotalPicture = "###########.## *";
constexpr const char* kDivideByZeroTotal = "             \xEC";
constexpr int kTotalWidth = 14;
// Everything a step writes on a row ends on column left + 19, the frame being at left + 21:
// the widest figures are an entry of 10 000 000 000 ("%10000000000.00" from left + 5) and
// the largest negative total ("%-99899998208.00" from left + 4).
constexpr int kFigureEnd = 19;

constexpr const char* kTitle = "\xB5 Calculator \xC6";
constexpr const char* kTapeOffLabel = "\xB5 F7 for Printer \xC6";
constexpr const char* kTapeOnLabel = "\xCD\xCD\xCD\xCD\xCD\xB5 Print \xC6\xCD\xCD\xCD\xCD\xCD";
constexpr const char* kWaitingLabel = "\xB5 Turn printer on \xC6";
constexpr const char* kPromptLabel = "\xB5(A)nother / (Q)uit\xC6";
constexpr const char* kNewCalculationLabel = "\xCD\xB5 F7 for Printer \xC6\xCD";

// Print columns of the tape.
constexpr int kTapeOperatorColumn = 9;
constexpr int kTapeTotalColumn = 9;
constexpr int kTapeNumberColumn = 12;

constexpr int kEsc = 27;

char OperatorOf(int key) {
    switch (key) {
        case calckey::Plus:
            return '+';
        case calckey::Minus:
            return '-';
        case calckey::Times:
            return '*';
        case calckey::Divide:
            return '/';
        default:
            return '=';  // "=" and Enter
    }
}

class Calculator {
  public:
    Calculator(int top, int left, int foreground, int background)
        : top_(top),
          left_(left),
          bottom_(top + kHeight - 1),
          right_(left + kWidth - 1),
          firstRow_(top + 2),
          windowAttr_(MakeAttribute(foreground, background)) {}

    void Run() {
        Open();
        while (Calculate() == Ending::Prompt && AnotherWanted()) StartAnother();
        Close();
    }

  private:
    enum class Ending { Prompt, Close };

    void WriteAt(int row, int column, const std::string& text) {
        Locate(row, column);
        PrintColouredPageZero(text, windowAttr_);
    }

    // A figure fills its row up to left + kFigureEnd, so nothing of a wider one written there
    // before (the first number under its own total) stays behind.
    void WriteFigure(int row, int column, const std::string& text) {
        std::string padded = text;
        padded.resize(static_cast<std::size_t>(left_ + kFigureEnd - column + 1), ' ');
        WriteAt(row, column, padded);
    }

    void Open() {
        savedRow_ = CursorRow();
        savedColumn_ = CursorColumn();
        SaveRegionPageZero(top_, left_, bottom_, right_, savedCells_);
        ClearRegion(top_, left_, bottom_, right_, windowAttr_, ActivePage);
        DrawBox(top_, left_, bottom_, right_, kDoubleLine, windowAttr_, ActivePage);
        WriteAt(top_, left_ + 4, kTitle);
        WriteAt(bottom_, left_ + 2, kTapeOffLabel);
        tapeOn_ = false;
    }

    void Close() {
        if (tapeOn_) tape_.FinishLine();
        RestoreRegionPageZero(top_, left_, bottom_, right_, savedCells_);
        savedCells_ = {};
        Locate(savedRow_, savedColumn_);
    }

    // One calculation, from its first number to the prompt or to Esc.
    Ending Calculate() {
        operand_ = 0;
        total_ = 0;
        entryRow_ = firstRow_;
        for (;;) {
            ShowCursor();
            divideByZero_ = false;
            int key = 0;
            std::string text;
            int column = left_ + 5;
            EditNumberField(kFieldAttr, key, text, entryRow_, column);
            operand_ = ReadNumeral(text);
            if (key == calckey::F7) {
                SwitchTape();
                continue;
            }
            if (key == calckey::Esc) return Ending::Close;
            newOp_ = OperatorOf(key);
            ShowOperand();
            if (entryRow_ == firstRow_) {
                StartTotal();
                continue;
            }
            if (pendingOp_ == '=') {
                ShowTotal();
                return Ending::Prompt;
            }
            Combine();
            ShowTotal();
            if (key == calckey::Enter) return Ending::Prompt;
            NextEntryRow();
        }
    }

    void ShowOperand() {
        WriteFigure(entryRow_, left_ + 5, FormatPicture(operand_, kEntryPicture));
        ColourRegionOnPage(entryRow_, left_ + 3, entryRow_, left_ + 19, windowAttr_, ActivePage);
        if (tapeOn_)
            tape_.PrintFrom(kTapeNumberColumn, FormatPicture(operand_, kEntryPicture), true);
    }

    // The first number becomes the total; even Enter only opens the next row here.
    void StartTotal() {
        total_ = operand_;
        operand_ = 0;
        pendingOp_ = newOp_;
        entryRow_ = firstRow_ - 1;
        ShowTotal();
        NextEntryRow();
    }

    void Combine() {
        switch (pendingOp_) {
            case '+':
                total_ = total_ + operand_;
                break;
            case '-':
                total_ = total_ - operand_;
                break;
            case '*':
                total_ = total_ * operand_;
                break;
            case '/':
                if (operand_ != 0) {
                    total_ = total_ / operand_;
                } else {
                    total_ = 0;
                    divideByZero_ = true;
                }
                break;
            default:
                break;
        }
    }

    void ShowTotal() {
        const int resultRow = entryRow_ + 1;
        const bool first = resultRow == firstRow_;
        WriteAt(resultRow, left_ + 3, first ? " " : "=");
        // Written so that a NaN total counts as too large as well.
        if (!(std::fabs(total_) <= kLargestTotal)) {
            PlayTune(kErrorTune);
            WriteFigure(resultRow, left_ + 4, std::string(kTotalWidth, '%'));
        } else {
            WriteFigure(resultRow, left_ + 4,
                        divideByZero_ ? kDivideByZeroTotal : FormatPicture(total_, kTotalPicture));
            ColourRegionOnPage(resultRow, left_ + 2, resultRow, left_ + 19, windowAttr_,
                               ActivePage);
        }
        if (tapeOn_) {
            const std::string marker = first ? "  " : "= ";
            tape_.PrintFrom(kTapeTotalColumn,
                            marker + (divideByZero_ ? kDivideByZeroTotal
                                                    : FormatPicture(total_, kTapeTotalPicture)),
                            true);
        }
    }

    void NextEntryRow() {
        entryRow_ += 2;
        pendingOp_ = newOp_;
        if (entryRow_ > bottom_ - 2) {
            ScrollRegionUp(top_ + 2, left_ + 1, bottom_ - 1, right_ - 1, 2, ActivePage);
            entryRow_ = bottom_ - 2;
        }
        WriteAt(entryRow_, left_ + 3, std::string(1, newOp_));
        if (tapeOn_) tape_.PrintFrom(kTapeOperatorColumn, std::string(1, newOp_), false);
    }

    // Off at once; on only once the printer is ready. The printer is tested before any key
    // is looked at, so a key typed right after F7 stays for the number field when it is
    // ready. While it is not, a key ends the wait, is dropped and leaves the tape off; between
    // two tests the machine idles until a key or the next clock tick.
    void SwitchTape() {
        if (tapeOn_) {
            tapeOn_ = false;
            WriteAt(bottom_, left_ + 2, kTapeOffLabel);
            return;
        }
        for (;;) {
            const bool ready = PrinterReady(kFirstPrinter) != 0;
            HideCursor();
            WriteAt(bottom_, left_ + 2, kWaitingLabel);
            if (ready) break;
            if (!InKey().empty()) return;
        }
        tapeOn_ = true;
        WriteAt(bottom_, left_ + 2, kTapeOnLabel);
    }

    // True for "A"nother, false for "Q"uit, Esc, or a key typed before the prompt showed.
    bool AnotherWanted() {
        HideCursor();
        WriteAt(bottom_, left_ + 1, kPromptLabel);
        if (!TypedAheadKey().empty()) return false;
        for (;;) {
            const std::string pressed = InKey();
            if (pressed.size() != 1) continue;
            const char ch = pressed[0];
            if (ch == 'Q' || ch == 'q' || ch == kEsc) return false;
            if (ch == 'A' || ch == 'a') return true;
        }
    }

    // A tape that is on keeps printing, so its label says so.
    void StartAnother() {
        ClearRegion(top_ + 1, left_ + 1, bottom_ - 1, right_ - 1, windowAttr_, ActivePage);
        WriteAt(bottom_, left_ + 1, kNewCalculationLabel);
        if (tapeOn_) WriteAt(bottom_, left_ + 2, kTapeOnLabel);
    }

    const int top_, left_, bottom_, right_, firstRow_, windowAttr_;
    int savedRow_ = 1, savedColumn_ = 1;
    CellBuffer savedCells_;
    PrinterTape tape_;
    bool tapeOn_ = false;
    bool divideByZero_ = false;
    double operand_ = 0;
    double total_ = 0;
    char newOp_ = '=';
    char pendingOp_ = '=';
    int entryRow_ = 0;
};

}  // namespace

void CALC(int top, int left, int foreground, int background) {
    Calculator calculator(top, left, foreground, background);
    calculator.Run();
}

}  // namespace qw
