// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewers/ImageKind.h"

#include "query/DataSource.h"

// Kept apart from the byte checks so that code reading files or bytes does not pull in the
// data-access layer.
QString GetBlobImageKind(TDataSource *source, const QString &fieldName)
{
    if (!source || !source->isActive())
        return {};
    db::DataSet *ds = source->DataSet();
    const int index = ds->fieldIndex(fieldName);
    if (index < 0 || ds->cursor().recNo() < 0 || ds->current().isNull(index))
        return {};
    return BlobImageKind(ds->current().asBytes(index));
}
