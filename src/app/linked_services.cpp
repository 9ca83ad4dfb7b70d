/*
 * Gives the window its services with board fetching and the history dialog linked in directly.
 */
#include "app/history_dialog.h"
#include "app/window_services.h"

namespace tovalen::app {

WindowServices LinkedWindowServices() {
    return WindowServices{boards::FetchBoard, ShowKeywordHistory};
}

} // namespace tovalen::app
