#include "TEXTIN2/TEXTIN2.hpp"

#include <algorithm>

#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "console/speaker.hpp"

namespace qw {
namespace {

constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEsc = 27;

enum class Outcome { Continue, Finish };

// The working state of one edit. Positions are 1-based cells of the field; work always
// holds exactly fieldLength characters, of which the first length are the text proper.
class FieldEditor {
  public:
    FieldEditor(const std::string& original, int fieldLength, bool digitsOnly, bool upperCase,
                int attribute)
        : original_(original),
          fieldLength_(fieldLength),
          digitsOnly_(digitsOnly),
          upperCase_(upperCase),
          attribute_(attribute),
          row_(CursorRow()),
          firstColumn_(CursorColumn()) {
        int mode = 0, page = 0, pageBytes = 0, rows = 0;
        GetVideoState(mode, page, pageBytes, rows, lastColumn_);
    }

    void Begin() {
        DetectController();
        Restart(original_);
    }

    // Only typed keys end the edit: a paste that fills the field leaves the cursor just past
    // it, open, until a typed key moves it.
    void Run() {
        for (;;) {
            if (insertMode_ && length_ < position_) SetInsertMode(false);
            if (position_ > fieldLength_ && !heldOpen_) break;
            bool pasted = false;
            const std::string key = InFieldKey(pasted);
            if (key.empty()) continue;
            const Outcome outcome = pasted ? Paste(key) : Dispatch(key);
            if (outcome == Outcome::Finish) break;
        }
        SetInsertMode(false);
        HideCursor();
    }

    std::string Text() const { return work_.substr(0, static_cast<std::size_t>(length_)); }
    int ExitKey() const { return exitKey_; }

  private:
    char& Cell(int position) { return work_[static_cast<std::size_t>(position - 1)]; }

    void DetectController() { colourController_ = !MonochromeController(); }

    // Start with a text that fits: show it padded to the field, in overtype, from cell 1.
    void Restart(const std::string& initial) {
        work_ = initial;
        exitKey_ = exitkey::Accept;
        position_ = 1;
        length_ = static_cast<int>(work_.size());
        work_.resize(static_cast<std::size_t>(fieldLength_), ' ');
        heldOpen_ = false;
        MoveCursor();
        PrintFrom(1, fieldLength_);
        ShowCursor();
        SetInsertMode(false);
    }

    void SetInsertMode(bool on) {
        insertMode_ = on;
        const int last = colourController_ ? 7 : 13;
        if (on) {
            SetCursorShape(0, last);
        } else {
            SetCursorShape(last - 1, last);
        }
    }

    // A field that reaches the last column leaves the cursor on that column, never past it.
    void MoveCursor() { Locate(row_, std::min(firstColumn_ + position_ - 1, lastColumn_)); }

    // Prints cells first..last of work; the cursor must stand on cell first.
    void PrintFrom(int first, int last) {
        if (last < first) return;
        PrintColouredOnPage(work_.substr(static_cast<std::size_t>(first - 1),
                                         static_cast<std::size_t>(last - first + 1)),
                            attribute_, ActivePage);
    }

    // A pasted character goes in as typed text, but never ends the edit; one the field does
    // not take drops the rest of the paste with one refusal.
    Outcome Paste(const std::string& key) {
        const int code = static_cast<unsigned char>(key[0]);
        if (key.size() >= 2 || code < ' ' || !HasRoom() || !Takes(code)) {
            RefusePaste();
            return Outcome::Continue;
        }
        Character(code, true);
        heldOpen_ = position_ > fieldLength_;
        return Outcome::Continue;
    }

    Outcome Dispatch(const std::string& key) {
        if (key.size() >= 2) return Extended(static_cast<unsigned char>(key[1]));
        const int code = static_cast<unsigned char>(key[0]);
        if (code < ' ') return Control(code);
        if (!Takes(code)) {
            PlayTune(kRefusalTune);
            return Outcome::Continue;
        }
        // Typing the last cell ends the edit, so only after a paste can a typed character
        // find the field full: it has no cell then.
        if (!HasRoom()) {
            PlayTune(kRefusalTune);
            return Outcome::Continue;
        }
        return Character(code, false);
    }

    bool Takes(int code) const { return !digitsOnly_ || (code >= '0' && code <= '9'); }
    bool HasRoom() const {
        return insertMode_ ? length_ < fieldLength_ : position_ <= fieldLength_;
    }

    Outcome Leave(int exitKey) {
        exitKey_ = exitKey;
        return Outcome::Finish;
    }

    Outcome Extended(int scanCode) {
        if (scan::IsFunctionKey(scanCode)) return Leave(scanCode);
        switch (scanCode) {
            case scan::ShiftTab:
            case scan::Up:
                return Leave(exitkey::Back);
            case scan::Down:
                return Outcome::Finish;
            case scan::AltC:
                SetInsertMode(false);
                Restart("");
                break;
            case scan::AltR:
                DetectController();
                Restart(original_);
                break;
            case scan::Home:
                MoveTo(1);
                break;
            case scan::Left:
                if (position_ == 1) return Leave(exitkey::Back);
                MoveTo(position_ - 1);
                break;
            case scan::Right:
                MoveTo(position_ + 1);
                break;
            case scan::End:
                MoveTo(length_ + 1);
                break;
            case scan::Ins:
                ToggleInsert();
                break;
            case scan::Del:
                DeleteAtCursor();
                break;
            case scan::CtrlLeft:
                WordLeft();
                break;
            case scan::CtrlRight:
                WordRight();
                break;
            case scan::CtrlEnd:
                ClearToEnd();
                break;
            default:
                break;
        }
        return Outcome::Continue;
    }

    Outcome Control(int code) {
        switch (code) {
            case kBackspace:
                if (position_ > 1) {
                    MoveTo(position_ - 1);
                    DeleteAtCursor();
                }
                return Outcome::Continue;
            case kTab:
            case kEnter:
                return Outcome::Finish;
            case kEsc:
                return Leave(exitkey::Esc);
            default:
                return Outcome::Continue;
        }
    }

    // A character the field takes, with room for it.
    Outcome Character(int code, bool pasted) {
        if (upperCase_ && code >= 'a' && code <= 'z') code &= ~0x20;
        const char typed = static_cast<char>(code);
        PrintColouredOnPage(std::string(1, typed), attribute_, ActivePage);
        MoveTo(position_ + 1);
        const bool full = insertMode_ ? Insert(typed) : Overtype(typed);
        return full && !pasted ? Outcome::Finish : Outcome::Continue;
    }

    // The cursor has already moved past the typed cell. True when that filled the field.
    bool Overtype(char typed) {
        Cell(position_ - 1) = typed;
        length_ = std::max(length_, position_ - 1);
        return length_ == fieldLength_ && length_ < position_;
    }

    // Insert is only on while the text is shorter than the field, so the cell that drops
    // off the end is always a padding blank.
    bool Insert(char typed) {
        ++length_;
        work_.insert(static_cast<std::size_t>(position_ - 2), 1, typed);
        work_.pop_back();
        PrintFrom(position_, length_);
        return length_ == fieldLength_;
    }

    void MoveTo(int position) {
        position_ = position;
        heldOpen_ = false;
        MoveCursor();
    }

    void ToggleInsert() {
        if (insertMode_) {
            SetInsertMode(false);
        } else if (position_ <= length_ && length_ < fieldLength_) {
            SetInsertMode(true);
        }
    }

    void DeleteAtCursor() {
        if (position_ > length_) return;
        work_.erase(static_cast<std::size_t>(position_ - 1), 1);
        work_.push_back(' ');
        PrintFrom(position_, fieldLength_);
        --length_;
    }

    void ClearToEnd() {
        if (position_ > length_) return;
        for (int p = position_; p <= length_; ++p) Cell(p) = ' ';
        PrintFrom(position_, length_);
        length_ = position_ - 1;
    }

    // Back over the blanks before the cursor, then over the word before them.
    void WordLeft() {
        int p = position_;
        while (p > 1 && Cell(p - 1) == ' ') --p;
        while (p > 1 && Cell(p - 1) != ' ') --p;
        MoveTo(p);
    }

    // Past the rest of this word and the blanks after it; stays put when no word follows.
    void WordRight() {
        int p = position_;
        while (p <= length_ && Cell(p) != ' ') ++p;
        while (p <= length_ && Cell(p) == ' ') ++p;
        if (p <= length_) MoveTo(p);
    }

    const std::string original_;
    const int fieldLength_;
    const bool digitsOnly_;
    const bool upperCase_;
    const int attribute_;
    const int row_;
    const int firstColumn_;
    int lastColumn_ = 80;

    std::string work_;
    int position_ = 1;
    int length_ = 0;
    int exitKey_ = exitkey::Accept;
    bool insertMode_ = false;
    bool heldOpen_ = false;  // a paste filled the field: the cursor past it does not end the edit
    bool colourController_ = true;
};

}  // namespace

void TEXTIN2(std::string& text, int fieldLength, int digitsOnly, int upperCase, int& exitKey,
             int attribute) {
    exitKey = exitkey::Accept;
    if (static_cast<int>(text.size()) > fieldLength) return;  // no edit at all
    FieldEditor editor(text, fieldLength, digitsOnly != 0, upperCase != 0, attribute);
    editor.Begin();
    editor.Run();
    text = editor.Text();
    exitKey = editor.ExitKey();
}

}  // namespace qw
