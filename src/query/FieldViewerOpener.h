// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;
class TDataSource;

namespace query {

// What a double click on a result cell opens. The viewers sit above the grid, so the grid asks
// through this interface and the program installs the viewers' implementation.
class FieldViewerOpener
{
public:
    virtual ~FieldViewerOpener() = default;
    // Opens the viewer for the column on the source's current record (modal); alive: live mode.
    virtual void openFieldViewer(QWidget *owner, TDataSource *source, int column, bool alive) = 0;

    // The installed opener, or null (a double click opens nothing). The caller keeps ownership.
    static FieldViewerOpener *instance();
    static void setInstance(FieldViewerOpener *opener);

protected:
    FieldViewerOpener() = default;
    FieldViewerOpener(const FieldViewerOpener &) = default;
    FieldViewerOpener &operator=(const FieldViewerOpener &) = default;
};

} // namespace query
