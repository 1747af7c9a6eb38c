#include "editing/EditServices.h"

#include "platform/ui/IMessageBox.h"
#include "services/IDataFilterWindow.h"
#include "services/IModifiedFlag.h"
#include "services/ITransportState.h"

bool refuseWhileRunning(const EditServices& services, QWidget* owner)
{
    if (services.transport == nullptr || !services.transport->isTransportRunning())
        return false;
    showMessageBox(owner, QStringLiteral("Arvelo Sequencer"),
                   QStringLiteral("You must stop recording/playing before editing a track"),
                   IMessageBoxKind::error);
    return true;
}

void markModified(const EditServices& services)
{
    if (services.modified != nullptr)
        services.modified->markModified();
}

void runDataFilter(const EditServices& services)
{
    if (services.dataFilter != nullptr)
        services.dataFilter->showDataFilter();
}
