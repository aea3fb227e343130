// Writes the game's sound effects and music loop as 16-bit mono WAV files into the folder
// given on the command line. Each sound is a few tones and noise bursts with envelopes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Samples per second; tone times are multiplied by it to get sample positions, and it also goes
// into the WAV header.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Square, Triangle, Noise };

// One voice of a sound. Times count from the start of the sound, so tones may overlap, and Render
// adds them together.
struct Tone {
    double start;     // seconds
    double length;    // seconds
    double f0, f1;    // pitch sweep, Hz (ignored by noise)
    Wave wave;
    double amp;
    double decay;     // exponential decay rate per second; 0 for a flat tone with soft edges
};

struct Sound {
    const char* name;
    std::vector<Tone> tones;
};

// Equal temperament: twelve semitones double the frequency, so 0 gives 440 Hz, 12 gives 880 Hz and
// 3 gives about 523 Hz.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Note i starts at i * step and rings for length, so a length greater than step makes the notes
// overlap. Each note keeps one pitch and shares a fixed decay of 6.
std::vector<Tone> Arpeggio(std::vector<int> notes, double step, double length, Wave wave, double amp) {
    std::vector<Tone> out;
    for (size_t i = 0; i < notes.size(); ++i) {
        double f = Note(notes[i]);
        out.push_back({i * step, length, f, f, wave, amp, 6});
    }
    return out;
}

std::vector<Sound> Sounds() {
    using W = Wave;
    // Each name becomes a file name in main, with ".wav" added. A tone reads start, length, f0,
    // f1, wave, amp, decay.
    std::vector<Sound> s = {
        // The order follows the game's sound list.
        {"Button", {{0, 0.08, 900, 650, W::Sine, 0.6, 40}}},
        {"HitBall", {{0, 0.12, 320, 180, W::Sine, 0.6, 30}, {0, 0.05, 0, 0, W::Noise, 0.25, 60}}},
        {"Arrow", {{0, 0.35, 400, 1600, W::Triangle, 0.4, 5}, {0, 0.35, 0, 0, W::Noise, 0.15, 8}}},
        {"CollectStar", Arpeggio({15, 19, 22, 27}, 0.07, 0.25, W::Sine, 0.4)},
        {"GameGoal", Arpeggio({3, 7, 10, 15, 19}, 0.1, 0.4, W::Triangle, 0.4)},
        {"GameStar1", {{0, 0.5, Note(15), Note(15), W::Sine, 0.5, 5}}},
        {"GameStar2", {{0, 0.5, Note(19), Note(19), W::Sine, 0.5, 5}}},
        {"GameStar3", {{0, 0.6, Note(22), Note(22), W::Sine, 0.5, 4}, {0, 0.6, Note(34), Note(34), W::Sine, 0.15, 6}}},
        {"GetGold", Arpeggio({14, 19}, 0.08, 0.25, W::Square, 0.25)},
        {"GetProp", Arpeggio({7, 11, 14, 19}, 0.06, 0.2, W::Triangle, 0.4)},
        {"go", {{0, 0.3, 440, 880, W::Square, 0.3, 4}}},
        {"ScoreUpdate", {{0, 0.05, 1400, 1400, W::Sine, 0.3, 60}}},
        {"UseProp", {{0, 0.3, 300, 900, W::Triangle, 0.45, 6}}},
        {"Win", Arpeggio({3, 7, 10, 15, 10, 15, 19}, 0.12, 0.5, W::Triangle, 0.4)},
        {"BubbleBlast", {{0, 0.15, 600, 200, W::Sine, 0.5, 25}, {0, 0.08, 0, 0, W::Noise, 0.35, 40}}},
        {"BubbleReBound", {{0, 0.2, 300, 520, W::Sine, 0.5, 12}}},
        {"ChangeBubble", {{0, 0.15, 0, 0, W::Noise, 0.3, 20}, {0, 0.15, 700, 1000, W::Sine, 0.2, 15}}},
        {"Coin", Arpeggio({14, 21}, 0.07, 0.2, W::Sine, 0.45)},
        {"EnergyBallBlast", {{0, 0.6, 0, 0, W::Noise, 0.6, 6}, {0, 0.5, 120, 40, W::Sine, 0.5, 5}}},
        {"EnergyBallGet", {{0, 0.4, 400, 1200, W::Sine, 0.4, 4}}},
        {"EnergyBallCharge", {{0, 0.8, 200, 900, W::Triangle, 0.35, 1}, {0.4, 0.4, 900, 1300, W::Sine, 0.2, 4}}},
        {"IceBlast", {{0, 0.3, 0, 0, W::Noise, 0.45, 12}, {0, 0.2, 2000, 1500, W::Sine, 0.2, 15}}},
        {"IceClear", {{0, 0.4, 1800, 1800, W::Sine, 0.35, 8}, {0.05, 0.35, 2400, 2400, W::Sine, 0.25, 9}}},
        {"Laser", {{0, 0.4, 1200, 300, W::Square, 0.3, 4}}},
        {"Lightning", {{0, 0.5, 0, 0, W::Noise, 0.55, 5}, {0, 0.2, 90, 60, W::Square, 0.3, 10}}},
        {"MissileBomb", {{0, 0.5, 0, 0, W::Noise, 0.6, 7}, {0, 0.4, 100, 40, W::Sine, 0.5, 6}}},
        {"MissileFly", {{0, 0.6, 0, 0, W::Noise, 0.3, 2}, {0, 0.6, 300, 700, W::Triangle, 0.2, 2}}},
        {"MissileJet", {{0, 0.4, 0, 0, W::Noise, 0.4, 3}}},
        {"Rocket", {{0, 0.5, 200, 1000, W::Triangle, 0.35, 3}, {0, 0.5, 0, 0, W::Noise, 0.25, 4}}},
        {"ShootBubble", {{0, 0.12, 500, 900, W::Sine, 0.5, 18}}},
        {"StarCoin1", {{0, 0.3, Note(19), Note(19), W::Sine, 0.45, 8}}},
        {"StarCoin2", {{0, 0.3, Note(24), Note(24), W::Sine, 0.45, 8}}},
        {"AirBubble", {{0, 0.15, 400, 1000, W::Sine, 0.45, 14}}},
        {"ChallengeWin", Arpeggio({-2, 3, 7, 10, 15, 19, 22}, 0.14, 0.6, W::Triangle, 0.4)},
    };
    // An eight-second music loop: a soft chord pad under a slow melody.
    Sound bgm{"BGM", {}};
    // Semitone offsets from A4, one chord per two-second bar: C major, F major, D minor, G major.
    const int chords[4][3] = {{-9, -5, -2}, {-4, 0, 3}, {-7, -4, 0}, {-2, 2, 5}};
    const int melody[16] = {3, 7, 10, 7, 8, 12, 15, 12, 7, 10, 12, 10, 10, 14, 17, 14};
    for (int bar = 0; bar < 4; ++bar) {
        // Decay 0 holds the pad level for the whole bar; only the soft edges in Render shape it.
        for (int n : chords[bar]) bgm.tones.push_back({bar * 2.0, 2.0, Note(n), Note(n), Wave::Triangle, 0.08, 0});
        for (int k = 0; k < 4; ++k) {
            double f = Note(melody[bar * 4 + k]);
            // Four melody notes fill a bar, one each half second. Each lasts 0.45 s, which leaves
            // a short gap before the next.
            bgm.tones.push_back({bar * 2.0 + k * 0.5, 0.45, f, f, Wave::Sine, 0.15, 3});
        }
    }
    s.push_back(bgm);
    return s;
}

// Gives one wave value between -1 and 1. The phase counts whole cycles, not radians. Noise ignores
// the phase and advances the caller's generator state instead.
double Sample(Wave wave, double phase, uint32_t& noise) {
    switch (wave) {
        case Wave::Sine: return std::sin(2 * kPi * phase);
        case Wave::Square: return std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0;
        case Wave::Triangle: {
            double p = std::fmod(phase, 1.0);
            // Starts at the top: p = 0 gives 1, p = 0.25 gives 0 and p = 0.5 gives -1, then it
            // climbs back.
            return 4 * std::fabs(p - 0.5) - 1;
        }
        case Wave::Noise:
            // A linear congruential step; it relies on unsigned arithmetic wrapping at 32 bits.
            noise = noise * 1664525u + 1013904223u;
            // Keeps the upper 24 bits, as the low bits of such a generator repeat quickly.
            // Dividing by 2^23 gives 0 up to just under 2, and the subtraction centres that on
            // zero.
            return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
    return 0;
}

// Mixes all tones in floating point, then scales the finished mix once. Scaling has to wait until
// every tone is in, since the peak is not known before.
std::vector<int16_t> Render(const Sound& sound) {
    double total = 0;
    for (const Tone& t : sound.tones) total = std::max(total, t.start + t.length);
    // The buffer ends with the tone that finishes last. The extra sample keeps it from being empty
    // when there are no tones; a 0.5 s sound gets 11026 samples.
    std::vector<double> mix(static_cast<size_t>(total * kRate) + 1, 0.0);
    // The fixed seed makes every run write the same noise. The state restarts for each sound but
    // carries on from one tone to the next within it.
    uint32_t noise = 12345;
    for (const Tone& t : sound.tones) {
        auto first = static_cast<size_t>(t.start * kRate);
        auto count = static_cast<size_t>(t.length * kRate);
        double phase = 0;
        // Start and length are truncated separately, so the second test keeps rounding from
        // carrying the index past the buffer.
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            double time = static_cast<double>(i) / kRate;
            double u = time / t.length;
            double f = t.f0 + (t.f1 - t.f0) * u;
            // Phase is summed step by step because the pitch changes. Using f * time instead would
            // sweep twice as far: a tone from 900 to 650 Hz would end sounding at 400 Hz.
            phase += f / kRate;
            double env = t.decay > 0 ? std::exp(-t.decay * time) : 1.0;
            // Fades in over 5 ms and out over 10 ms, the smallest of the three values winning. At
            // 2.5 ms into a long tone the factor is 0.5.
            double edge = std::min({1.0, time / 0.005, (t.length - time) / 0.01});  // no clicks
            mix[first + i] += t.amp * env * std::max(0.0, edge) * Sample(t.wave, phase, noise);
        }
    }
    // Overlapping notes may add up past full scale: bring the peak down instead of clipping.
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    // A peak of 1.2 gives a gain of 0.75. Mixes that stay at or below 0.9 keep their level, so
    // quiet sounds are not made louder.
    double gain = peak > 0.9 ? 0.9 / peak : 1.0;
    std::vector<int16_t> pcm(mix.size());
    // Full scale is 32000, inside the 16-bit limit of 32767, so the cast cannot overflow. A peak
    // of 0.9 becomes 28800.
    for (size_t i = 0; i < mix.size(); ++i) pcm[i] = static_cast<int16_t>(std::clamp(mix[i] * gain, -1.0, 1.0) * 32000);
    return pcm;
}

// WAV numbers are little-endian, so the low byte goes out first whatever the byte order of the
// machine.
void Put32(std::ofstream& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::ofstream& out, uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
}

// Writes a 44-byte header and then the samples. The sizes come from pcm up front, so nothing needs
// patching after the data is written.
bool WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& pcm) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    // This size covers everything after the field itself: 4 bytes of "WAVE", 24 of the format
    // chunk, 8 of the data chunk's header, then the samples.
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // Length of the format fields that follow, up to the bits per sample.
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    // Bytes per second: one channel at two bytes a sample. This, the block size and the bit depth
    // must change together if the sample format does.
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    for (int16_t s : pcm) Put16(out, static_cast<uint16_t>(s));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: sound_synth OUTPUT_FOLDER   (writes the game's short sounds there)\n";
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(usage, stdout);
        return 0;
    }
    // A folder named like an option is taken for a mistyped option, not made.
    if (argc != 2 || argv[1][0] == '-') {
        if (argc >= 2 && argv[1][0] == '-') std::fprintf(stderr, "sound_synth: unknown option %s\n", argv[1]);
        std::fputs(usage, stderr);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // A folder that already exists is not an error, and with ec passed in a failure is reported
    // below instead of thrown.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "sound_synth: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const Sound& s : Sounds()) {
        std::filesystem::path file = dir / (std::string(s.name) + ".wav");
        // The first failure ends the run with code 1, and the files already written stay. Code 2
        // is kept for a wrong command line.
        if (!WriteWav(file, Render(s))) {
            std::fprintf(stderr, "sound_synth: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
