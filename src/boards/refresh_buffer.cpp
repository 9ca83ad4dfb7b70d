#include "boards/refresh_buffer.h"

namespace tovalen::boards {

int RefreshBuffer::AppendRow() {
    m_rows.emplace_back();
    return static_cast<int>(m_rows.size()) - 1;
}

void RefreshBuffer::SetCellText(int row, int column, const std::string& text) {
    // Like the list: a row or column that does not exist changes nothing.
    if (row < 0 || column < 0 || column >= ColumnCount || static_cast<std::size_t>(row) >= m_rows.size())
        return;
    m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

void RefreshBuffer::SetCellColour(int row, int column, listcolour::ColorRef textColour) {
    m_colourCalls.push_back(ColourCall{row, column, textColour});
}

// The buffer is applied in one step with the list's updates off, which is what the lock is for, so the
// lock calls themselves need no record.
void RefreshBuffer::SuspendRedraw() {}

void RefreshBuffer::ResumeRedraw() {}

bool RefreshBuffer::SetClipboardText(const std::string& text) {
    m_clipboardText = text;
    return true;
}

// Only the UI thread may show a window: the message is kept and shown there when the buffer is applied.
// Returning at once lets the worker finish; it has nothing left to do after the message anyway.
void RefreshBuffer::ShowErrorMessage(const std::string& text, const std::string& caption) {
    m_messages.push_back(Message{text, caption});
}

} // namespace tovalen::boards
