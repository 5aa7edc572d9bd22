// The music notation: L length, O octave, < > octave down/up, A-G notes with # + - and an
// optional length and dots, N note number (0 a rest), P pause, T tempo, MN ML MS styles.
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine/machine.hpp"

namespace qw::pc {

namespace {

constexpr int kTopNote = 84;
constexpr int kMiddleA = 46;  // note 37 is middle C, so A above it (440 Hz) is 46

// Equal temperament, A = 440 Hz, notes 1 to 12 (the lowest octave); each octave above
// doubles them. A table, not pow: the program then needs no maths library, whose loading
// alone costs some 400 KiB of resident memory.
constexpr std::array<double, 12> kLowestOctave{32.70319566257483, 34.64782887210901,
                                               36.70809598967594, 38.890872965260115,
                                               41.20344461410875, 43.653528929125486,
                                               46.2493028389543,  48.999429497718666,
                                               51.91308719749314, 55.0,
                                               58.27047018976124, 61.7354126570155};
static_assert(kLowestOctave[(kMiddleA - 1) % 12] * (1 << ((kMiddleA - 1) / 12)) == 440.0);

// note is 1 to kTopNote.
double NoteFrequency(int note) {
    const auto index = static_cast<std::size_t>(note - 1);
    return kLowestOctave[index % 12] * static_cast<double>(1U << (index / 12));
}

class TuneParser {
  public:
    explicit TuneParser(const std::string& tune) : tune_(tune) {}

    std::vector<ToneStep> Parse() {
        while (at_ < tune_.size()) Command(Upper(tune_[at_++]));
        return std::move(steps_);
    }

  private:
    static char Upper(char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }

    void Command(char c) {
        switch (c) {
            case 'L':
                SetIfInRange(length_, 1, 64);
                break;
            case 'O':
                SetIfInRange(octave_, 0, 6);
                break;
            case 'T':
                SetIfInRange(tempo_, 32, 255);
                break;
            case '<':
                if (octave_ > 0) --octave_;
                break;
            case '>':
                if (octave_ < 6) ++octave_;
                break;
            case 'N':
                NoteNumber();
                break;
            case 'P':
                Pause();
                break;
            case 'M':
                Style();
                break;
            default:
                if (c >= 'A' && c <= 'G') Letter(c);
                break;  // anything else is skipped
        }
    }

    std::optional<int> Number() {
        if (at_ >= tune_.size() || !std::isdigit(static_cast<unsigned char>(tune_[at_]))) {
            return std::nullopt;
        }
        int value = 0;
        while (at_ < tune_.size() && std::isdigit(static_cast<unsigned char>(tune_[at_]))) {
            if (value < 100000) value = value * 10 + (tune_[at_] - '0');
            ++at_;
        }
        return value;
    }

    void SetIfInRange(int& target, int low, int high) {
        const std::optional<int> value = Number();
        if (value && *value >= low && *value <= high) target = *value;
    }

    // Dots past the fifth are read but lengthen the note no more: unbounded, a long run of
    // them made the length infinite (and NaN with the legato style).
    double Dots() {
        constexpr int kMaxDots = 5;
        double factor = 1.0;
        for (int dots = 0; at_ < tune_.size() && tune_[at_] == '.'; ++dots, ++at_) {
            if (dots < kMaxDots) factor *= 1.5;
        }
        return factor;
    }

    double Seconds(int length) const { return (4.0 / length) * (60.0 / tempo_); }

    void Letter(char letter) {
        static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        int note = octave_ * 12 + kSemitones[letter - 'A'] + 1;
        if (at_ < tune_.size() && (tune_[at_] == '#' || tune_[at_] == '+')) {
            ++note;
            ++at_;
        } else if (at_ < tune_.size() && tune_[at_] == '-') {
            --note;
            ++at_;
        }
        int length = length_;
        const std::optional<int> own = Number();
        if (own && *own >= 1 && *own <= 64) length = *own;
        const double seconds = Seconds(length) * Dots();
        if (note < 1 || note > kTopNote) return;  // off the scale: nothing sounds
        Tone(NoteFrequency(note), seconds);
    }

    void NoteNumber() {
        const std::optional<int> note = Number();
        const double seconds = Seconds(length_) * Dots();
        if (!note || *note > kTopNote) return;
        if (*note == 0) {
            Rest(seconds);
        } else {
            Tone(NoteFrequency(*note), seconds);
        }
    }

    void Pause() {
        const std::optional<int> length = Number();
        if (!length || *length < 1 || *length > 64) return;
        Rest(Seconds(*length) * Dots());
    }

    void Style() {
        if (at_ >= tune_.size()) return;
        switch (Upper(tune_[at_])) {
            case 'N':
                soundFraction_ = 7.0 / 8.0;
                break;
            case 'L':
                soundFraction_ = 1.0;
                break;
            case 'S':
                soundFraction_ = 3.0 / 4.0;
                break;
            default:
                break;  // foreground/background play alike here
        }
        ++at_;
    }

    void Tone(double frequency, double seconds) {
        steps_.push_back({frequency, seconds * soundFraction_, seconds * (1.0 - soundFraction_)});
    }

    void Rest(double seconds) { steps_.push_back({0.0, 0.0, seconds}); }

    const std::string& tune_;
    std::size_t at_ = 0;
    int length_ = 4;
    int octave_ = 4;
    int tempo_ = 120;
    double soundFraction_ = 7.0 / 8.0;
    std::vector<ToneStep> steps_;
};

}  // namespace

std::vector<ToneStep> ParseTune(const std::string& tune) {
    return TuneParser(tune).Parse();
}

}  // namespace qw::pc
