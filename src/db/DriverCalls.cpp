// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DriverCalls.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <mutex>

namespace db::odbc {

const StatementCalls &managerCalls()
{
    // This is a function-local static, so the table is built once, with thread-safe
    // initialisation. stateIsSeverity stays false because these are the driver manager's calls.
    static const StatementCalls calls{
            &::SQLExecDirectW, &::SQLMoreResults, &::SQLNumResultCols, &::SQLDescribeColW,
            &::SQLColAttributeW, &::SQLBindCol, &::SQLBindParameter, &::SQLFetch, &::SQLGetData,
            &::SQLRowCount, &::SQLSetStmtAttrW, &::SQLCancel, &::SQLFreeStmt, &::SQLCloseCursor,
            &::SQLTablesW, &::SQLGetDiagRecW, &::SQLGetDiagFieldW, false};
    return calls;
}

namespace {

// The drivers whose own entry points are used: they read a batch to its end after an error.
bool readsWholeBatch(const QByteArray &driverFile)
{
    // This is a substring test on the file name that SQLGetInfo reports, so a full path or a
    // versioned name still matches.
    return driverFile.contains("libtdsodbc");
}

// The path of the loaded library whose file name is `file` (the driver manager loaded it).
QByteArray loadedPath(const QByteArray &file)
{
    struct Search
    {
        QByteArray file;
        QByteArray path;
    } search{file, {}};
    // The callback returns 1 at the first match, which stops the walk. A name matches only as a
    // whole file name after a slash, or exactly. Example: "libtdsodbc.so" matches
    // "/usr/lib/libtdsodbc.so".
    dl_iterate_phdr(
            [](dl_phdr_info *info, size_t, void *data) {
                auto *s = static_cast<Search *>(data);
                const QByteArray name(info->dlpi_name ? info->dlpi_name : "");
                if (name.endsWith('/' + s->file) || name == s->file) {
                    s->path = name;
                    return 1;
                }
                return 0;
            },
            &search);
    return search.path;
}

template <typename F>
bool find(void *library, const char *name, F &out)
{
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

// Kept open for the life of the program: the driver manager may unload a driver when its last
// connection closes, and the table must stay valid.
std::unique_ptr<StatementCalls> loadCalls(const QByteArray &path)
{
    // RTLD_NOLOAD returns a handle only for a library already in the process, so no second copy is
    // loaded. The reference it takes is never released.
    void *library = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto calls = std::make_unique<StatementCalls>();
    // The && chain stops at the first missing symbol, and the whole table is then discarded, so a
    // partly filled table is never handed out.
    const bool all = find(library, "SQLExecDirectW", calls->execDirect)
            && find(library, "SQLMoreResults", calls->moreResults)
            && find(library, "SQLNumResultCols", calls->numResultCols)
            && find(library, "SQLDescribeColW", calls->describeCol)
            && find(library, "SQLColAttributeW", calls->colAttribute)
            && find(library, "SQLBindCol", calls->bindCol)
            && find(library, "SQLBindParameter", calls->bindParameter)
            && find(library, "SQLFetch", calls->fetch) && find(library, "SQLGetData", calls->getData)
            && find(library, "SQLRowCount", calls->rowCount)
            && find(library, "SQLSetStmtAttrW", calls->setStmtAttr)
            && find(library, "SQLCancel", calls->cancel) && find(library, "SQLFreeStmt", calls->freeStmt)
            && find(library, "SQLCloseCursor", calls->closeCursor)
            && find(library, "SQLTablesW", calls->tables)
            && find(library, "SQLGetDiagRecW", calls->getDiagRec)
            && find(library, "SQLGetDiagFieldW", calls->getDiagField);
    if (!all)
        return nullptr;
    calls->stateIsSeverity = true; // only FreeTDS's calls are loaded (readsWholeBatch)
    return calls;
}

} // namespace

const StatementCalls *driverCalls(SQLHDBC dbc)
{
    // Setting TARNWELL_DRIVER_CALLS to "manager" forces every statement through the driver
    // manager, whatever the driver.
    if (qgetenv("TARNWELL_DRIVER_CALLS") == "manager")
        return nullptr;
    char file[512] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_NAME, file, sizeof file, &length)))
        return nullptr;
    const QByteArray driverFile(file);
    if (!readsWholeBatch(driverFile))
        return nullptr;
    // The cache is keyed by driver file name and guarded by a mutex because connections may ask
    // from several threads. A failed lookup is cached as null, so it is not retried.
    static std::mutex mutex;
    static QHash<QByteArray, std::shared_ptr<StatementCalls>> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = loaded.find(driverFile);
    if (it == loaded.end()) {
        const QByteArray path = loadedPath(driverFile);
        // The shared_ptr lives in a static hash, so the raw pointer returned below stays valid for
        // the life of the program.
        it = loaded.insert(driverFile, path.isEmpty() ? nullptr : std::shared_ptr<StatementCalls>(loadCalls(path)));
    }
    return it->get();
}

SQLHSTMT driverStatement(SQLHDBC dbc, SQLHSTMT managerStatement)
{
    SQLHANDLE handle = managerStatement;
    SQLSMALLINT length = 0;
    // handle carries the manager's statement in and receives the driver's handle back. A failed
    // call, or the same handle returned, means the driver has none of its own.
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_HSTMT, &handle, sizeof handle, &length))
        || handle == managerStatement)
        return nullptr;
    return handle;
}

} // namespace db::odbc
