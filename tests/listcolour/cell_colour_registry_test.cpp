/*
 * Tests a registry that records custom text and background colours for single cells of list
 * controls. The fake list and fake parent count repaints and draw-procedure installations, so each
 * test can check the side effects of SetCellColour next to the table it reads back through Entries
 * and Lookup. The cases cover the default rule, where a call that matches the list's own colours
 * removes a record instead of adding one. They also cover entry and record order, a single
 * installation on the first call's window, lookups made from inside repaint and installation
 * callbacks, concurrent writers, and the create/release lifecycle of the process-wide instance.
 */
#include "listcolour/cell_colour_registry.h"

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovalen::listcolour {
namespace {

// Identity returns the id given at construction. The colour fields are public so a test can change
// them between calls, because the registry reads them again at each call. The repaint count is
// atomic because the concurrency test repaints from several threads at once.
class FakeList : public ListControl {
public:
    explicit FakeList(ListControlId id)
        : m_id(id) {}
    ListControlId Identity() const override { return m_id; }
    ColorRef TextColour() const override { return textColour; }
    ColorRef TextBackgroundColour() const override { return textBackground; }
    // The onRepaint hook lets a test run code while SetCellColour has not yet returned. An empty
    // hook is skipped.
    void Repaint() override {
        ++repaints;
        if (onRepaint)
            onRepaint();
    }

    ColorRef textColour = Black;
    ColorRef textBackground = White;
    std::atomic<int> repaints = 0;
    std::function<void()> onRepaint;

private:
    ListControlId m_id;
};

// Install succeeds or fails as chosen at construction. The installs counter lets tests assert that
// installation is attempted exactly once per registry.
class FakeParent : public ParentWindow {
public:
    explicit FakeParent(bool succeeds = true)
        : m_succeeds(succeeds) {}
    bool InstallCellColourDraw() override {
        ++installs;
        return m_succeeds;
    }
    std::atomic<int> installs = 0;

private:
    bool m_succeeds;
};

constexpr ListControlId RankListId{1, 2};
constexpr ColorRef Custom = 0x123456;

// Returns a copy of the cells of the first entry whose id matches. If there is no entry, this
// records a non-fatal failure and returns an empty table, so the test's comparison still runs.
std::vector<CellColour> CellsOf(const CellColourRegistry& registry, ListControlId id) {
    for (const ListColourEntry& entry : registry.Entries())
        if (entry.listControl == id)
            return entry.cells;
    ADD_FAILURE() << "the list has no entry";
    return {};
}

// Black text on the list's white is the list's default, yet the first call still creates an entry
// (with no cells), installs the draw procedure and repaints.
TEST(CellColourRegistry, FirstDefaultCallRegistersListWithoutRecordAndInstallsOnce) {
    CellColourRegistry registry;
    FakeParent parent;
    FakeList list(RankListId);
    EXPECT_FALSE(registry.DrawProcInstalled());

    registry.SetCellColour(parent, list, 0, 2, Black);

    EXPECT_TRUE(registry.DrawProcInstalled());
    EXPECT_EQ(parent.installs, 1);
    EXPECT_EQ(list.repaints, 1);
    ASSERT_EQ(registry.Entries().size(), 1u);
    EXPECT_EQ(registry.Entries()[0].listControl, RankListId);
    EXPECT_TRUE(registry.Entries()[0].cells.empty());
    // Registered with no record: every cell is drawn black on the list's background.
    EXPECT_EQ(registry.Lookup(RankListId, 0, 2, White), (DrawColours{Black, White}));
}

// Each case is a sequence of calls on one list (black text on white unless the case says otherwise)
// and the table that must result, in its order.
struct Call {
    // A background left as nullopt is not passed on, and the registry then stores the list's
    // current background, as the first case shows.
    std::int32_t row;
    std::int32_t column;
    ColorRef text;
    std::optional<ColorRef> background = std::nullopt;
};

struct SequenceCase {
    const char* name;
    ColorRef listText;
    ColorRef listBackground;
    std::vector<Call> calls;
    std::vector<CellColour> expected;
};

// Worked case, "removal keeps the order of the rest": records (1,4), (3,2) and (5,4) are added in
// that order. Then black for (1,4) matches the list's black on white, so that first record is
// erased and (3,2), (5,4) stay in their original order.
TEST(CellColourRegistry, RecordsUpdatesAndRemovesByTheDefaultRule) {
    const SequenceCase cases[] = {
        {"red without background takes the list's white", Black, White, {{3, 2, Red}}, {{3, 2, Red, White}}},
        {"black afterwards removes the record", Black, White, {{3, 2, Red}, {3, 2, Black}}, {}},
        {"black for a cell without a record adds nothing", Black, White, {{3, 2, Black}}, {}},
        {"an update keeps the record's place",
         Black,
         White,
         {{1, 4, Red}, {3, 2, Red}, {5, 4, Red}, {3, 2, Green}},
         {{1, 4, Red, White}, {3, 2, Green, White}, {5, 4, Red, White}}},
        {"removal keeps the order of the rest",
         Black,
         White,
         {{1, 4, Red}, {3, 2, Red}, {5, 4, Green}, {1, 4, Black}},
         {{3, 2, Red, White}, {5, 4, Green, White}}},
        {"cells of one row are independent",
         Black,
         White,
         {{5, 2, Red}, {5, 4, Green}, {5, 2, Black}},
         {{5, 4, Green, White}}},
        {"black on another background is a record", Black, White, {{2, 1, Black, Custom}}, {{2, 1, Black, Custom}}},
        {"an explicit white background counts as the list's", Black, White, {{2, 1, Red}, {2, 1, Black, White}}, {}},
        {"an update also takes the new background",
         Black,
         White,
         {{2, 1, Red}, {2, 1, Red, Custom}},
         {{2, 1, Red, Custom}}},
        {"the default is the list's own text colour, not black",
         Red,
         White,
         {{0, 2, Red}, {1, 2, Black}},
         {{1, 2, Black, White}}},
        {"the default uses the list's own background",
         Black,
         Custom,
         {{0, 2, Black}, {1, 2, Red}},
         {{1, 2, Red, Custom}}},
        {"rows and columns the list does not have are stored as they come",
         Black,
         White,
         {{-1, 2, Red}, {11, 4, Green}, {0, -7, Red}},
         {{-1, 2, Red, White}, {11, 4, Green, White}, {0, -7, Red, White}}},
    };
    // Each case builds a fresh registry, parent and list, so no records or counts carry over
    // between cases.
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        CellColourRegistry registry;
        FakeParent parent;
        FakeList list(RankListId);
        list.textColour = c.listText;
        list.textBackground = c.listBackground;
        for (const Call& call : c.calls)
            registry.SetCellColour(parent, list, call.row, call.column, call.text, call.background);
        EXPECT_EQ(CellsOf(registry, RankListId), c.expected);
        // A call that stores nothing, such as black for an unrecorded cell, still repaints the
        // list.
        EXPECT_EQ(list.repaints, static_cast<int>(c.calls.size())) << "the list repaints after every call";
        EXPECT_EQ(parent.installs, 1);
    }
}

// Trace: (1,2) is stored as Red on White. The background then becomes Custom, so (2,2) is stored
// as Red on Custom. Once the text is also Red, red for (1,2) matches the list's Red on Custom and
// erases the record, even though that record held White.
TEST(CellColourRegistry, ReadsTheListColoursAfreshAtEachCall) {
    CellColourRegistry registry;
    FakeParent parent;
    FakeList list(RankListId);
    registry.SetCellColour(parent, list, 1, 2, Red);
    list.textBackground = Custom;
    registry.SetCellColour(parent, list, 2, 2, Red);
    // The list now draws red on Custom, so red for cell (1, 2) is a default call and removes its record.
    list.textColour = Red;
    registry.SetCellColour(parent, list, 1, 2, Red);
    EXPECT_EQ(CellsOf(registry, RankListId), (std::vector<CellColour>{{2, 2, Red, Custom}}));
}

// The failing parent returns false, yet DrawProcInstalled already reports true. Later calls, even
// through a different parent for a different list, never try installing again.
TEST(CellColourRegistry, InstallsOnlyOnTheFirstCallsWindowEvenWhenThatFails) {
    CellColourRegistry registry;
    FakeParent failing(false);
    FakeParent second;
    FakeList list(RankListId);
    FakeList otherList({7, 8});

    registry.SetCellColour(failing, list, 0, 2, Red);
    EXPECT_TRUE(registry.DrawProcInstalled());
    registry.SetCellColour(failing, list, 1, 2, Red);
    registry.SetCellColour(second, otherList, 0, 4, Green);

    EXPECT_EQ(failing.installs, 1);
    EXPECT_EQ(second.installs, 0);
    // The records are kept regardless.
    EXPECT_EQ(CellsOf(registry, RankListId).size(), 2u);
    EXPECT_EQ(CellsOf(registry, {7, 8}), (std::vector<CellColour>{{0, 4, Green, White}}));
}

// An id is matched as a whole pair. The same window with another control, or another window with
// the same control, counts as a separate list. Entries follow the order of first use, including
// the default call that made {2,10} first.
TEST(CellColourRegistry, KeepsOneEntryPerListInFirstUseOrder) {
    CellColourRegistry registry;
    FakeParent parent;
    FakeList a({1, 10});
    FakeList sameWindowOtherControl({1, 11});
    FakeList otherWindowSameControl({2, 10});
    registry.SetCellColour(parent, otherWindowSameControl, 0, 0, Black);
    registry.SetCellColour(parent, a, 0, 0, Red);
    registry.SetCellColour(parent, sameWindowOtherControl, 0, 0, Green);
    registry.SetCellColour(parent, a, 1, 0, Red);

    const std::vector<ListColourEntry> entries = registry.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].listControl, (ListControlId{2, 10}));
    EXPECT_EQ(entries[1].listControl, (ListControlId{1, 10}));
    EXPECT_EQ(entries[1].cells.size(), 2u);
    EXPECT_EQ(entries[2].listControl, (ListControlId{1, 11}));
}

// The background passed to Lookup, not the list's own, fills cells without a record, and their
// text is always black. A list with no entry yields nullopt rather than defaults.
TEST(CellColourRegistry, LookupGivesFirstRecordElseBlackOnTheListBackground) {
    CellColourRegistry registry;
    FakeParent parent;
    FakeList list(RankListId);
    list.textColour = Custom; // a cell without a record is still drawn black, not in the list's colour
    registry.SetCellColour(parent, list, 3, 4, Red);
    registry.SetCellColour(parent, list, 4, 4, Green, Custom);

    struct Case {
        std::int32_t row, column;
        std::optional<DrawColours> expected;
    };
    const Case cases[] = {
        {3, 4, DrawColours{Red, White}},       {4, 4, DrawColours{Green, Custom}},
        {3, 2, DrawColours{Black, 0xABCDEF}},  {4, 3, DrawColours{Black, 0xABCDEF}},
        {99, 4, DrawColours{Black, 0xABCDEF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        EXPECT_EQ(registry.Lookup(RankListId, c.row, c.column, 0xABCDEF), c.expected);
    }
    EXPECT_EQ(registry.Lookup({9, 9}, 3, 4, White), std::nullopt) << "a list without an entry";
}

// The ten black calls for rows 0 to 9 are default calls on cells without records, so the record
// for row 11 is left alone.
TEST(CellColourRegistry, RecordsOfVanishedRowsSurviveAndApplyToLaterRows) {
    CellColourRegistry registry;
    FakeParent parent;
    FakeList list(RankListId);
    // A first board colours the trend mark of row 11; the next board has only 10 rows.
    registry.SetCellColour(parent, list, 11, 4, Green);
    for (int row = 0; row < 10; ++row)
        registry.SetCellColour(parent, list, row, 4, Black);
    EXPECT_EQ(registry.Lookup(RankListId, 11, 4, White), (DrawColours{Green, White}));
}

// A synchronous repaint (or installation) asks the registry for colours while SetCellColour is still
// running; with the lock held over those calls this would deadlock.
TEST(CellColourRegistry, RepaintAndInstallationMayLookColoursUp) {
    CellColourRegistry registry;
    FakeList list(RankListId);
    std::optional<DrawColours> seenAtRepaint;
    // Runs inside SetCellColour's repaint and expects to see the record that call has just stored.
    list.onRepaint = [&] { seenAtRepaint = registry.Lookup(RankListId, 2, 4, White); };

    class LookingParent : public ParentWindow {
    public:
        explicit LookingParent(CellColourRegistry& r)
            : m_registry(r) {}
        // The test expects the installed flag to read true from inside the installation call, so
        // the registry must set the flag before asking the parent.
        bool InstallCellColourDraw() override {
            sawInstalledFlag = m_registry.DrawProcInstalled();
            return true;
        }
        bool sawInstalledFlag = false;

    private:
        CellColourRegistry& m_registry;
    } parent(registry);

    registry.SetCellColour(parent, list, 2, 4, Red);
    EXPECT_TRUE(parent.sawInstalledFlag);
    EXPECT_EQ(seenAtRepaint, (DrawColours{Red, White}));
}

// Writer w only touches column w, so no two writers share a cell. Each writer colours rows 0 to
// 399 and then resets the 200 even rows. Totals: 8×400 + 8×200 = 4800 repaints, which is
// 8×400×3/2, and 8×200 = 1600 odd-row records remain.
TEST(CellColourRegistry, ConcurrentCallsLoseNoRecordWhileLookupsRun) {
    CellColourRegistry registry;
    FakeParent parent;
    FakeList list(RankListId);
    constexpr int Writers = 8;
    constexpr int CellsPerWriter = 400;

    std::atomic<bool> writing = true;
    std::atomic<long> lookups = 0;
    std::thread reader([&] {
        while (writing) {
            // Every lookup sees a whole table: a cell has no record yet (black) or its full record.
            const std::optional<DrawColours> seen = registry.Lookup(RankListId, 5, 2, White);
            // Column 2 belongs to an even writer, so the only non-black value cell (5,2) may show
            // is red. Before the list has an entry, the lookup returns nullopt, which also passes.
            if (seen && *seen != DrawColours{Black, White} && *seen != DrawColours{Red, White})
                ADD_FAILURE() << "half-written record";
            registry.Entries();
            ++lookups;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < CellsPerWriter; ++i)
                registry.SetCellColour(parent, list, i, w, w % 2 ? Green : Red);
            // Then every writer removes its even rows again.
            for (int i = 0; i < CellsPerWriter; i += 2)
                registry.SetCellColour(parent, list, i, w, Black);
        });
    }
    for (std::thread& t : writers)
        t.join();
    // Cleared only after every writer has joined, so the reader overlaps the whole writing phase.
    writing = false;
    reader.join();

    EXPECT_EQ(parent.installs, 1);
    EXPECT_EQ(list.repaints, Writers * CellsPerWriter * 3 / 2);
    const std::vector<ListColourEntry> entries = registry.Entries();
    ASSERT_EQ(entries.size(), 1u) << "two first calls for one list made two entries";
    std::set<std::pair<int, int>> cells;
    for (const CellColour& c : entries[0].cells) {
        EXPECT_TRUE(cells.emplace(c.row, c.column).second) << "two records for one cell";
        // Every even row was reset to black, which is the default, so only odd rows may keep
        // records.
        EXPECT_EQ(c.row % 2, 1);
        EXPECT_EQ(c.textColour, c.column % 2 ? Green : Red);
    }
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(Writers * CellsPerWriter / 2));
    EXPECT_GT(lookups, 0);
}

// The free SetCellColour goes through the process-wide registry, and while none exists it neither
// installs nor repaints. The first assertion assumes no other test has left a registry behind.
TEST(ProcessCellColourRegistry, ExistsBetweenCreateAndRelease) {
    FakeParent parent;
    FakeList list(RankListId);
    ASSERT_EQ(ProcessCellColourRegistry(), nullptr);
    SetCellColour(parent, list, 0, 2, Red);
    EXPECT_EQ(parent.installs, 0) << "no registry: nothing happens";
    EXPECT_EQ(list.repaints, 0);

    CreateCellColourRegistry();
    CellColourRegistry* registry = ProcessCellColourRegistry();
    ASSERT_NE(registry, nullptr);
    SetCellColour(parent, list, 0, 2, Red);
    // A second Create keeps the same pointer and its records, and does not start a fresh table.
    CreateCellColourRegistry();
    EXPECT_EQ(ProcessCellColourRegistry(), registry) << "a second Create keeps the registry and its records";
    EXPECT_EQ(registry->Lookup(RankListId, 0, 2, White), (DrawColours{Red, White}));
    EXPECT_EQ(list.repaints, 1);

    ReleaseCellColourRegistry();
    EXPECT_EQ(ProcessCellColourRegistry(), nullptr);
    // After Release the free call is again a no-op, so the repaint count stays at 1.
    SetCellColour(parent, list, 0, 2, Green);
    EXPECT_EQ(list.repaints, 1);
}

} // namespace
} // namespace tovalen::listcolour
