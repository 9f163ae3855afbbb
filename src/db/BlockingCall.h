#pragma once

#include <functional>

namespace db {

// How the data-access layer waits for a long call (a query's open or execute). By default the
// call simply runs in place. The program installs a runner that does the work on another thread
// while the user interface keeps painting and offers to stop it; `cancel` then stops the work
// from the user-interface thread. The runner must return only once `work` has finished.
using BlockingRunner =
    std::function<void(const std::function<void()> &work, const std::function<void()> &cancel)>;

void setBlockingRunner(BlockingRunner runner); // an empty runner restores running in place

// Runs work through the installed runner; an exception thrown by work is rethrown here, on the
// caller's thread.
void runBlocking(const std::function<void()> &work, const std::function<void()> &cancel);

} // namespace db
