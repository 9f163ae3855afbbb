// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;

namespace app {

// The program's way of waiting for a long query (installed as the data-access layer's blocking
// runner at start-up): the query runs on a worker thread while the window keeps painting; after a
// moment a modal "Please wait" dialog with a "Stop" button appears, and Stop cancels the query.
// User input to every other window is held back until the query is done, so nothing else can use
// the connection meanwhile.
void runQueryWithWait(const std::function<void()> &work, const std::function<void()> &cancel);

// Installs runQueryWithWait for every server call of the program.
void installQueryWait();

// True while runQueryWithWait waits for a call. Events still run meanwhile (painting, window
// activation); what must not touch the connection under a running call asks here first.
bool callRunning();

// Runs action at once when no call runs; otherwise once the running call has ended (from the
// event loop, and not at all when context is gone by then).
void afterCall(QObject *context, const std::function<void()> &action);

} // namespace app
