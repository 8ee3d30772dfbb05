// Synthesised sounds: two looping tunes and the effects, written as 16-bit
// mono PCM WAV files. Tunes are rendered into a circular buffer, so notes
// that ring past the end continue at the start and the loop is seamless.
#include "draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {
namespace {

// Builds each sound as a buffer of floating-point samples and returns it as a complete WAV file in
// memory. A recipe creates a Track with a rate and a length, adds notes by passing a voice (a
// function of the seconds since that note began), and calls wav() last. Notes are summed into the
// buffer, so they may overlap, and their amplitudes matter only relative to others in the same
// track, because wav() rescales the whole mix to a requested peak. Random parts start from fixed
// seeds, which keeps the output repeatable from run to run.
constexpr double kTau = 2.0 * M_PI;

// Holds one sound while it is being mixed. The length is fixed at construction, and the loop flag
// decides whether a note that runs past the end wraps round or is cut off.
class Track {
public:
    Track(int rate, double seconds, bool loop)
        : rate_(rate), loop_(loop), buf_(static_cast<std::size_t>(std::lround(rate * seconds)), 0.0) {}

    int rate() const { return rate_; }
    double seconds() const { return static_cast<double>(buf_.size()) / rate_; }

    // Adds `voice(t)` for t in [0, dur) seconds starting at `start`.
    template <typename Voice>
    void add(double start, double dur, Voice voice) {
        // Start and length are rounded to whole samples separately. At 22050 Hz a note at 0.5 s
        // begins at sample 11025, and its voice still receives t = 0 there.
        const long first = std::lround(start * rate_);
        const long count = std::lround(dur * rate_);
        const long size = static_cast<long>(buf_.size());
        for (long i = 0; i < count; ++i) {
            long at = first + i;
            // The remainder is taken twice because % keeps the sign of a negative index: with
            // 441000 samples, -1 becomes 440999. A looping track needs at least one sample, or
            // this would divide by zero.
            if (loop_)
                at = ((at % size) + size) % size;
            else if (at < 0 || at >= size)
                continue;
            // Calls the voice once per stored sample in rising time order, which the filters and
            // noise sources in stateful voices rely on. In a track that does not loop, samples
            // outside the buffer are skipped without calling the voice.
            buf_[static_cast<std::size_t>(at)] += voice(static_cast<double>(i) / rate_);
        }
    }

    QByteArray wav(double peak = 0.85) const {
        // The tiny starting value keeps the division below valid when the track is silent.
        double maxAbs = 1e-9;
        for (double s : buf_)
            maxAbs = std::max(maxAbs, std::abs(s));
        const double gain = peak / maxAbs;
        QByteArray out;
        // WAV fields are little-endian, so the bytes are written lowest first by shifting,
        // whatever the byte order of the machine running this.
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        auto u16 = [&](std::uint16_t v) {
            out.append(static_cast<char>(v & 0xFF));
            out.append(static_cast<char>(v >> 8));
        };
        const auto dataBytes = static_cast<std::uint32_t>(buf_.size() * 2);
        out.append("RIFF");
        // The RIFF size leaves out its own 8 leading bytes, so it is the 44-byte header less 8,
        // plus the samples. A 0.07 s track at 44100 Hz has 3087 samples, 6174 data bytes and a
        // RIFF size of 6210.
        u32(36 + dataBytes);
        out.append("WAVE");
        out.append("fmt ");
        u32(16);
        u16(1);  // PCM
        u16(1);  // mono
        u32(static_cast<std::uint32_t>(rate_));
        // Bytes per second, then bytes per sample frame, then bits per sample. All three follow
        // from one 16-bit channel and must change together if the format does.
        u32(static_cast<std::uint32_t>(rate_ * 2));
        u16(2);
        u16(16);
        out.append("data");
        u32(dataBytes);
        for (double s : buf_) {
            // Soft saturation rounds off the peaks, and the divisor makes an input of 1 come out
            // as exactly 1. Quieter parts are lifted a little: a peak of 0.8 ends up near 0.88 of
            // full scale.
            const double v = std::tanh(s * gain * 1.1) / std::tanh(1.1);
            // The clamp keeps the scaled value inside 16 bits. Going through the signed type first
            // preserves the two's complement bit pattern, so -1 is written as 0xFFFF.
            u16(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0))));
        }
        return out;
    }

private:
    int rate_;
    bool loop_;
    std::vector<double> buf_;
};

// Equal temperament around note 69 at 440 Hz: twelve steps up double the frequency, so 81 gives
// 880 Hz and 57 gives 220 Hz.
double midiHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Attack/decay envelope that reaches zero at `dur`.
double env(double t, double dur, double attack, double decay) {
    // A straight rise from 0 to 1 avoids the click of a note starting at full level.
    if (t < attack)
        return t / attack;
    // The exponential alone never reaches zero, so the last 20 ms are also scaled down in a
    // straight line: 10 ms before the end the factor is 0.5.
    const double fade = std::clamp((dur - t) / 0.02, 0.0, 1.0);
    return std::exp(-(t - attack) / decay) * fade;
}

// Soft plucked tone (a few harmonics, upper ones dying first).
auto pluck(double hz, double dur, double amp) {
    // The parameters are captured by value because the returned voice outlives this call. The
    // decay time scales with the note length, so a longer note also rings longer.
    return [=](double t) {
        const double e = env(t, dur, 0.004, dur * 0.35);
        return amp * e *
               (std::sin(kTau * hz * t) + 0.35 * std::exp(-t * 8) * std::sin(kTau * 2 * hz * t) +
                0.12 * std::exp(-t * 14) * std::sin(kTau * 3 * hz * t));
    };
}

// Wooden bar: fundamental plus a quickly fading fourth harmonic.
auto marimba(double hz, double dur, double amp) {
    return [=](double t) {
        // The decay is a fixed 0.18 s, unlike the plucked tone, so a longer duration adds hardly
        // any ring.
        const double e = env(t, dur, 0.002, 0.18);
        return amp * e * (std::sin(kTau * hz * t) + 0.4 * std::exp(-t * 40) * std::sin(kTau * 4 * hz * t));
    };
}

// Bell with inharmonic partials.
auto bell(double hz, double dur, double amp) {
    return [=](double t) {
        const double e = env(t, dur, 0.002, dur * 0.4);
        return amp * e *
               (std::sin(kTau * hz * t) + 0.5 * std::exp(-t * 3) * std::sin(kTau * 2.76 * hz * t) +
                0.25 * std::exp(-t * 6) * std::sin(kTau * 5.4 * hz * t) +
                0.12 * std::exp(-t * 10) * std::sin(kTau * 8.93 * hz * t));
    };
}

// Warm pad: detuned soft harmonics with slow attack and release.
auto pad(double hz, double dur, double amp) {
    return [=](double t) {
        // Rises over 0.4 s and falls over the last 0.5 s. The lower of the two ramps does not win
        // here; they multiply, so a note shorter than 0.9 s never reaches full level.
        const double a = std::min(1.0, t / 0.4) * std::min(1.0, (dur - t) / 0.5);
        double s = 0;
        // Three copies 0.3% apart drift in and out of phase, which gives a slow shimmer: at 440 Hz
        // the neighbours beat about 1.3 times a second. Dividing by 3 below averages them.
        for (double detune : {0.997, 1.0, 1.003})
            for (int n = 1; n <= 4; ++n)
                s += std::sin(kTau * hz * detune * n * t + n) / (n * n);
        return amp * std::max(0.0, a) * s / 3.0;
    };
}

auto bass(double hz, double dur, double amp) {
    return [=](double t) {
        const double e = env(t, dur, 0.006, 0.5);
        return amp * e * (std::sin(kTau * hz * t) + 0.25 * std::sin(kTau * 2 * hz * t));
    };
}

// Deterministic white noise shared by the percussion.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : rng_(seed) {}
    // Stretches and shifts the generator's value so that 0.5 maps to 0 and 0.25 to -0.5. Each call
    // advances the generator, so the order of calls determines the sound.
    double next() { return rng_.uniform() * 2.0 - 1.0; }

private:
    Rng rng_;
};

// Short high noise tick for shakers and hats (one-pole high-pass).
void shaker(Track& tr, double at, double amp, std::uint64_t seed) {
    Noise n(seed);
    double prev = 0, prevOut = 0;
    // Capturing by reference is fine because add() runs the voice to completion before the locals
    // go out of scope. The filter reacts to changes in its input: a constant 1 would give 0.7,
    // 0.49, 0.343 and so on towards silence.
    tr.add(at, 0.06, [&](double t) {
        const double x = n.next();
        const double y = 0.7 * (prevOut + x - prev);
        prev = x;
        prevOut = y;
        return amp * y * std::exp(-t * 70);
    });
}

void kick(Track& tr, double at, double amp) {
    tr.add(at, 0.25, [=](double t) {
        // The pitch drops quickly from 120 Hz towards 50 Hz, which gives the drum its thump.
        const double f = 50 + 70 * std::exp(-t * 30);
        return amp * std::exp(-t * 14) * std::sin(kTau * f * t);
    });
}

// Resonant band-pass noise burst: one hand clap.
void clapHit(Track& tr, double at, double amp, double centreHz, std::uint64_t seed) {
    Noise n(seed);
    // The pole radius sets how strongly the filter rings; it must stay below 1 or the output would
    // grow without limit. The angle uses the track's own rate, so the centre frequency is the same
    // at any sample rate.
    const double r = 0.97;
    const double w = kTau * centreHz / tr.rate();
    const double b1 = 2 * r * std::cos(w), b2 = -r * r;
    double y1 = 0, y2 = 0;
    tr.add(at, 0.08, [&](double t) {
        // Three 1.5 ms bursts, starting at 0, 4 and 8 ms with a quieter level between them,
        // imitate fingers landing one after another; from 12 ms on the sound decays. The burst
        // scales only the output, so the filter keeps ringing undisturbed.
        const double burst =
            (t < 0.012) ? (std::fmod(t, 0.004) < 0.0015 ? 1.0 : 0.3) : std::exp(-(t - 0.012) * 60);
        const double y = n.next() * (1 - r) * 4 + b1 * y1 + b2 * y2;
        y2 = y1;
        y1 = y;
        return amp * burst * y;
    });
}

// The score of one tune. The melody is placed by index, so it needs eight entries per chord bar to
// fill the loop: 8 bars take 64. Chords need at least three notes, since the arpeggio indexes the
// first three.
struct Song {
    double bpm;
    std::vector<std::vector<int>> chords;  // one chord (MIDI notes) per bar
    std::vector<int> melody;               // one MIDI note per eighth, 0 = rest
};

QByteArray menuMusic() {
    const Song song{96,
                    {{60, 64, 67},
                     {57, 60, 64},
                     {53, 57, 60},
                     {55, 59, 62},
                     {60, 64, 67},
                     {57, 60, 64},
                     {53, 57, 60},
                     {55, 59, 62}},
                    {76, 0,  79, 0, 81, 79, 76, 0, 72, 0, 76, 0,  74, 0, 72, 0,  69, 0, 72, 0,  74, 76,
                     74, 0,  74, 0, 0,  71, 74, 0, 79, 0, 76, 79, 81, 0, 79, 76, 72, 0, 69, 72, 76, 0,
                     74, 72, 69, 0, 77, 0,  76, 0, 74, 0, 72, 74, 71, 0, 74, 0,  67, 0, 0,  0}};
    const double beat = 60.0 / song.bpm;
    const double bar = 4 * beat;
    // At 96 beats a minute a bar lasts 2.5 s, so eight bars make a 20 s loop of 441000 samples.
    // The length must be a whole number of bars for the rhythm to carry on across the join.
    Track tr(22050, bar * static_cast<double>(song.chords.size()), true);
    for (std::size_t b = 0; b < song.chords.size(); ++b) {
        const double t0 = static_cast<double>(b) * bar;
        // Each chord lasts half a second beyond its bar, so its release overlaps the next chord's
        // attack. The last one wraps and fades under the first bar.
        for (int note : song.chords[b])
            tr.add(t0, bar + 0.5, pad(midiHz(note), bar + 0.5, 0.08));
        // The bass plays two octaves below the chord's first note, then a fifth and an octave
        // above that: for 60 the notes are 36, 43 and 48.
        const int root = song.chords[b][0] - 24;
        tr.add(t0, beat * 2, bass(midiHz(root), beat * 2, 0.35));
        tr.add(t0 + 2 * beat, beat * 1.5, bass(midiHz(root + 7), beat * 1.5, 0.28));
        tr.add(t0 + 3.5 * beat, beat * 0.5, bass(midiHz(root + 12), beat * 0.5, 0.2));
        // Every eighth gets its own seed, so no two ticks in the tune are identical; bar 0 uses
        // 900 to 907 and bar 1 starts at 908.
        for (int i = 0; i < 8; ++i)
            shaker(tr, t0 + i * beat / 2, i % 2 ? 0.05 : 0.03, 900 + b * 8 + i);
        // A soft marimba arpeggio under the tune.
        for (int i = 0; i < 4; ++i)
            tr.add(t0 + (i + 0.5) * beat, beat, marimba(midiHz(song.chords[b][i % 3] + 12), beat, 0.1));
    }
    for (std::size_t i = 0; i < song.melody.size(); ++i)
        if (song.melody[i]) {
            // Notes ring for three eighths and blend into the ones that follow; a rest only means
            // that no new note starts.
            const double dur = beat * 1.5;
            tr.add(static_cast<double>(i) * beat / 2, dur, pluck(midiHz(song.melody[i]), dur, 0.32));
        }
    return tr.wav(0.8);
}

QByteArray matchMusic() {
    const Song song{112,
                    {{57, 60, 64},
                     {53, 57, 60},
                     {60, 64, 67},
                     {55, 59, 62},
                     {57, 60, 64},
                     {53, 57, 60},
                     {60, 64, 67},
                     {55, 59, 62}},
                    {69, 0,  72, 76, 0,  74, 72, 0,  69, 0, 72, 77, 0,  76, 72, 0,  67, 0,  72, 76, 0,  79,
                     76, 0,  74, 0,  71, 67, 0,  71, 74, 0, 76, 0,  81, 0,  79, 76, 74, 72, 72, 0,  77, 0,
                     76, 72, 69, 0,  76, 74, 72, 0,  67, 0, 72, 0,  71, 0,  74, 0,  76, 0,  0,  0}};
    const double beat = 60.0 / song.bpm;
    const double bar = 4 * beat;
    Track tr(22050, bar * static_cast<double>(song.chords.size()), true);
    for (std::size_t b = 0; b < song.chords.size(); ++b) {
        const double t0 = static_cast<double>(b) * bar;
        const auto& chord = song.chords[b];
        for (int note : chord)
            tr.add(t0, bar + 0.3, pad(midiHz(note), bar + 0.3, 0.05));
        // Bouncing marimba bass in eighths.
        const int pattern[8] = {0, 12, 7, 12, 0, 12, 7, 10};
        for (int i = 0; i < 8; ++i) {
            const int note = chord[0] - 12 + pattern[i];
            tr.add(t0 + i * beat / 2, beat / 2 + 0.2,
                   marimba(midiHz(note), beat / 2 + 0.2, i % 2 ? 0.16 : 0.22));
        }
        // Kicks fall on beats one and three and the claps below on two and four, while the shaker
        // ticks sit halfway between the marimba eighths.
        kick(tr, t0, 0.45);
        kick(tr, t0 + 2 * beat, 0.4);
        for (int i = 0; i < 8; ++i)
            shaker(tr, t0 + (i + 0.5) * beat / 2, 0.05, 5000 + b * 8 + i);
        clapHit(tr, t0 + beat, 0.25, 1500, 7000 + b);
        clapHit(tr, t0 + 3 * beat, 0.25, 1500, 7100 + b);
    }
    for (std::size_t i = 0; i < song.melody.size(); ++i)
        if (song.melody[i]) {
            // Bell and pluck play the same note together, the bell adding brightness to the softer
            // tone.
            const double dur = beat;
            tr.add(static_cast<double>(i) * beat / 2, dur, bell(midiHz(song.melody[i]), dur, 0.16));
            tr.add(static_cast<double>(i) * beat / 2, dur, pluck(midiHz(song.melody[i]), dur, 0.14));
        }
    return tr.wav(0.8);
}

QByteArray click() {
    Track tr(44100, 0.07, false);
    Noise n(11);
    tr.add(0, 0.07, [&](double t) {
        // The tone slides from 2200 Hz down towards 1300 Hz, and a burst of noise lasting a few
        // milliseconds sharpens the start.
        const double f = 1300 + 900 * std::exp(-t * 120);
        const double attack = std::min(1.0, t / 0.001);
        return attack * (std::exp(-t * 90) * std::sin(kTau * f * t) + 0.25 * n.next() * std::exp(-t * 600));
    });
    return tr.wav(0.7);
}

QByteArray clap() {
    Track tr(22050, 2.8, false);
    // A short fanfare, then applause that thins out.
    const int fanfare[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        tr.add(i * 0.09, 1.2, bell(midiHz(fanfare[i]), 1.2, 0.25));
    Rng rng(31337);
    for (int i = 0; i < 90; ++i) {
        // The power above 1 crowds the claps towards the beginning: a random value of 0.5 lands at
        // about 0.84 s rather than halfway. Later claps are also quieter, with a fade of about
        // 0.68 at that point.
        const double at = 0.05 + 2.4 * std::pow(rng.uniform(), 1.6);
        const double fade = 1.0 - at / 2.6;
        clapHit(tr, at, 0.5 * fade * rng.range(0.5, 1.0), rng.range(900, 2200),
                100 + static_cast<std::uint64_t>(i));
    }
    return tr.wav(0.85);
}

QByteArray lose() {
    Track tr(22050, 2.2, false);
    // Four falling "wah" notes, the last one long with vibrato.
    const int notes[] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i) {
        const double dur = i == 3 ? 1.1 : 0.3;
        const double hz = midiHz(notes[i] - 12);
        tr.add(i * 0.32, dur, [=](double t) {
            // Only the last note wavers, by 1.2% at 5.5 Hz, and the vibrato grows in over the
            // first third of a second.
            const double vib = i == 3 ? 1.0 + 0.012 * std::sin(kTau * 5.5 * t) * std::min(1.0, t * 3) : 1.0;
            const double open = std::sin(M_PI * std::clamp(t / dur, 0.0, 1.0));
            double s = 0;
            for (int n = 1; n <= 9; ++n)
                s += std::sin(kTau * hz * vib * n * t) * std::pow(open, n * 0.6) / n;
            const double a = std::min(1.0, t / 0.02) * std::min(1.0, (dur - t) / 0.05);
            return 0.4 * a * s;
        });
    }
    return tr.wav(0.8);
}

QByteArray toss() {
    Track tr(44100, 1.0, false);
    Noise n(4242);
    double lp = 0;
    tr.add(0, 0.8, [&](double t) {
        // Whoosh: low-passed noise that swells and fades.
        lp += 0.08 * (n.next() - lp);
        return 0.9 * lp * std::sin(M_PI * t / 0.8);
    });
    auto ting = [](double amp) {
        return [=](double t) {
            // Each pair is a frequency in Hz and its strength. Higher partials die sooner: the
            // decay rate is about 5.4 at 2093 Hz and 9.3 at 7890 Hz.
            const double partials[][2] = {{2093, 1.0}, {5300, 0.5}, {7890, 0.3}, {3150, 0.35}};
            double s = 0;
            for (const auto& p : partials)
                s += p[1] * std::sin(kTau * p[0] * t) * std::exp(-t * (4 + p[0] / 1500));
            return amp * s * std::min(1.0, t / 0.001);
        };
    };
    tr.add(0.02, 0.9, ting(0.35));
    tr.add(0.62, 0.35, ting(0.12));
    return tr.wav(0.8);
}

QByteArray spinWheel() {
    const double total = 9.0;
    Track tr(22050, total + 0.2, false);
    // The wheel eases out over 9 s; one tick each time a sector edge passes
    // the pointer (8 edges a turn, nine turns).
    const int ticks = 72;
    for (int k = 0; k < ticks; ++k) {
        // Angle fraction a(t) = 1 - (1 - t/T)^3, so t = T (1 - (1 - a)^(1/3)).
        const double a = static_cast<double>(k) / ticks;
        // Ticks crowd together at first and spread out as the wheel slows: the first is at 0 s,
        // the 37th at about 1.86 s and the last at about 6.84 s. The fraction stays below 1, so no
        // tick falls on the final stop.
        const double at = total * (1.0 - std::cbrt(1.0 - a));
        tr.add(at, 0.03, [](double t) {
            return std::exp(-t * 220) * (std::sin(kTau * 2600 * t) * 0.6 + std::sin(kTau * 900 * t));
        });
    }
    return tr.wav(0.7);
}

QByteArray reward() {
    Track tr(44100, 1.6, false);
    const int notes[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i)
        tr.add(i * 0.075, 1.1, bell(midiHz(notes[i]), 1.1, 0.3));
    Rng rng(555);
    // Random high bells sparkle over the rising notes, each quieter than the one before, down to a
    // quarter of the first. The last starts at 1.07 s and ends at 1.57 s, just inside the track.
    for (int i = 0; i < 10; ++i)
        tr.add(0.35 + i * 0.08, 0.5, bell(midiHz(91 + rng.below(8)), 0.5, 0.1 * (1.0 - i / 12.0)));
    return tr.wav(0.8);
}

QByteArray alert() {
    Track tr(44100, 0.9, false);
    tr.add(0.0, 0.5, bell(midiHz(81), 0.5, 0.4));
    tr.add(0.16, 0.7, bell(midiHz(76), 0.7, 0.4));
    return tr.wav(0.75);
}

}  // namespace

// Each recipe owns its track and its generators, so these calls do not affect one another and one
// sound can be changed without altering the rest.
void makeSounds(Output& out) {
    out.saveBytes(QStringLiteral("Sounds/menu_music.wav"), menuMusic());
    out.saveBytes(QStringLiteral("Sounds/match_music.wav"), matchMusic());
    out.saveBytes(QStringLiteral("Sounds/click.wav"), click());
    out.saveBytes(QStringLiteral("Sounds/clap.wav"), clap());
    out.saveBytes(QStringLiteral("Sounds/lose.wav"), lose());
    out.saveBytes(QStringLiteral("Sounds/toss.wav"), toss());
    out.saveBytes(QStringLiteral("Sounds/spin_wheel.wav"), spinWheel());
    out.saveBytes(QStringLiteral("Sounds/reward.wav"), reward());
    out.saveBytes(QStringLiteral("Sounds/alert.wav"), alert());
}

}  // namespace assetgen
