#pragma once
// A ReportList that records what the scrapers do to it: the rows with their five cells, every call in
// order, the redraw lock's state, the clipboard and the message box. It can forward colour calls to a
// real CellColourRegistry, as the program's list does.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "listcolour/cell_colour_registry.h"
#include "scrape/report_list.h"

namespace tovalen::testsupport {

using Cells = std::array<std::string, 5>;

struct ColourCall {
    int row;
    int column;
    listcolour::ColorRef textColour;
    friend bool operator==(const ColourCall&, const ColourCall&) = default;
};

/// The list control the registry sees: black text on white, as the ranking list is set up.
class RegistryListControl : public listcolour::ListControl {
public:
    listcolour::ListControlId Identity() const override { return {1, 2}; }
    listcolour::ColorRef TextColour() const override { return listcolour::Black; }
    listcolour::ColorRef TextBackgroundColour() const override { return listcolour::White; }
    void Repaint() override {}
};

class RegistryParentWindow : public listcolour::ParentWindow {
public:
    bool InstallCellColourDraw() override { return true; }
};

class RecordingReportList : public scrape::ReportList {
public:
    explicit RecordingReportList(listcolour::CellColourRegistry* registry = nullptr)
        : m_registry(registry) {}

    int AppendRow() override {
        log.push_back("append");
        if (failAppend)
            return -1;
        rows.emplace_back();
        return static_cast<int>(rows.size()) - 1;
    }
    void SetCellText(int row, int column, const std::string& text) override {
        log.push_back("text " + std::to_string(row) + "," + std::to_string(column));
        if (row >= 0 && row < static_cast<int>(rows.size()) && column >= 0 && column < 5)
            rows[row][column] = text;
    }
    void SetCellColour(int row, int column, listcolour::ColorRef textColour) override {
        log.push_back("colour " + std::to_string(row) + "," + std::to_string(column));
        colourCalls.push_back({row, column, textColour});
        if (m_registry)
            m_registry->SetCellColour(m_parent, m_control, row, column, textColour);
    }
    void SuspendRedraw() override {
        log.push_back("suspend");
        if (!locked)
            ++locksTaken;
        locked = true;
    }
    void ResumeRedraw() override {
        log.push_back("resume");
        locked = false;
        ++resumes;
    }
    bool SetClipboardText(const std::string& text) override {
        log.push_back("clipboard");
        if (!clipboardAvailable)
            return false;
        clipboard = text;
        return true;
    }
    void ShowErrorMessage(const std::string& text, const std::string& caption) override {
        log.push_back("message");
        messageText = text;
        messageCaption = caption;
        ++messages;
    }

    std::vector<Cells> rows;
    std::vector<std::string> log;
    std::vector<ColourCall> colourCalls;
    bool locked = false;
    int locksTaken = 0;
    int resumes = 0;
    std::optional<std::string> clipboard;
    bool clipboardAvailable = true;
    bool failAppend = false;
    std::string messageText;
    std::string messageCaption;
    int messages = 0;

private:
    listcolour::CellColourRegistry* m_registry;
    RegistryParentWindow m_parent;
    RegistryListControl m_control;
};

} // namespace tovalen::testsupport
