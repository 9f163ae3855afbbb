#include "db/BlockingCall.h"

#include <exception>
#include <utility>

namespace db {

namespace {

BlockingRunner &installedRunner()
{
    static BlockingRunner runner;
    return runner;
}

} // namespace

void setBlockingRunner(BlockingRunner runner)
{
    installedRunner() = std::move(runner);
}

void runBlocking(const std::function<void()> &work, const std::function<void()> &cancel)
{
    const BlockingRunner &runner = installedRunner();
    if (!runner) {
        work();
        return;
    }
    std::exception_ptr failure;
    runner(
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        cancel);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace db
