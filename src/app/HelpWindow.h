// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QTextBrowser;

// The built-in user guide, shown in a window of its own.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    static const QUrl &contentsUrl();
    // Shows the guide at its table of contents.
    void showContents();
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};
