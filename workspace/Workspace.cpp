/*
 * Asks the batch page's busy state through the shared page links.
 */
#include "Workspace.h"

#include "BusyState.h"

bool Workspace::BatchBusy() const
{
    // An unset link counts as not busy.
    return m_links.batchBusy != nullptr && m_links.batchBusy->IsBusy();
}
