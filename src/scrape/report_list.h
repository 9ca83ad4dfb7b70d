#pragma once
// The scrapers' view of the ranking list, the clipboard and the message box. The program implements it
// with a buffer that a refresh worker fills and the UI thread applies in one step; tests record calls.

#include <string>

#include "listcolour/cell_colour_registry.h"

namespace tovalen::scrape {

/// All texts are GBK. Rows and columns count from 0.
class ReportList {
public:
    virtual ~ReportList() = default;
    /// Appends an empty row at the end; its index, or -1 when the insertion fails.
    virtual int AppendRow() = 0;
    /// Sets the text of a cell; a row that does not exist changes nothing.
    virtual void SetCellText(int row, int column, const std::string& text) = 0;
    /// Records the cell's text colour in the cell colour registry for this list (the list's own text
    /// background colour in place of a background), as SetCellColour does.
    virtual void SetCellColour(int row, int column, listcolour::ColorRef textColour) = 0;
    /// Locks the list against redrawing; asking again while it is locked changes nothing.
    virtual void SuspendRedraw() = 0;
    /// Lifts the lock; the list repaints.
    virtual void ResumeRedraw() = 0;
    /// Replaces the clipboard's content by the text; false when the clipboard cannot be had.
    virtual bool SetClipboardText(const std::string& text) = 0;
    /// Shows an error message box with one OK button and returns when the user has closed it.
    virtual void ShowErrorMessage(const std::string& text, const std::string& caption) = 0;
};

} // namespace tovalen::scrape
