// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Field.h"

#include <QList>
#include <QString>

// Texts the schema tree builds from names and fields.
namespace schema {

// "dbo.Orders" -> "[dbo].[Orders]": the first "." separates the schema from the object name
// ("dbo.a.b" -> "[dbo].[a.b]"); a "]" inside either part is doubled, so no name can end the
// quoting early. A text without "." becomes one bracketed name.
QString BracketObjectName(const QString &name);

// A field node: display label, two spaces, type name, two spaces, size (the declared length of
// a string: data size minus the terminator, halved first for wide strings).
QString fieldNodeText(const db::Field &field);

// The field-details clipboard text: per field its name, tab, type name, tab, data size minus 1
// (wide strings not halved), LF, the last line included.
QString fieldDetailsText(const QList<db::Field> &fields);

// The query that learns a table's or view's fields without reading any of its rows.
QString fieldListQuery(const QString &nodeText);

} // namespace schema
