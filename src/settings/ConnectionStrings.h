// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The program's OLE DB-style connection strings: "Key=value;" pairs concatenated with nothing in
// between. Every builder here quotes a value that contains ';', a quote or leading/trailing blanks
// (see quoteValue), so text typed by a user cannot add or change keywords; plain values come out
// unchanged.
namespace connection::ConnectionStrings {

// True when the server name contains "localDB" in exactly that case.
bool isLocalDb(const QString &server);

// value unchanged when plain; otherwise (';', a quote, leading/trailing blanks, a leading '{')
// enclosed in double quotes with every double quote inside doubled: a;b -> "a;b",
// say "hi" -> "say ""hi""", ' x' -> "' x'", {x} -> "{x}".
QString quoteValue(const QString &value);

// The pieces, in the order a string is assembled from them.
QString dataSourcePiece(const QString &server);    // Data Source=S;
QString catalogPiece(const QString &database);     // Initial Catalog=D;
QString providerPiece(const QString &server);      // Provider=SQLNCLI11.1; or Provider=SQLOLEDB.1;
QString windowsAuthPiece();                        // Integrated Security=SSPI;Persist Security Info=False;
QString sqlLoginPiece(const QString &user, const QString &password);
                                                   // User ID=U;PASSWORD=P;Persist Security Info=TRUE;
QString catalogSuffix(const QString &database);    // Initial Catalog=D; or Initial Catalog=Master;

// The connection dialog's forms: no catalog piece after the server; a named login as
// "Persist Security Info=TRUE;uid=U;pwd=W;".
QString dialogShortConnStr(const QString &server, bool integratedSecurity, const QString &user,
                           const QString &password);
QString dialogConnStr(const QString &server, const QString &database, bool integratedSecurity,
                      const QString &user, const QString &password);

// A database switch: the short string + ";Initial Catalog=" + the database (quoted when needed).
// The short string already ends with ';', so the result holds an empty pair (";;").
QString withDatabase(const QString &shortConnStr, const QString &database);

// The string with its password replaced: every password (PASSWORD, PWD) pair goes and
// "PASSWORD=P;" (quoted when needed) is appended, so the given one is the one the connection uses.
QString withPassword(const QString &connStr, const QString &password);
// core::maskPassword, here beside the builders whose output it masks.
QString maskPassword(const QString &connStr);

// The connection-string editor's field splitter: returns the text of astr up to the first ';'
// that separates fields and removes that text and the ';' from astr; without such a ';' returns
// all of astr and leaves it empty. When astr starts with '"', a ';' preceded by an odd number of
// double quotes lies inside a quoted value and does not separate.
QString getField(QString &astr);

// The editor's two directions: every field on its own line, and lines joined back with ';'
// (each CR LF, CR or LF becomes one ';').
QStringList splitFields(const QString &connStr);
QString joinLines(const QString &text);

} // namespace connection::ConnectionStrings
