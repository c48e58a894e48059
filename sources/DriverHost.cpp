/*
 * Casts the running application object to DriverHost; null when it is none.
 */
#include "DriverHost.h"

#include <wx/app.h>
#include <wx/debug.h>

DriverHost* GetDriverHost() {
    DriverHost* host = dynamic_cast<DriverHost*>(wxTheApp);
    wxASSERT_MSG(host, "the application object does not serve the drivers");
    return host;
}
