#pragma once
// Per-cell text and background colours of report lists, kept in one process-wide registry and read
// back at paint time. Pure logic: the list and its parent window are reached through small interfaces.

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tovalen::listcolour {

/// A colour as 0x00BBGGRR: 0 black, 255 red, 0x008000 green, 0xFFFFFF white.
using ColorRef = std::uint32_t;

inline constexpr ColorRef Black = 0x000000;
inline constexpr ColorRef Red = 0x0000FF;
inline constexpr ColorRef Green = 0x008000;
/// RGB(255, 128, 0), the "热" (hot) mark of today's ranking site.
inline constexpr ColorRef Orange = 0x0080FF;
inline constexpr ColorRef White = 0xFFFFFF;

/// How the UI layer names a list control: its owning window and the control within that window.
struct ListControlId {
    std::uintptr_t window = 0;
    std::uintptr_t control = 0;
    friend bool operator==(const ListControlId&, const ListControlId&) = default;
};

/// What the registry needs of a list: who it is, its current colours (read afresh at each use) and a
/// repaint of every visible cell.
class ListControl {
public:
    virtual ~ListControl() = default;
    virtual ListControlId Identity() const = 0;
    virtual ColorRef TextColour() const = 0;
    virtual ColorRef TextBackgroundColour() const = 0;
    virtual void Repaint() = 0;
};

/// The window that owns a list; the registry asks it once to hook the paint-time colour lookup in.
class ParentWindow {
public:
    virtual ~ParentWindow() = default;
    /// Installs the paint-time lookup for the lists of this window; false when that fails.
    virtual bool InstallCellColourDraw() = 0;
};

struct CellColour {
    std::int32_t row = 0;
    std::int32_t column = 0;
    ColorRef textColour = Black;
    ColorRef backgroundColour = White;
    friend bool operator==(const CellColour&, const CellColour&) = default;
};

struct ListColourEntry {
    std::vector<CellColour> cells; ///< in the order first added; never two records for one cell
    ListControlId listControl;
};

/// The colours a cell is drawn in.
struct DrawColours {
    ColorRef text = Black;
    ColorRef background = White;
    friend bool operator==(const DrawColours&, const DrawColours&) = default;
};

/// The table of lists and their coloured cells. Every operation takes the registry's one lock, so it may
/// be used from any thread; a lookup never sees a half-written table.
class CellColourRegistry {
public:
    /// Records (or, for the list's own colours, removes) the colours of one cell; see the .cpp for the rules.
    void SetCellColour(ParentWindow& parentWindow, ListControl& listControl, std::int32_t row, std::int32_t column,
                       ColorRef textColour, std::optional<ColorRef> backgroundColour = std::nullopt);

    /// Paint-time lookup: the first matching record of the list's entry, else black on `listTextBackground`;
    /// std::nullopt when the list has no entry (it then draws in its own colours).
    std::optional<DrawColours> Lookup(const ListControlId& list, std::int32_t row, std::int32_t column,
                                      ColorRef listTextBackground) const;

    /// A copy of the entries in their order.
    std::vector<ListColourEntry> Entries() const;

    bool DrawProcInstalled() const;

private:
    mutable std::mutex m_mutex;
    std::vector<ListColourEntry> m_entries;
    bool m_drawProcInstalled = false;
};

/// The process-wide registry: created once at start, released once at the end.
void CreateCellColourRegistry();
void ReleaseCellColourRegistry();
/// The process-wide registry, or nullptr outside Create/Release.
CellColourRegistry* ProcessCellColourRegistry();

/// SetCellColour on the process-wide registry; does nothing when there is none.
void SetCellColour(ParentWindow& parentWindow, ListControl& listControl, std::int32_t row, std::int32_t column,
                   ColorRef textColour, std::optional<ColorRef> backgroundColour = std::nullopt);

} // namespace tovalen::listcolour
