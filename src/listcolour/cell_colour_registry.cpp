#include "listcolour/cell_colour_registry.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace tovalen::listcolour {

namespace {

// The process-wide registry. Callers of the free SetCellColour hold a reference while they work, so a
// Release on another thread never frees a registry that is still in use.
std::mutex g_processMutex;
std::shared_ptr<CellColourRegistry> g_processRegistry;

std::shared_ptr<CellColourRegistry> CurrentProcessRegistry() {
    std::lock_guard lock(g_processMutex);
    return g_processRegistry;
}

} // namespace

// The rules: the first call of the process installs the paint-time lookup on its parent window (once,
// and never again, even when that fails); a missing background is the list's text background; a call
// in the list's own text and background colours removes the cell's record (or adds none), any other
// call updates the record in place or appends one; the list gets an entry even when its table stays
// empty; the list repaints after every call. Row and column are stored as they come.
//
// The list's colours, the installation and the repaint are UI operations: they run outside the lock,
// so a repaint that looks colours up (as a synchronous paint does) cannot deadlock. The table update
// holds the lock for its whole read-modify-write, so two calls for one list never lose a change.
void CellColourRegistry::SetCellColour(ParentWindow& parentWindow, ListControl& listControl, std::int32_t row,
                                       std::int32_t column, ColorRef textColour,
                                       std::optional<ColorRef> backgroundColour) {
    bool installNow = false;
    {
        std::lock_guard lock(m_mutex);
        // Set before the attempt and never cleared: a failed installation is not tried again.
        installNow = !std::exchange(m_drawProcInstalled, true);
    }
    if (installNow)
        parentWindow.InstallCellColourDraw();

    const ListControlId identity = listControl.Identity();
    const ColorRef listText = listControl.TextColour();
    const ColorRef listBackground = listControl.TextBackgroundColour();
    const ColorRef background = backgroundColour.value_or(listBackground);
    // A cell in the list's own colours needs no record: such a call removes one instead.
    const bool defaultCall = textColour == listText && background == listBackground;

    {
        std::lock_guard lock(m_mutex);
        auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const ListColourEntry& e) { return e.listControl == identity; });
        if (entry == m_entries.end()) {
            // Even a default call registers the list, with an empty table.
            m_entries.push_back(ListColourEntry{{}, identity});
            entry = std::prev(m_entries.end());
        }
        std::vector<CellColour>& cells = entry->cells;
        auto record = std::find_if(cells.begin(), cells.end(),
                                   [&](const CellColour& c) { return c.row == row && c.column == column; });
        if (record != cells.end()) {
            if (defaultCall) {
                cells.erase(record);
            } else {
                record->textColour = textColour;
                record->backgroundColour = background;
            }
        } else if (!defaultCall) {
            cells.push_back(CellColour{row, column, textColour, background});
        }
    }

    listControl.Repaint();
}

std::optional<DrawColours> CellColourRegistry::Lookup(const ListControlId& list, std::int32_t row, std::int32_t column,
                                                      ColorRef listTextBackground) const {
    std::lock_guard lock(m_mutex);
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const ListColourEntry& e) { return e.listControl == list; });
    if (entry == m_entries.end())
        return std::nullopt;
    for (const CellColour& cell : entry->cells) {
        if (cell.row == row && cell.column == column)
            return DrawColours{cell.textColour, cell.backgroundColour};
    }
    // Black, not the list's own text colour: a cell without a record is drawn black.
    return DrawColours{Black, listTextBackground};
}

std::vector<ListColourEntry> CellColourRegistry::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

bool CellColourRegistry::DrawProcInstalled() const {
    std::lock_guard lock(m_mutex);
    return m_drawProcInstalled;
}

void CreateCellColourRegistry() {
    std::lock_guard lock(g_processMutex);
    if (!g_processRegistry)
        g_processRegistry = std::make_shared<CellColourRegistry>();
}

void ReleaseCellColourRegistry() {
    std::shared_ptr<CellColourRegistry> released;
    {
        std::lock_guard lock(g_processMutex);
        released = std::exchange(g_processRegistry, nullptr);
    }
    // `released` frees the registry here, or later with the last caller still using it.
}

CellColourRegistry* ProcessCellColourRegistry() {
    std::lock_guard lock(g_processMutex);
    return g_processRegistry.get();
}

void SetCellColour(ParentWindow& parentWindow, ListControl& listControl, std::int32_t row, std::int32_t column,
                   ColorRef textColour, std::optional<ColorRef> backgroundColour) {
    if (const std::shared_ptr<CellColourRegistry> registry = CurrentProcessRegistry())
        registry->SetCellColour(parentWindow, listControl, row, column, textColour, backgroundColour);
}

} // namespace tovalen::listcolour
