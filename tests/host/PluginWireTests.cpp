/*
 * Drives the built plug-in through its raw VST 2.4 entry points with a VstHost, checking behaviour
 * against the opcodes and byte offsets of VstWire.h. Each test switches an instance on with sample
 * rate, block size and then mainsChanged. It installs a callback that answers the host's time
 * question with a record the test rewrites before every process call, and reads the clock from
 * output 1 with output::pulseStarts. A second instance fed the same time often serves as the
 * reference whose output must match. The groups cover a time record at a page edge read in a child
 * process, bypass, speaker arrangements with pin properties, and the vendor-specific
 * class-identifier query.
 */
#include "PluginFixture.h"
#include "VstWire.h"
#include "../processor/ClockSignal.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

// Every number and offset here comes from VstWire.h, never from the header the
// plug-in is built with.

namespace
{
    // Announced with setBlockSize and passed to every process call. At 918.75 samples per tick, a
    // 512-sample block holds at most one pulse start.
    constexpr int blockLength = 512;

    /** Fills the host's time record for a transport that plays from the bar line
        at 120 bpm and 44100 Hz and has reached the given sample.
    */
    void writePlayingTime (void* record, int64_t sample, int32_t extraFlags)
    {
        namespace time = wire::time;

        // Every field goes through wire::write, so the layout is exactly VstWire.h's. Fields not
        // written here, the SMPTE ones among them, keep whatever the caller left. ppqPos is the
        // sample count over 22050, the length of a quarter note at 120 bpm and 44100 Hz: sample
        // 1024 gives about 0.0464.
        wire::write (record, time::samplePos, (double) sample);
        wire::write (record, time::sampleRate, 44100.0);
        wire::write (record, time::ppqPos, (double) sample * 120.0 / (60.0 * 44100.0));
        wire::write (record, time::tempo, 120.0);
        wire::write (record, time::barStartPos, 0.0);
        wire::write (record, time::timeSigNumerator, (int32_t) 4);
        wire::write (record, time::timeSigDenominator, (int32_t) 4);
        // The flags are replaced, not merged. A caller wanting SMPTE valid passes it in
        // extraFlags, and a caller wanting a stopped transport overwrites this field afterwards.
        wire::write (record, time::flags, time::playing | time::tempoValid | time::ppqPosValid | time::barsValid | extraFlags);
    }

    /** Answers the time question with the given record. */
    void serveTime (VstHost& host, void* record)
    {
        // Only the record's address is captured. The record must outlive every process call on
        // this host, and it can be rewritten between blocks without serving it again.
        host.setCallbackHandler ([record] (const VstHost::HostCall& call, void*) -> std::optional<intptr_t>
        {
            if (call.opcode == wire::host::getTime)
                return reinterpret_cast<intptr_t> (record);

            return std::nullopt;
        });
    }

    /** One block per real frame-rate code, the record rewritten before each; gives output 1 end to end. */
    std::vector<float> playOneBlockPerFrameRate (VstHost& host, void* record, int32_t extraFlags)
    {
        std::vector<float> signal;
        int64_t sample = 0;

        // Twelve frame-rate codes give twelve blocks of 512, or 6144 samples. Ticks fall at 0,
        // 918.75 … 5512.5, seven in all.
        for (const auto frameRate : wire::time::frameRates)
        {
            writePlayingTime (record, sample, extraFlags);
            // Written after writePlayingTime because that call leaves the SMPTE fields alone.
            wire::write (record, wire::time::smpteFrameRate, frameRate);
            wire::write (record, wire::time::smpteOffset, (int32_t) 80 * 25);

            host.process (blockLength);
            // Only output 1 is kept, with blocks joined in order, so pulse positions count from
            // the first sample played.
            signal.insert (signal.end(), host.getOutput (0).begin(), host.getOutput (0).end());
            sample += blockLength;
        }

        return signal;
    }

    // Follows a host's switch-on order: sample rate, block size, then mainsChanged with 1. It
    // returns false only when loading fails, since the dispatch answers are not checked.
    bool switchOn (VstHost& host)
    {
        if (! host.load (TESSARAVON_PLUGIN_PATH))
            return false;

        host.dispatch (wire::effect::setSampleRate, 0, 0, nullptr, 44100.0f);
        host.dispatch (wire::effect::setBlockSize, 0, blockLength);
        host.dispatch (wire::effect::mainsChanged, 0, 1);
        return true;
    }

    /** Runs in a process of its own: plays against a time record that ends where
        readable memory ends, and compares with a run against an ordinary record
        without SMPTE. Exits 0 if all went as it should, else 1 with the reasons.
    */
    [[noreturn]] void playAgainstRecordAtPageEnd()
    {
        // mmap gives two page-aligned, zero-filled pages. The second is made unreadable, so any
        // read past the first page's last byte faults.
        const auto pageSize = (size_t) sysconf (_SC_PAGESIZE);
        auto* pages = static_cast<unsigned char*> (mmap (nullptr, 2 * pageSize, PROT_READ | PROT_WRITE,
                                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

        if (pages == MAP_FAILED || mprotect (pages + pageSize, pageSize, PROT_NONE) != 0)
        {
            std::cerr << "no guarded page";
            // _Exit ends the child at once, running no destructors or exit handlers. The parent
            // sees only the exit code and stderr.
            std::_Exit (1);
        }

        // The record's last byte is the last readable one. The page size is a multiple of 8 and
        // the record is 88 bytes, so the start stays 8-byte aligned.
        auto* recordAtPageEnd = pages + pageSize - wire::time::size;

        VstHost host, reference;

        // Both instances are switched on the same way before either plays, so they start from the
        // same state.
        if (! switchOn (host) || ! switchOn (reference))
        {
            std::cerr << "not loaded: " << host.getLastError() << reference.getLastError();
            std::_Exit (1);
        }

        serveTime (host, recordAtPageEnd);
        // This run sets smpteValid on top of playing. The reference run passes no extra flags, so
        // the two signals can differ only through the SMPTE part of the record.
        const auto signal = playOneBlockPerFrameRate (host, recordAtPageEnd, wire::time::smpteValid);

        // Zero-initialised and aligned like a host's own record. playOneBlockPerFrameRate fills it
        // just like the guarded one, and only the smpteValid flag differs.
        alignas (8) std::array<unsigned char, wire::time::size> ordinaryRecord {};
        serveTime (reference, ordinaryRecord.data());
        const auto expected = playOneBlockPerFrameRate (reference, ordinaryRecord.data(), 0);

        bool ok = true;
        const auto numBlocks = std::size (wire::time::frameRates);

        // One time query per block is expected: twelve blocks, twelve getTime calls.
        if (const auto asked = host.getHostCalls (wire::host::getTime).size(); asked != numBlocks)
        {
            std::cerr << "time asked " << asked << " times in " << numBlocks << " blocks\n";
            ok = false;
        }

        // Seven ticks of 918.75 samples fit in the twelve blocks.
        if (const auto pulses = output::pulseStarts (expected).size(); pulses != 7)
        {
            std::cerr << "the ordinary run has " << pulses << " pulses\n";
            ok = false;
        }

        // Compares every sample of output 1, not only the pulse positions.
        if (signal != expected)
        {
            std::cerr << "the clock differs from the run without SMPTE\n";
            ok = false;
        }

        // Each failed check has already printed its reason, and the exit code alone tells the
        // parent whether all passed.
        std::_Exit (ok ? 0 : 1);
    }
}

//==============================================================================
TEST (TimeRecord, EndingAtUnreadableMemoryIsReadWithinItsBytes)
{
    // A fault reading past the record ends the child process, not the test program.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // Exit code 0 is the only success. A fault at the guard page kills the child with a signal,
    // which ExitedWithCode(0) rejects, and the empty pattern accepts any stderr text.
    EXPECT_EXIT (playAgainstRecordAtPageEnd(), ::testing::ExitedWithCode (0), "");
}

//==============================================================================
TEST (Bypass, PassesTheInputsAndKeepsTheRunningClock)
{
    // Bypass and its end fall between pulses: at samples 1024 and 3072, ticks being 918.75 samples.
    constexpr int blocksBefore = 2, blocksBypassed = 4, blocksAfter = 4;

    // host is bypassed for blocks 2 to 5. reference is never bypassed and gets the same time, so
    // it shows what a clock that kept running plays.
    VstHost host, reference;
    ASSERT_TRUE (switchOn (host) && switchOn (reference));

    // An answer of 1 means the plug-in claims bypass support.
    EXPECT_EQ (host.canDo ("bypass"), 1);

    // Values depend on both channel and sample, so a swapped or shifted buffer shows. The second
    // channel at sample 10 holds 0.002 + 0.001 = 0.003.
    for (int channel = 0; channel < host.getEffect()->numInputs; ++channel)
    {
        auto& input = host.getInput (channel);
        input.resize (blockLength);

        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 0.001f * (float) (channel + 1) + 0.0001f * (float) i;
    }

    // Each instance gets its own record, rewritten to the same sample every block.
    alignas (8) std::array<unsigned char, wire::time::size> record {}, referenceRecord {};
    serveTime (host, record.data());
    serveTime (reference, referenceRecord.data());

    std::vector<float> afterBypass;

    // Ten blocks in all. Each bypass toggle is dispatched before the first block it applies to.
    for (int block = 0; block < blocksBefore + blocksBypassed + blocksAfter; ++block)
    {
        const auto sample = (int64_t) block * blockLength;
        writePlayingTime (record.data(), sample, 0);
        writePlayingTime (referenceRecord.data(), sample, 0);

        if (block == blocksBefore)
        {
            EXPECT_EQ (host.dispatch (wire::effect::setBypass, 0, 1), 1) << "bypass on";
        }

        if (block == blocksBefore + blocksBypassed)
        {
            EXPECT_EQ (host.dispatch (wire::effect::setBypass, 0, 0), 1) << "bypass off";
        }

        host.process (blockLength);
        reference.process (blockLength);

        // True for blocks 2 to 5, samples 1024 to 3071.
        const bool bypassed = block >= blocksBefore && block < blocksBefore + blocksBypassed;

        // The processor's stereo layout: the outputs it is handed are the first two.
        for (int channel = 0; channel < 2; ++channel)
        {
            // While bypassed, the expected output is this instance's own input buffers. Otherwise
            // it is the reference's output, so the clock must have kept counting through bypass.
            const auto& expected = bypassed ? host.getInput (channel) : reference.getOutput (channel);
            EXPECT_EQ (host.getOutput (channel), expected)
                << "output " << channel + 1 << " in block " << block << (bypassed ? " (bypassed)" : "");
        }

        // afterBypass begins at sample 3072, so its offsets are sample positions minus 3072.
        if (block >= blocksBefore + blocksBypassed)
            afterBypass.insert (afterBypass.end(), host.getOutput (0).begin(), host.getOutput (0).end());
    }

    // Ticks 4 and 5 of the bar, at samples 3676 and 4594: no wait for the next bar line or sixteenth.
    EXPECT_EQ (output::pulseStarts (afterBypass), (std::vector<int> { 3676 - 3072, 4594 - 3072 }));
}

//==============================================================================
namespace
{
    /** A host's arrangement record with room for eight speakers or more. */
    namespace arr = wire::speakers;

    // Zero-filled and at least sizeWithEight bytes, which is 8 + 8 × 112 = 904. Six speakers need
    // only 8 + 6 × 112 = 680 bytes, so they get 904 too. Only a speaker's type, at offset 80 of
    // its 112-byte slot, is written.
    std::vector<unsigned char> makeArrangement (int32_t type, const std::vector<int32_t>& speakerTypes)
    {
        std::vector<unsigned char> record (std::max (arr::sizeWithEight, arr::first + speakerTypes.size() * arr::speakerSize), 0);
        wire::write (record.data(), arr::type, type);
        wire::write (record.data(), arr::numChannels, (int32_t) speakerTypes.size());

        for (size_t i = 0; i < speakerTypes.size(); ++i)
            wire::write (record.data(), arr::first + i * arr::speakerSize + arr::speakerType, speakerTypes[i]);

        return record;
    }

    // The type and speaker types decoded from a record, compared as a whole so a failure prints
    // both.
    struct Arrangement
    {
        int32_t type = 0;
        std::vector<int32_t> speakerTypes;

        bool operator== (const Arrangement& other) const  { return type == other.type && speakerTypes == other.speakerTypes; }
    };

    std::ostream& operator<< (std::ostream& stream, const Arrangement& arrangement)
    {
        return stream << "type " << arrangement.type << " speakers " << ::testing::PrintToString (arrangement.speakerTypes);
    }

    // Reads numChannels, then that many speaker types. A count of zero or less yields no speakers.
    Arrangement readArrangement (const void* record)
    {
        Arrangement arrangement { wire::read<int32_t> (record, arr::type), {} };
        const auto count = wire::read<int32_t> (record, arr::numChannels);

        for (int32_t i = 0; i < count; ++i)
            arrangement.speakerTypes.push_back (wire::read<int32_t> (record, arr::first + (size_t) i * arr::speakerSize + arr::speakerType));

        return arrangement;
    }

    // What a pin query answered and wrote. tailUntouched is false when any byte past the 128-byte
    // record changed.
    struct Pin
    {
        intptr_t answer = 0;
        std::string label, shortLabel;
        int32_t flags = 0, arrangementType = 0;
        bool tailUntouched = true;

        bool operator== (const Pin& other) const
        {
            return answer == other.answer && label == other.label && shortLabel == other.shortLabel
                && flags == other.flags && arrangementType == other.arrangementType && tailUntouched == other.tailUntouched;
        }
    };

    std::ostream& operator<< (std::ostream& stream, const Pin& pin)
    {
        return stream << "answer " << pin.answer << " label \"" << pin.label << "\" short \"" << pin.shortLabel
                      << "\" flags " << pin.flags << " arrangement " << pin.arrangementType
                      << (pin.tailUntouched ? "" : ", written past the record");
    }

    /** Asks a pin's properties into a record followed by a marked tail. */
    Pin readPin (VstHost& host, bool isInput, int32_t index)
    {
        namespace pinRecord = wire::pin;

        // Twice the pin size, all set to the marker. Bytes the plug-in leaves alone keep it, and
        // writes past byte 127 show in the tail check.
        constexpr unsigned char marker = 0x7f;
        std::vector<unsigned char> record (2 * pinRecord::size, marker);

        Pin pin;
        pin.answer = host.dispatch (isInput ? wire::effect::getInputProperties : wire::effect::getOutputProperties,
                                    index, 0, record.data());

        // strnlen reads at most length + 1 bytes. A terminated field stops at its NUL, while an
        // unterminated one picks up the next byte too and so fails the comparison.
        const auto text = [&] (size_t offset, size_t length)
        {
            const auto* start = reinterpret_cast<const char*> (record.data() + offset);
            return std::string (start, strnlen (start, length + 1));
        };

        pin.label = text (pinRecord::label, pinRecord::labelLength);
        pin.shortLabel = text (pinRecord::shortLabel, pinRecord::shortLabelLength);
        pin.flags = wire::read<int32_t> (record.data(), pinRecord::flags);
        pin.arrangementType = wire::read<int32_t> (record.data(), pinRecord::arrangementType);
        // Only bytes 128 to 255 are checked here. Skipped bytes inside the record are caught only
        // through the fields compared above.
        pin.tailUntouched = std::all_of (record.begin() + (ptrdiff_t) pinRecord::size, record.end(),
                                         [] (unsigned char byte) { return byte == marker; });
        return pin;
    }
}

//==============================================================================
using SpeakerArrangement = LoadedPlugin;

TEST_F (SpeakerArrangement, SetAndReadBackInTheRealNumbering)
{
    using namespace wire::speakers;
    using wire::pin::isActive, wire::pin::isStereo, wire::pin::useSpeaker;

    // Left-of-pair pins carry isStereo. In the 5.1 layout Ls carries it as well.
    constexpr int32_t leftFlags = isActive | useSpeaker | isStereo, otherFlags = isActive | useSpeaker;

    const Arrangement stereo { arrStereo, { L, R } }, mono { arrMono, { C } },
                      surround { arr51, { L, R, C, Lfe, Ls, Rs } }, surroundOfTwo { arr51, { L, R } };

    // Every listed pin answers 1 with its tail untouched. The short label is the long one cut to
    // eight characters, so "Output Lfe" becomes "Output L".
    const std::vector<Pin> stereoInputPins { { 1, "Input L", "Input L", leftFlags,  arrStereo, true },
                                             { 1, "Input R", "Input R", otherFlags, arrStereo, true } };
    const std::vector<Pin> stereoOutputPins { { 1, "Output L", "Output L", leftFlags,  arrStereo, true },
                                              { 1, "Output R", "Output R", otherFlags, arrStereo, true } };
    const std::vector<Pin> monoInputPins { { 1, "Input", "Input", otherFlags, arrMono, true } };
    const std::vector<Pin> surroundOutputPins { { 1, "Output L",   "Output L", leftFlags,  arr51, true },
                                                { 1, "Output R",   "Output R", otherFlags, arr51, true },
                                                { 1, "Output C",   "Output C", otherFlags, arr51, true },
                                                { 1, "Output Lfe", "Output L", otherFlags, arr51, true },
                                                { 1, "Output Ls",  "Output L", leftFlags,  arr51, true },
                                                { 1, "Output Rs",  "Output R", otherFlags, arr51, true } };

    // Cases run in order on the one loaded instance and state carries over. The refused case
    // expects the 5.1 outputs set by the case before it.
    struct Case
    {
        const char* name;
        const Arrangement* setIn;   // null: nothing set, the default
        // Dereferenced whenever setIn is set, so the two are given together.
        const Arrangement* setOut;
        intptr_t expectedAnswer;
        const Arrangement* expectedIn;
        const Arrangement* expectedOut;
        const std::vector<Pin>* expectedInputPins;
        const std::vector<Pin>* expectedOutputPins;
    };

    const Case cases[] =
    {
        { "default stereo",      nullptr, nullptr,   1, &stereo, &stereo,   &stereoInputPins, &stereoOutputPins },
        { "mono in, stereo out", &mono,   &stereo,   1, &mono,   &stereo,   &monoInputPins,   &stereoOutputPins },
        { "5.1 out",             &stereo, &surround, 1, &stereo, &surround, &stereoInputPins, &surroundOutputPins },
        // Refused: the 5.1 outputs set before stay.
        { "5.1 type with two channels", &stereo, &surroundOfTwo, 0, &stereo, &surround, &stereoInputPins, &surroundOutputPins },
    };

    for (const auto& c : cases)
    {
        if (c.setIn != nullptr)
        {
            auto inputs = makeArrangement (c.setIn->type, c.setIn->speakerTypes);
            auto outputs = makeArrangement (c.setOut->type, c.setOut->speakerTypes);
            // The inputs' address travels in the value argument and the outputs' in the pointer
            // argument. The answer is 1 when accepted and 0 when refused.
            EXPECT_EQ (host.dispatch (wire::effect::setSpeakerArrangement, 0, reinterpret_cast<intptr_t> (inputs.data()),
                                      outputs.data()),
                       c.expectedAnswer) << c.name;
        }

        void* inputs = nullptr;
        void* outputs = nullptr;
        // For reading, the plug-in stores pointers to its own records in the two variables whose
        // addresses fill the same slots.
        const auto answer = host.dispatch (wire::effect::getSpeakerArrangement, 0, reinterpret_cast<intptr_t> (&inputs), &outputs);

        // Without both pointers there is nothing to decode, so the case is recorded as failed and
        // skipped.
        if (answer != 1 || inputs == nullptr || outputs == nullptr)
        {
            ADD_FAILURE() << c.name << ": reading the arrangements answered " << answer;
            continue;
        }

        EXPECT_EQ (readArrangement (inputs), *c.expectedIn) << c.name << ", inputs";
        EXPECT_EQ (readArrangement (outputs), *c.expectedOut) << c.name << ", outputs";

        // Each listed pin is checked, then the first index past the layout.
        for (const auto isInput : { true, false })
        {
            const auto& expectedPins = isInput ? *c.expectedInputPins : *c.expectedOutputPins;

            for (size_t i = 0; i < expectedPins.size(); ++i)
                EXPECT_EQ (readPin (host, isInput, (int32_t) i), expectedPins[i])
                    << c.name << ", " << (isInput ? "input" : "output") << " pin " << i;

            // A pin beyond the layout: refused, with the defaults written.
            EXPECT_EQ (readPin (host, isInput, (int32_t) expectedPins.size()), (Pin { 0, "", "", 0, arrEmpty, true }))
                << c.name << ", " << (isInput ? "input" : "output") << " pin past the layout";
        }
    }
}

// With more inputs than outputs, the channels past the outputs that the wrapper
// hands the processor are the host's own input buffers: they stay as the host
// filled them, and the outputs carry what a stereo instance plays.
TEST_F (SpeakerArrangement, InputsBeyondTheOutputsAreNeverWritten)
{
    using namespace wire::speakers;
    // Four playing blocks of 512, then two stopped ones.
    constexpr int blocksPlaying = 4, blocksStopped = 2;

    VstHost reference;
    // Loaded but given no arrangement, so it plays in its default layout.
    ASSERT_TRUE (reference.load (TESSARAVON_PLUGIN_PATH)) << reference.getLastError();

    auto inputs = makeArrangement (arr71Music, { L, R, C, Lfe, Ls, Rs, Sl, Sr });
    auto outputs = makeArrangement (arrStereo, { L, R });
    // Set before mainsChanged: eight inputs in a 7.1 music layout, two outputs.
    ASSERT_EQ (host.dispatch (wire::effect::setSpeakerArrangement, 0, reinterpret_cast<intptr_t> (inputs.data()),
                              outputs.data()), 1);

    // Both are switched on identically, host only after its arrangement is set.
    for (auto* h : { &host, &reference })
    {
        h->dispatch (wire::effect::setSampleRate, 0, 0, nullptr, 44100.0f);
        h->dispatch (wire::effect::setBlockSize, 0, blockLength);
        h->dispatch (wire::effect::mainsChanged, 0, 1);
    }

    std::vector<std::vector<float>> filled;

    // Values are distinct per channel and sample. filled keeps copies to compare after every
    // block.
    for (int channel = 0; channel < 8; ++channel)
    {
        auto& input = host.getInput (channel);
        input.resize (blockLength);

        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 0.01f * (float) (channel + 1) + 0.00001f * (float) i;

        filled.push_back (input);
    }

    alignas (8) std::array<unsigned char, wire::time::size> record {};
    serveTime (host, record.data());
    // Both read the same record, rewritten once per block before either processes.
    serveTime (reference, record.data());

    std::vector<float> played;

    for (int block = 0; block < blocksPlaying + blocksStopped; ++block)
    {
        writePlayingTime (record.data(), (int64_t) block * blockLength, 0);

        // From block 4 the flags drop playing and barsValid, leaving tempo and position valid: a
        // stopped transport.
        if (block >= blocksPlaying)
            wire::write (record.data(), wire::time::flags, wire::time::tempoValid | wire::time::ppqPosValid);

        host.process (blockLength);
        reference.process (blockLength);

        // All eight input buffers must stay as filled, including the six beyond the two outputs.
        for (int channel = 0; channel < 8; ++channel)
            EXPECT_EQ (host.getInput (channel), filled[(size_t) channel]) << "input " << channel + 1 << " in block " << block;

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (host.getOutput (channel), reference.getOutput (channel)) << "output " << channel + 1 << " in block " << block;

        // Only playing blocks are kept, 2048 samples in all. Ticks fall at 0, 918.75 and 1837.5;
        // the one at 2756.25 lies beyond.
        if (block < blocksPlaying)
            played.insert (played.end(), host.getOutput (0).begin(), host.getOutput (0).end());
    }

    // Ticks of 918.75 samples from the bar line.
    EXPECT_EQ (output::pulseStarts (played), (std::vector<int> { 0, 919, 1838 }));
}

//==============================================================================
using VendorSpecific = LoadedPlugin;

// A 16-byte slot sits between 32 guard bytes on each side. Each case checks the answer, the slot
// and the guards.
TEST_F (VendorSpecific, ClassIdentifierQueryWritesSixteenBytesOnlyWhenAskedForIt)
{
    namespace id = wire::classId;

    // "VST", the unique ID 'tsvn', then the first nine characters of the name "tessaravon".
    const std::vector<unsigned char> classId { 0x56, 0x53, 0x54, 0x74, 0x73, 0x76, 0x6e, 0x74,
                                               0x65, 0x73, 0x73, 0x61, 0x72, 0x61, 0x76, 0x6f };

    struct Case { const char* name; int32_t index; intptr_t value; bool nullPointer; intptr_t expectedAnswer; };

    // Only the two index spellings with fuid as value answer 1. Another value, a value of 0,
    // another index or a null pointer must answer 0.
    const Case cases[] =
    {
        { "stCA",         id::stCA,   id::fuid,   false, 1 },
        { "stCa",         id::stCa,   id::fuid,   false, 1 },
        { "null pointer", id::stCA,   id::fuid,   true,  0 },
        { "value FUIE",   id::stCA,   0x46554945, false, 0 },
        { "value 0",      id::stCa,   0,          false, 0 },
        { "index stCB",   0x73744342, id::fuid,   false, 0 },
    };

    constexpr unsigned char guard = 0xa5;
    constexpr size_t guardLength = 32;
    // What the slot must still hold after a refused query.
    const std::vector<unsigned char> untouched (id::size, guard);

    for (const auto& c : cases)
    {
        std::vector<unsigned char> buffer (guardLength + id::size + guardLength, guard);
        const auto start = buffer.begin() + (ptrdiff_t) guardLength, end = start + (ptrdiff_t) id::size;

        // &*start is the first slot byte, 32 bytes into the buffer.
        EXPECT_EQ (host.dispatch (wire::effect::vendorSpecific, c.index, c.value, c.nullPointer ? nullptr : &*start),
                   c.expectedAnswer) << c.name;
        // Accepted queries must leave exactly the class identifier, refused ones none of it.
        EXPECT_EQ (std::vector<unsigned char> (start, end), c.expectedAnswer == 1 ? classId : untouched) << c.name;

        const auto isGuard = [] (unsigned char byte) { return byte == guard; };
        // The guards on both sides must stay intact even when the query was accepted.
        EXPECT_TRUE (std::all_of (buffer.begin(), start, isGuard) && std::all_of (end, buffer.end(), isGuard))
            << c.name << ": written outside the 16 bytes";
    }
}
