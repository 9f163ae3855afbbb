// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sql.h>
#include <sqlext.h>

// The statement calls of ODBC, either through the driver manager or straight into the driver.
//
// unixODBC answers "no more results" to SQLMoreResults once a batch's first statement has
// failed, and drops the messages a driver hands over with "no data", without asking the driver:
// everything the server sent after the error is lost. FreeTDS itself reads on through the rest
// of the batch. So for FreeTDS the statements of a connection call the driver's own entry points
// with the driver's statement handle (SQL_DRIVER_HSTMT); the driver manager still allocates and
// frees the handles. Other drivers keep going through the driver manager.
namespace db::odbc {

struct StatementCalls
{
    decltype(&::SQLExecDirectW) execDirect;
    decltype(&::SQLMoreResults) moreResults;
    decltype(&::SQLNumResultCols) numResultCols;
    decltype(&::SQLDescribeColW) describeCol;
    decltype(&::SQLColAttributeW) colAttribute;
    decltype(&::SQLBindCol) bindCol;
    decltype(&::SQLBindParameter) bindParameter;
    decltype(&::SQLFetch) fetch;
    decltype(&::SQLGetData) getData;
    decltype(&::SQLRowCount) rowCount;
    decltype(&::SQLSetStmtAttrW) setStmtAttr;
    decltype(&::SQLCancel) cancel;
    decltype(&::SQLFreeStmt) freeStmt;
    decltype(&::SQLCloseCursor) closeCursor;
    decltype(&::SQLTablesW) tables;
    decltype(&::SQLGetDiagRecW) getDiagRec;
    decltype(&::SQLGetDiagFieldW) getDiagField;
    // FreeTDS hands a message's severity out as its state (SQL_DIAG_SS_MSGSTATE) and keeps no
    // state.
    bool stateIsSeverity = false;
};

// The driver manager's calls.
const StatementCalls &managerCalls();

// The driver's own calls for the statements of a connection, or null when they go through the
// driver manager: another driver, the driver's library not found, or TARNWELL_DRIVER_CALLS=manager.
const StatementCalls *driverCalls(SQLHDBC dbc);

// The driver's handle for a statement the driver manager allocated; null when it has none.
SQLHSTMT driverStatement(SQLHDBC dbc, SQLHSTMT managerStatement);

} // namespace db::odbc
