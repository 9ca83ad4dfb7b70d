#pragma once
// A board refresh off the UI thread: fetch the page, scrape it into a buffer and hand the buffer back to
// the UI thread with one queued call.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "scrape/report_list.h"

class QObject;

namespace tovalen::app {

/// What one refresh produced: the scrapers write into it on the worker thread, in their call order, and
/// the UI thread applies it to RankList in one step. Texts are GBK, as the scrapers write them.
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

/// Carries finished refreshes to the UI thread. The window creates it with itself as the receiver and
/// closes it before it goes away; a worker that finishes later finds nobody and its result is dropped.
/// Results wait in a queue under the delivery's own lock, so the buffer a worker wrote is handed over
/// through that lock and not through the event queue alone.
class RefreshDelivery : public std::enable_shared_from_this<RefreshDelivery> {
public:
    using Handler = std::function<void(std::uint64_t request, const RefreshBuffer& result)>;

    /// `handler` runs on `receiver`'s thread, through that thread's event loop. Create it with make_shared.
    RefreshDelivery(QObject* receiver, Handler handler);

    /// Queues `result` for the handler; does nothing once closed. Safe on any thread; never waits for
    /// the UI thread.
    void Deliver(std::uint64_t request, std::unique_ptr<RefreshBuffer> result);

    /// No delivery is queued after this returns. Call it on the receiver's thread before the receiver dies.
    void Close();

private:
    struct Finished {
        std::uint64_t request = 0;
        std::unique_ptr<RefreshBuffer> result;
    };
    /// On the receiver's thread: hands the oldest queued result to the handler.
    void HandOver();

    std::mutex m_mutex;
    QObject* m_receiver;
    Handler m_handler;
    std::deque<Finished> m_finished;
};

/// Fetches `url`, scrapes the page into a RefreshBuffer and delivers it under the number `request`.
/// Download errors are not looked at: a failed download is an empty page, which yields no rows.
void RefreshWorker(const std::string& url, std::uint64_t request, RefreshDelivery& delivery);

/// Runs RefreshWorker on a new detached thread with its own copy of `url`; false (and nothing happens)
/// when the thread cannot be created.
bool StartRefresh(std::string url, std::uint64_t request, std::shared_ptr<RefreshDelivery> delivery);

} // namespace tovalen::app
