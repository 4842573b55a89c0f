/*
 * Checks the clock signal the processor writes, through ProcessorFixture, which sets a play-head
 * position and returns a processed block as a vector. Positions are in quarter notes, so at 120
 * bpm and 44100 Hz one tick of 1/24 quarter lasts 918.75 samples, and pulse starts are 918 or 919
 * samples apart. Tests cover where pulses begin after a start, stop, loop jump or repeated
 * position. They also cover how missing or unusable host time is treated and that only output
 * channels are written.
 */
#include "ProcessorFixture.h"

#include <cmath>

using namespace output;

namespace
{
    // At 44100 Hz and 120 bpm a quarter note lasts 22050 samples.
    constexpr double tick = 1.0 / 24.0;

    // Checks each gap between consecutive starts from index from up to index to, stopping early if
    // starts runs out. Whole ticks give gaps of 918 or 919, half ticks 459 or 460.
    void expectIntervals (const std::vector<int>& starts, size_t from, size_t to, int low, int high)
    {
        for (auto k = from + 1; k < to && k < starts.size(); ++k)
        {
            const auto gap = starts[k] - starts[k - 1];
            EXPECT_TRUE (gap == low || gap == high) << "gap " << gap << " before pulse " << k;
        }
    }
}

//==============================================================================
struct StartCase
{
    const char* name;
    double ppq, barStart;
    uint32_t index;
    int numSamples;
    std::vector<int> firstPulses;
};

class TransportStart  : public ::testing::TestWithParam<StartCase> {};

TEST_P (TransportStart, FirstPulsesFollowTheBarAndTheTickGrid)
{
    const auto& c = GetParam();
    ProcessorFixture f;
    // Only one byte is handed over, read from the address of index.
    f.processor.setStateInformation (&c.index, 1);
    f.play (c.ppq, c.barStart);

    const auto signal = f.process (c.numSamples);
    expectWellFormed (signal);

    const auto starts = pulseStarts (signal);

    // An empty firstPulses means no pulse at all in the block. Otherwise only the first listed
    // starts are compared.
    if (c.firstPulses.empty())
    {
        EXPECT_TRUE (starts.empty());
    }

    ASSERT_GE (starts.size(), c.firstPulses.size());

    for (size_t k = 0; k < c.firstPulses.size(); ++k)
        EXPECT_EQ (starts[k], c.firstPulses[k]) << "pulse " << k;
}

// AtTickHalf starts half a tick in, so the next tick is 459.375 samples away, at sample 460.
// CountIn starts at −0.05 quarter, 1102.5 samples before the bar line, giving pulses at the first
// samples after 1102.5 and 2021.25.
INSTANTIATE_TEST_SUITE_P (Processor, TransportStart, ::testing::Values (
    StartCase { "OnTheBarLine",        0.0,             0.0, 6, 5000,   { 0, 919, 1838, 2757, 3676 } },
    StartCase { "AtTickHalf",          0.5 * tick,      0.0, 6, 2000,   { 460, 1379 } },
    StartCase { "AtTickSevenAndAHalf", 7.5 * tick,      0.0, 6, 82000,  { 81310 } },
    StartCase { "CountIn",             -0.05,           0.0, 6, 3000,   { 1103, 2022 } },
    StartCase { "OneQuarterBar",       2.0,             0.0, 0, 1000,   { 1, 919 } },  // 48 ticks end a hair after 2.0
    StartCase { "HostBarRestartsLongBar", 8.0,          8.0, 30, 1000,  { 0, 919 } },
    StartCase { "LongBarNotAtHostBar", 6.0,             4.0, 30, 30000, {} }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (ProcessorSignal, StartOnTheBarLineWritesThePulseThenAlternatesFromPlus)
{
    ProcessorFixture f;
    f.play (0.0);
    const auto s = f.process (100);

    // A pulse begins pulseFirst, pulsePeak and ends with 0 at sample 96. Idle alternation then
    // starts at +idle on sample 97.
    EXPECT_EQ (s[0], pulseFirst);
    EXPECT_EQ (s[1], pulsePeak);
    EXPECT_EQ (s[96], 0.0f);
    EXPECT_EQ (s[97], idle);
    EXPECT_EQ (s[98], -idle);
    EXPECT_EQ (s[99], idle);
}

TEST (ProcessorSignal, StartAtTickSixCatchesUpAtTwiceTheRateUntilTickTwelve)
{
    ProcessorFixture f;
    f.play (2.5 * tick);
    const auto starts = pulseStarts (f.process (20000));

    // Starting 2.5 ticks in, tick 6 is 3.5 × 918.75 = 3215.6 samples away, at sample 3216. Pulses
    // then come every 459.375 samples, giving 3216 + 11 × 459.375 ≈ 8269. Pulse 12 lands on tick
    // 12 at 3216 + 6 × 918.75 ≈ 8729, where whole-tick gaps resume.
    ASSERT_GE (starts.size(), 16u);
    EXPECT_EQ (starts[0], 3216);
    EXPECT_EQ (starts[11], 8269);
    EXPECT_EQ (starts[12], 8729);
    expectIntervals (starts, 0, 12, 459, 460);
    expectIntervals (starts, 12, starts.size(), 918, 919);
}

TEST (ProcessorSignal, StopMidPulseThenStartInsideATickWritesAWholePulseAtOnce)
{
    ProcessorFixture f;
    f.play (0.0);
    // Stops 50 samples into the first pulse.
    f.process (50);
    f.stop();
    f.process (10);

    f.play (4.0 + 0.5 * tick, 4.0);
    const auto s = f.process (2000);
    expectWellFormed (s);
    // The restart half a tick into bar 4 writes a whole pulse at 0, then follows ticks at 460 and
    // 1379.
    EXPECT_EQ (pulseStarts (s), (std::vector<int> { 0, 460, 1379 }));
    EXPECT_EQ (s[0], pulseFirst);
}

TEST (ProcessorSignal, StoppedBlockAlternatesFromMinusAndStopsTheClock)
{
    ProcessorFixture f;
    f.play (0.0);
    f.process (2000);

    f.stop();
    EXPECT_EQ (f.process (5), (std::vector<float> { -idle, idle, -idle, idle, -idle }));

    // A clock that still ran would pulse at tick 8; a waiting one sees no start tick.
    f.play (4.0 + 7.5 * tick, 4.0);
    const auto s = f.process (2000);
    expectWellFormed (s);
    EXPECT_TRUE (pulseStarts (s).empty());
}

TEST (ProcessorSignal, StartAtTickZeroAfterAStoppedCatchUpRunsAtTheNormalRate)
{
    ProcessorFixture f;
    // Tick 6 begins a catch-up. The stop before tick 12 must end it, so the restart on the bar
    // line shows only whole-tick gaps.
    f.play (6.0 * tick);
    f.process (1500);          // catch-up under way, stopped before tick 12
    f.stop();
    f.process (16);

    f.play (4.0, 4.0);
    const auto starts = pulseStarts (f.process (12000));
    ASSERT_GE (starts.size(), 12u);
    expectIntervals (starts, 0, starts.size(), 918, 919);
}

TEST (ProcessorSignal, ZeroTempoHoldsThePosition)
{
    {
        ProcessorFixture f;
        // Tempo 0 on the bar line keeps the position on tick 0, so a new pulse starts every 98
        // samples.
        f.play (0.0, 0.0, 0.0);
        const auto s = f.process (400);
        expectWellFormed (s);
        EXPECT_EQ (pulseStarts (s), (std::vector<int> { 0, 98, 196, 294, 392 }));
    }
    {
        ProcessorFixture f;
        // At 0.3 tick with tempo 0 the position never reaches a tick.
        f.play (0.3 * tick, 0.0, 0.0);
        const auto s = f.process (400);
        expectWellFormed (s);
        EXPECT_TRUE (pulseStarts (s).empty());
    }
}

TEST (ProcessorSignal, ConsecutiveBlocksContinueOneAnother)
{
    ProcessorFixture whole, pieces;
    whole.play (0.0);
    const auto expected = whole.process (3000);

    std::vector<float> joined;

    for (int start = 0; start < 3000; start += 1000)
    {
        // start / 22050 is the quarter-note position of that sample, so each piece is told where
        // the whole run would be.
        pieces.play (start / 22050.0);
        const auto part = pieces.process (1000);
        joined.insert (joined.end(), part.begin(), part.end());
    }

    // Idle alternation restarts at + in every block; pulses line up exactly.
    EXPECT_EQ (pulseStarts (joined), pulseStarts (expected));
}

TEST (ProcessorSignal, RepeatedHostPositionContinuesFromTheLastBlock)
{
    ProcessorFixture whole, repeated;
    whole.play (4.0, 4.0);
    auto expected = whole.process (2000);

    repeated.play (4.0, 4.0);
    auto first = repeated.process (1000);
    auto second = repeated.process (1000);  // the host hands out 4.0 again
    auto third = repeated.process (1000);

    // The second block begins inside the pulse from 919, so it starts at 0, then 1838 − 1000 =
    // 838. The third block's pulse is at 2757 − 2000 = 757.
    EXPECT_EQ (pulseStarts (second), (std::vector<int> { 0, 838 }));   // 0: the pulse from 919 goes on
    EXPECT_EQ (pulseStarts (third), (std::vector<int> { 757 }));

    first.insert (first.end(), second.begin(), second.end());
    EXPECT_EQ (pulseStarts (first), pulseStarts (expected));
}

TEST (ProcessorSignal, LoopJumpKeepsTheGridAndTheNextBlockRecoversFromAStaleBarLine)
{
    ProcessorFixture f;
    f.play (4.0, 4.0, 120.0, true);
    f.process (22050);                                  // running, ends at 5.0

    // Jump back to mid-tick; ticks count from the last whole quarter note.
    f.play (2.0 + 0.5 * tick, 4.0, 120.0, true);
    auto s = f.process (1000);
    expectWellFormed (s);
    // Half a tick past quarter 2, the next tick is 459.375 samples away, at sample 460.
    EXPECT_EQ (pulseStarts (s), (std::vector<int> { 460 }));

    // Bar-relative start is negative: the clock runs on the fractional position.
    f.play (2.0 + 0.5 * tick + 1000.0 / 22050.0, 4.0, 120.0, true);
    s = f.process (1000);
    expectWellFormed (s);
    // On the same grid, tick 1379 falls at 1379 − 1000 = 379.
    EXPECT_EQ (pulseStarts (s), (std::vector<int> { 379 }));

    // Cleared after one use: the same stale bar line now idles.
    f.play (2.0 + 0.5 * tick + 2000.0 / 22050.0, 4.0, 120.0, true);
    s = f.process (1000);
    EXPECT_TRUE (pulseStarts (s).empty());
}

TEST (ProcessorSignal, LoopJumpToANegativePositionIdles)
{
    ProcessorFixture f;
    f.play (4.0, 4.0, 120.0, true);
    f.process (1000);

    // A position before zero: no pulse in 1000 samples.
    f.play (-1.0, 0.0, 120.0, true);
    const auto s = f.process (1000);
    expectWellFormed (s);
    EXPECT_TRUE (pulseStarts (s).empty());
}

TEST (ProcessorSignal, EmptyBlockAndMissingOutputsStillAdvanceTheClock)
{
    ProcessorFixture f;
    f.play (0.0);
    EXPECT_TRUE (f.process (0).empty());

    // The buses off: nothing to copy into, nor any channel of ours to touch, but
    // the pulse started here...
    juce::AudioProcessor::BusesLayout none;
    none.inputBuses.add (juce::AudioChannelSet::disabled());
    none.outputBuses.add (juce::AudioChannelSet::disabled());
    ASSERT_TRUE (f.processor.setBusesLayout (none));
    // With both buses off, the returned samples stay at 0.5, so nothing was written.
    EXPECT_EQ (f.process (50), std::vector<float> (50, 0.5f));

    // ...goes on at its 51st sample once there are outputs again.
    f.processor.enableAllBuses();
    f.play (50.0 / 22050.0);
    const auto s = f.process (60);
    // Sample 0 here is pulse sample 50. The pulse then reaches its 0 at 50 + 46 = 96, as in a
    // whole pulse, and idles from 47.
    EXPECT_EQ (s[0], (float) (0.9358 * (double) 0.95f));
    EXPECT_EQ (s[46], 0.0f);
    EXPECT_TRUE (isIdle (s[47]));
}

TEST (ProcessorSignal, BlocksLongerThanPreparedAreBuiltInPieces)
{
    // Prepared for 5000-sample and 333-sample blocks. Both must give identical 5000-sample blocks,
    // playing and then stopped.
    ProcessorFixture big (44100.0, 5000), small (44100.0, 333);

    for (auto* f : { &big, &small })
        f->play (2.5 * tick);

    const auto expected = big.process (5000);
    EXPECT_EQ (small.process (5000), expected);

    for (auto* f : { &big, &small })
        f->stop();

    EXPECT_EQ (small.process (5000), big.process (5000));
}

// Channels past the outputs are the host's input buffers, handed through by the wrapper.
TEST (ProcessorSignal, AllOutputChannelsCarryTheSignalAndOtherChannelsAreLeftAlone)
{
    ProcessorFixture f;
    f.play (0.0);

    // All four channels start at 0.3. Channels 0 and 1 must carry the same signal, while 2 and 3
    // keep 0.3.
    juce::AudioBuffer<float> buffer (4, 200);
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.3f, 200);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    f.processor.processBlock (buffer, midi);

    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
        EXPECT_EQ (buffer.getSample (2, i), 0.3f);
        EXPECT_EQ (buffer.getSample (3, i), 0.3f);
    }

    EXPECT_EQ (buffer.getSample (0, 0), pulseFirst);
    // The MIDI buffer keeps its single event.
    EXPECT_EQ (midi.getNumEvents(), 1);
}

//==============================================================================
TEST (ProcessorHostTime, WithoutTimeTheBlockIsStopped)
{
    const std::vector<float> stopped { -idle, idle, -idle, idle };

    // A fixture with no position set, one with a null play head, and one recording but not
    // playing. Only the last counts as running and starts a pulse.
    ProcessorFixture noPosition;
    EXPECT_EQ (noPosition.process (4), stopped);

    ProcessorFixture noPlayHead;
    noPlayHead.processor.setPlayHead (nullptr);
    EXPECT_EQ (noPlayHead.process (4), stopped);

    ProcessorFixture recording;
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (120.0);
    info.setPpqPosition (0.0);
    info.setPpqPositionOfLastBarStart (0.0);
    info.setIsRecording (true);
    recording.playHead.position = info;
    EXPECT_EQ (recording.process (4)[0], pulseFirst);
}

TEST (ProcessorHostTime, UnsetFieldsReadAsZero)
{
    // No tempo: the position stands still at 0, on a tick, so pulses repeat.
    ProcessorFixture f;
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    f.playHead.position = info;

    // With only isPlaying set, tempo and position read as 0. The position stays on tick 0, so
    // pulses restart every 98 samples, as with a zero tempo.
    EXPECT_EQ (pulseStarts (f.process (200)), (std::vector<int> { 0, 98, 196 }));
}

TEST (ProcessorHostTime, UnpreparedProcessorWritesSilence)
{
    // Never prepared: the block is silenced, overwriting the 0.5 in channel 0.
    QuernelAudioProcessor p;
    p.enableAllBuses();
    juce::AudioBuffer<float> buffer (2, 16);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 16);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 16), 0.0f);
}

//==============================================================================
struct HostileCase
{
    const char* name;
    double sampleRate, bpm, ppq, barStart;
    float parameter;
};

class HostileHostTime  : public ::testing::TestWithParam<HostileCase> {};

TEST_P (HostileHostTime, WritesOnlyClockSamples)
{
    const auto& c = GetParam();
    ProcessorFixture f (c.sampleRate, 256);
    // Parameter 0 gets the case's value, including negative and above-range ones.
    f.processor.setParameter (0, c.parameter);

    for (int block = 0; block < 4; ++block)
    {
        // The position moves one quarter per block and the fourth argument alternates. The last
        // block is 1000 samples, longer than the 256 prepared.
        f.play (c.ppq + block, c.barStart, c.bpm, block % 2 == 1);

        // Each sample must be idle or a finite value from 0 to pulsePeak. A NaN fails
        // std::isfinite.
        for (auto x : f.process (block == 3 ? 1000 : 256))
            ASSERT_TRUE (isIdle (x) || (std::isfinite (x) && x >= 0.0f && x <= pulsePeak)) << x;
    }
}

constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P (Processor, HostileHostTime, ::testing::Values (
    HostileCase { "NanTempo",          44100.0, notANumber,    0.0,     0.0,   0.2f },
    HostileCase { "InfiniteTempo",     44100.0, infinity,    0.0,     0.0,   0.2f },
    HostileCase { "NegativeTempo",     44100.0, -120.0, 1.0,     0.0,   0.2f },
    HostileCase { "HugeTempo",         44100.0, 1e300,  0.0,     0.0,   0.2f },
    HostileCase { "NanPosition",       44100.0, 120.0,  notANumber,     0.0,   0.2f },
    HostileCase { "InfinitePosition",  44100.0, 120.0,  infinity,     0.0,   0.2f },
    HostileCase { "MinusInfPosition",  44100.0, 120.0,  -infinity,    0.0,   0.2f },
    HostileCase { "HugePosition",      44100.0, 120.0,  1e300,   0.0,   0.2f },
    HostileCase { "BeyondIntPosition", 44100.0, 120.0,  3e9,     0.0,   0.2f },
    HostileCase { "NanBarStart",       44100.0, 120.0,  1.0,     notANumber,   0.2f },
    HostileCase { "HugeBarStart",      44100.0, 120.0,  1.0,     -1e300, 0.2f },
    HostileCase { "ZeroSampleRate",    0.0,     120.0,  0.0,     0.0,   0.2f },
    HostileCase { "NegativeSampleRate", -1.0,   120.0,  0.0,     0.0,   0.2f },
    HostileCase { "HugestIndex",       44100.0, 120.0,  0.0,     0.0,  -0.04f },
    HostileCase { "IndexAboveItems",   44100.0, 120.0,  0.0,     0.0,   10.0f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (ProcessorHostTime, OddBlockSizesIncludingNoneAnnounced)
{
    // 0 and −5 announce no usable block size, 1 and 7 tiny ones. Each must still give pulses at 0
    // and 919 within 1000 samples.
    for (int prepared : { 0, -5, 1, 7 })
    {
        ProcessorFixture f (44100.0, prepared);
        f.play (0.0);
        const auto s = f.process (1000);
        EXPECT_EQ (pulseStarts (s), (std::vector<int> { 0, 919 })) << "prepared " << prepared;
        expectWellFormed (s);
    }
}
