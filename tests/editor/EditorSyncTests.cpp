#include "EditorTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using namespace editor_test;

// Most tests here stop the editor's own timer once they have checked it and give
// each tick themselves, so that they count ticks instead of timing them: how soon
// a tick comes is up to the machine, what one tick does is up to the editor.

namespace
{
    float itemValue (int id)    { return (float) id / 30.0f; }

    /** What the box shows on a tick (or at opening), and the value that
        selection's notification then writes back to the host. */
    struct Step
    {
        juce::String shown;
        float sent;
    };

    struct EditorSync  : ::testing::Test
    {
        QuernelAudioProcessor processor;
        HostRecorder host { processor };

        /** Opens at an index and checks the editor's timer, then stops it: the test gives the ticks. */
        std::unique_ptr<ScopedEditor> open (uint8_t index)
        {
            host.values.clear();
            setIndexFromState (processor, index);
            auto e = std::make_unique<ScopedEditor> (processor);

            EXPECT_TRUE (e->timer().isTimerRunning());
            EXPECT_EQ (e->timer().getTimerInterval(), 200);
            e->timer().stopTimer();
            return e;
        }

        /** Opens at an index from 1 to 30, lets the opening's write-back through
            and takes the flag it raised, as the first tick would.
        */
        std::unique_ptr<ScopedEditor> openSettled (uint8_t index)
        {
            auto e = open (index);
            drainQueue();
            EXPECT_EQ (host.values, std::vector<float> { itemValue (index) });

            e->tick();
            drainQueue();
            host.values.clear();
            return e;
        }

        /** Gives one tick per step: each shows its item on that very tick and
            writes it back once. Then the editor is at rest: more ticks change
            nothing and send nothing.
        */
        void expectTicks (ScopedEditor& e, const std::vector<Step>& steps)
        {
            auto sent = host.values;

            for (size_t i = 0; i < steps.size(); ++i)
            {
                SCOPED_TRACE ("tick " + std::to_string (i + 1));

                e.tick();
                EXPECT_EQ (e.box().getText(), steps[i].shown);

                drainQueue();
                sent.push_back (steps[i].sent);
                EXPECT_EQ (host.values, sent);
            }

            const auto shownAtRest = e.box().getText();

            for (int i = 0; i < 3; ++i)
            {
                e.tick();
                drainQueue();
            }

            EXPECT_EQ (e.box().getText(), shownAtRest);
            EXPECT_EQ (host.values, sent);
        }
    };
}

//==============================================================================
TEST_F (EditorSync, EachPickSendsItsValueOnce)
{
    auto e = openSettled (6);

    for (int id = 1; id <= 30; ++id)
    {
        SCOPED_TRACE ("id " + std::to_string (id));

        // Selecting with an asynchronous notification is what a pick from the list does.
        e->box().setSelectedId (id, juce::sendNotificationAsync);
        drainQueue();

        ASSERT_EQ (host.values.size(), (size_t) id);
        EXPECT_EQ (host.values.back(), itemValue (id));
        EXPECT_EQ (processor.getTimeSignatureIndex(), (uint32_t) id);
    }

    expectTicks (*e, {});
    EXPECT_EQ (e->box().getText(), "32/8");

    for (auto index : host.indices)
        EXPECT_EQ (index, 0);
}

TEST_F (EditorSync, PickingTheSelectedItemSendsNothing)
{
    auto e = openSettled (12);

    e->box().setSelectedId (12, juce::sendNotificationAsync);
    drainQueue();
    expectTicks (*e, {});

    EXPECT_TRUE (host.values.empty());
    EXPECT_EQ (processor.getTimeSignatureIndex(), 12u);
}

// A tick that finds no change leaves the box alone, so a pick whose notification
// is still on its way is not replaced by the processor's older value.
TEST_F (EditorSync, ATickWithoutAChangeKeepsAPendingPick)
{
    auto e = openSettled (4);

    e->box().setSelectedId (20, juce::sendNotificationAsync);
    e->tick();
    drainQueue();
    expectTicks (*e, {});

    EXPECT_EQ (e->box().getText(), "22/8");
    EXPECT_EQ (processor.getTimeSignatureIndex(), 20u);
    EXPECT_EQ (host.values, std::vector<float> { itemValue (20) });
}

//==============================================================================
// Host automation and state restores reach the processor without being reported;
// the box follows on a tick and writes the shown item's value back.
TEST_F (EditorSync, HostChangesEndOnAnItemTheHostIsToldOf)
{
    struct Case
    {
        const char* what;
        uint8_t openIndex;
        std::function<void (QuernelAudioProcessor&)> change;
        std::vector<Step> ticks;
        const char* shownAtRest;
        uint32_t indexAtRest;
    };

    auto automation = [] (float value) { return [value] (QuernelAudioProcessor& p) { p.setParameter (0, value); }; };
    auto state      = [] (uint8_t index) { return [index] (QuernelAudioProcessor& p) { setIndexFromState (p, index); }; };

    const Case cases[] =
    {
        { "to another item",            7, automation (0.21f),  { { " 8/8", itemValue (6) } },               " 8/8", 6 },
        { "to the shown item",          6, automation (0.205f), {},                                          " 8/8", 6 },
        { "to the last item",           6, automation (1.0f),   { { "32/8", 1.0f } },                        "32/8", 30 },
        { "below 1/60, 3/8 not shown",  6, automation (0.01f),  { { " 3/8", itemValue (1) } },               " 3/8", 1 },
        { "below 1/60, 3/8 shown",      1, automation (0.01f),  {},                                          " 3/8", 0 },
        { "above 1, no item",           6, automation (1.5f),   { { "", 0.0f }, { " 3/8", itemValue (1) } }, " 3/8", 1 },
        { "negative, huge index",       6, automation (-0.1f),  { { "", 0.0f }, { " 3/8", itemValue (1) } }, " 3/8", 1 },
        { "state to another item",      9, state (20),          { { "22/8", itemValue (20) } },              "22/8", 20 },
        { "state beyond the items",     9, state (40),          { { "", 0.0f }, { " 3/8", itemValue (1) } }, " 3/8", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto e = openSettled (c.openIndex);

        c.change (processor);
        expectTicks (*e, c.ticks);

        EXPECT_EQ (e->box().getText(), c.shownAtRest);
        EXPECT_EQ (processor.getTimeSignatureIndex(), c.indexAtRest);
    }
}

//==============================================================================
TEST_F (EditorSync, EveryOpeningSendsTheShownItemOnce)
{
    struct Case
    {
        uint8_t index;
        Step opening;
        std::vector<Step> ticks;
        uint32_t indexAtRest;
    };

    const Case cases[] =
    {
        { 0,  { " 8/8", itemValue (6) }, {},                           6 },
        { 1,  { " 3/8", itemValue (1) }, {},                           1 },
        { 7,  { " 9/8", itemValue (7) }, {},                           7 },
        { 30, { "32/8", 1.0f },          {},                           30 },
        { 40, { "",     0.0f },          { { " 3/8", itemValue (1) } }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("index " + std::to_string (c.index));
        auto e = open (c.index);
        EXPECT_EQ (e->box().getText(), c.opening.shown);

        // The opening's write-back comes before the first tick.
        drainQueue();
        EXPECT_EQ (host.values, std::vector<float> { c.opening.sent });

        expectTicks (*e, c.ticks);
        EXPECT_EQ (processor.getTimeSignatureIndex(), c.indexAtRest);
    }
}

TEST_F (EditorSync, ClosingDropsThePendingWriteBack)
{
    setIndexFromState (processor, 0);

    ScopedEditor (processor).close();
    drainQueue();

    EXPECT_TRUE (host.values.empty());
    EXPECT_EQ (processor.getTimeSignatureIndex(), 0u);

    // The next window posts and sends its own.
    auto e = open (0);
    drainQueue();
    EXPECT_EQ (host.values, std::vector<float> { itemValue (6) });
}

//==============================================================================
// A host or state change that lands after the editor selected an item itself, but
// before that selection's write-back, is newer than the item: it stays, the host
// hears nothing stale, and the next tick shows it and writes its item back.
TEST_F (EditorSync, AChangeCrossingTheEditorsOwnWriteBackStays)
{
    enum class Selection { opening, tick };

    struct Case
    {
        const char* what;
        Selection selection;
        std::function<void (QuernelAudioProcessor&)> change;
    };

    const Case cases[] =
    {
        { "automation after the opening", Selection::opening, [] (auto& p) { p.setParameter (0, itemValue (15)); } },
        { "state after the opening",      Selection::opening, [] (auto& p) { setIndexFromState (p, 15); } },
        { "automation after a tick",      Selection::tick,    [] (auto& p) { p.setParameter (0, itemValue (15)); } },
        { "state after a tick",           Selection::tick,    [] (auto& p) { setIndexFromState (p, 15); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::unique_ptr<ScopedEditor> e;

        if (c.selection == Selection::opening)
        {
            e = open (9);
        }
        else
        {
            e = openSettled (6);
            processor.setParameter (0, itemValue (9));
            e->tick();
        }

        ASSERT_EQ (e->box().getText(), "11/8");

        c.change (processor);
        drainQueue();

        EXPECT_TRUE (host.values.empty());
        EXPECT_EQ (processor.getTimeSignatureIndex(), 15u);

        expectTicks (*e, { { "17/8", itemValue (15) } });
        EXPECT_EQ (processor.getTimeSignatureIndex(), 15u);
    }
}

// The user's pick replaces the editor's own selection before its write-back: the
// pick is newer than any change before it and goes through.
TEST_F (EditorSync, APickOverTheEditorsOwnSelectionGoesThrough)
{
    auto e = openSettled (6);

    processor.setParameter (0, itemValue (9));
    e->tick();
    processor.setParameter (0, itemValue (15));
    e->box().setSelectedId (20, juce::sendNotificationAsync);
    drainQueue();

    EXPECT_EQ (host.values, std::vector<float> { itemValue (20) });
    EXPECT_EQ (processor.getTimeSignatureIndex(), 20u);

    expectTicks (*e, {});
    EXPECT_EQ (e->box().getText(), "22/8");
}

//==============================================================================
// The editor's own timer drives it all. The waits only keep a hung editor from
// hanging the test; how long each step takes is the machine's business.
TEST_F (EditorSync, TheEditorsTimerKeepsBoxProcessorAndHostInStep)
{
    constexpr int hangGuardMs = 10000;

    setIndexFromState (processor, 9);
    ScopedEditor e (processor);

    ASSERT_TRUE (pumpUntil ([&] { return host.values.size() == 1; }, hangGuardMs));

    processor.setParameter (0, itemValue (15));
    ASSERT_TRUE (pumpUntil ([&] { return host.values.size() == 2; }, hangGuardMs));
    EXPECT_EQ (e.box().getText(), "17/8");

    setIndexFromState (processor, 40);
    ASSERT_TRUE (pumpUntil ([&] { return host.values.size() == 4; }, hangGuardMs));
    EXPECT_EQ (e.box().getText(), " 3/8");

    EXPECT_EQ (host.values, (std::vector<float> { itemValue (9), itemValue (15), 0.0f, itemValue (1) }));
    EXPECT_EQ (processor.getTimeSignatureIndex(), 1u);
}

//==============================================================================
// The id the editor hands its box, when opening and on a tick, for every index
// the state chunk can hold; no item has the ids beyond 30.
TEST (EditorMapping, EveryIndexGivesItsOwnId)
{
    QuernelAudioProcessor opening, ticking;
    ScopedEditor tickingEditor (ticking);

    for (int index = 0; index <= 255; ++index)
    {
        SCOPED_TRACE ("index " + std::to_string (index));

        setIndexFromState (opening, (uint8_t) index);
        EXPECT_EQ (ScopedEditor (opening).requestedId(), index == 0 ? 6 : index);

        setIndexFromState (ticking, (uint8_t) index);
        tickingEditor.tick();
        EXPECT_EQ (tickingEditor.requestedId(), index == 0 ? 1 : index);
    }

    // A negative host value wraps to an index whose id overflows an int.
    ticking.setParameter (0, -0.1f);
    tickingEditor.tick();
    EXPECT_EQ (tickingEditor.requestedId(), std::numeric_limits<int>::min());
}
