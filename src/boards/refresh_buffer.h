#pragma once
// The report list that a refresh fills off the UI thread and the window applies in one step.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "scrape/report_list.h"

namespace tovalen::boards {

/// What one refresh produced: the scrapers write into it on the worker thread, in their call order, and
/// the UI thread applies it to RankList in one step. Texts are GBK, as the scrapers write them; rows from
/// today's ranking site are GB18030, which is GBK wherever GBK can hold the character.
class RefreshBuffer final : public scrape::ReportList {
public:
    static constexpr int ColumnCount = 5;
    using Row = std::array<std::string, ColumnCount>;
    struct ColourCall {
        int row = 0;
        int column = 0;
        listcolour::ColorRef textColour = listcolour::Black;
        friend bool operator==(const ColourCall&, const ColourCall&) = default;
    };
    struct Message {
        std::string text;
        std::string caption;
    };

    int AppendRow() override;
    void SetCellText(int row, int column, const std::string& text) override;
    void SetCellColour(int row, int column, listcolour::ColorRef textColour) override;
    void SuspendRedraw() override;
    void ResumeRedraw() override;
    bool SetClipboardText(const std::string& text) override;
    void ShowErrorMessage(const std::string& text, const std::string& caption) override;

    const std::vector<Row>& Rows() const { return m_rows; }
    /// Every colour call in order, also for rows the buffer does not have (the registry keeps those).
    const std::vector<ColourCall>& ColourCalls() const { return m_colourCalls; }
    /// The last text handed to the clipboard, if any.
    const std::optional<std::string>& ClipboardText() const { return m_clipboardText; }
    const std::vector<Message>& Messages() const { return m_messages; }

private:
    std::vector<Row> m_rows;
    std::vector<ColourCall> m_colourCalls;
    std::optional<std::string> m_clipboardText;
    std::vector<Message> m_messages;
};

} // namespace tovalen::boards
