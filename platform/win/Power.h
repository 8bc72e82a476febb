#pragma once
// The suspend query: while a top-level window answers PBT_APMQUERYSUSPEND with BROADCAST_QUERY_DENY,
// the layer holds a sleep inhibitor so that the machine does not suspend.

namespace kestu {

// Asks every top-level window now (the message loop does it once a second); true when one refused.
bool QuerySuspend();
// Whether the layer currently refuses suspend (and holds a logind inhibitor where logind is reachable).
bool SuspendDenied();

}  // namespace kestu
