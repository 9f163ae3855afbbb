#pragma once

#include <functional>

namespace app {

// The program's way of waiting for a long query (installed as the data-access layer's blocking
// runner at start-up): the query runs on a worker thread while the window keeps painting; after a
// moment a modal "Please wait" dialog with a "Stop" button appears, and Stop cancels the query.
// User input to every other window is held back until the query is done, so nothing else can use
// the connection meanwhile.
void runQueryWithWait(const std::function<void()> &work, const std::function<void()> &cancel);

// Installs runQueryWithWait for every data set of the program.
void installQueryWait();

} // namespace app
