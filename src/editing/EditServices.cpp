/*
 * Carries out the service steps the editing dialogs share: refusing an edit while the transport
 * runs, running and reading the data filter, and fitting a frame to its layout. Each step treats a
 * null service as absent, so a dialog without a transport never refuses and one without a data
 * filter gets the default filters.
 */
#include "editing/EditServices.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/IMessageBox.h"
#include "services/IDataFilterWindow.h"
#include "services/ITransportState.h"

#include <algorithm>

bool refuseWhileRunning(const EditServices& services, QWidget* owner)
{
    // A null transport counts as stopped, so no box shows and the edit goes on.
    if (services.transport == nullptr || !services.transport->isTransportRunning())
        return false;
    showMessageBox(owner, QStringLiteral("Arvelo Sequencer"),
                   QStringLiteral("You must stop recording/playing before editing a track"),
                   IMessageBoxKind::error);
    return true;
}

void runDataFilter(const EditServices& services)
{
    if (services.dataFilter != nullptr)
        services.dataFilter->showDataFilter();
}

EditFilters currentFilters(const EditServices& services)
{
    return services.dataFilter != nullptr ? services.dataFilter->filters() : EditFilters{};
}

IRectangle fittedFrame(const IRectangle& rect, const QSize& hint)
{
    // Room for the window system's border around the client area.
    constexpr int borderRoom = 8;
    IRectangle frame = rect;
    // Only the right edge grows, so the left stays put: left 185, right 397 and a hint 230 wide
    // give right = max(397, 185 + 230 + 8) = 423.
    frame.right = std::max(frame.right, frame.left + hint.width() + borderRoom);
    // Desktop y counts up from the lower left, so the top rises while the bottom stays; a frame
    // that is already tall enough keeps its top.
    frame.top = std::max(frame.top, frame.bottom + hint.height() + desktop::titleBarRoom);
    return frame;
}
