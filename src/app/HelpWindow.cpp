// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HelpWindow.h"

#include "ui/Resources.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// A top-level window, because of Qt::Window despite its parent, that holds a QTextBrowser over the
// user guide stored in the program's Qt resources. showContents loads the contents page and brings
// the window to the front.
HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    // Registers the resources before the browser loads any qrc: page.
    tarnwellInitResources();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Tarnwell Help"));
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenExternalLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 560);
}

const QUrl &HelpWindow::contentsUrl()
{
    // Built once, on first use, and shared by every call.
    static const QUrl url(QStringLiteral("qrc:/help/index.html#contents"));
    return url;
}

void HelpWindow::showContents()
{
    m_browser->setSource(contentsUrl());
    m_browser->scrollToAnchor(QStringLiteral("contents"));
    // show, raise and activate together bring forward a window that is already open behind others.
    show();
    raise();
    activateWindow();
}
